/*
 * Demangles a type's name and writes it with dots; SimpleName then trims the FullName result.
 */
#include "variables/type_name.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace variables {

std::string FullName(std::type_index type) {
    int status = 0;
    // The demangler allocates with malloc, so the buffer must go back through free.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    // A failed demangle falls back to the raw mangled name.
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':') {
            out += '.';
            ++i;
        } else {
            out += name[i];
        }
    }
    return out;
}

std::string SimpleName(std::type_index type) {
    std::string full = FullName(type);
    // Template arguments may hold dots of their own: cut at the last dot before any '<'.
    std::size_t end = full.find('<');
    // For "ns.Box<a.B>" the search starts at '<' and finds the dot after ns, giving "Box<a.B>".
    std::size_t dot = full.rfind('.', end == std::string::npos ? std::string::npos : end);
    return dot == std::string::npos ? full : full.substr(dot + 1);
}

}  // namespace variables
