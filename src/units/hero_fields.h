// Helpers for the hero classes, which list their values once for both authored data and the
// simulated state.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/field_visitor.h"
#include "units/injury_type.h"

namespace herofields {

/// An injury type: by name in authored data, as its number in the simulated state (the state walk
/// runs at every report and looks no names up).
inline void Injury(engine::FieldVisitor& v, std::string_view name, InjuryType& value, bool simulated) {
    if (!simulated) {
        v.Field(name, value);
        return;
    }
    auto number = static_cast<std::int32_t>(value);
    v.Field(name, number);
}

}  // namespace herofields
