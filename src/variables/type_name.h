// Readable type names for accessor texts and failure messages ("ActionPlayer.Player", "Player").
#pragma once

#include <string>
#include <typeindex>

namespace variables {

/// Namespaced name with "." between the parts, as the authoring tools show it.
std::string FullName(std::type_index type);
/// Name without its namespace.
std::string SimpleName(std::type_index type);

}  // namespace variables
