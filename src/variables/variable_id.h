// The identifier of an exported variable: 11 base-62 characters, or the decimal text of a positive
// 32-bit integer. It names the variable's accessor class ("__ExportVar<id>"), so stored references
// survive a member's rename.
#pragma once

#include <cstdint>
#include <string>

#include "core/hash_id.h"

class VariableID : public HashID {
public:
    explicit VariableID(std::string id) : HashID(std::move(id)) {}
    explicit VariableID(std::int32_t id) : HashID(std::to_string(id)) {}
};
