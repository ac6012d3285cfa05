// Text forms of values, as the authoring tools and log lines show them: invariant culture, floats in
// their shortest round-trip form ("1.5", "1E+20"), bools as "True"/"False".
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <type_traits>

#include "engine/color.h"
#include "engine/field_visitor.h"
#include "engine/quaternion.h"
#include "engine/vector2.h"
#include "engine/vector3.h"
#include "engine/vector4.h"
#include "variables/object.h"
#include "variables/type_name.h"

namespace variables {

std::string FloatText(float value);
std::string DoubleText(double value);
std::string IntText(std::int64_t value);
inline std::string BoolText(bool value) {
    return value ? "True" : "False";
}

/// Text of a boxed value, as composite formatting shows an argument; "" for an empty box.
std::string ObjectText(const object& value);

/// Vectors and rotations as the engine prints them: "(1.0, 2.0, 3.0)", one decimal.
std::string ComponentsText(std::initializer_list<float> parts);
/// Colours as the engine prints them: "RGBA(1.000, 0.500, 0.000, 1.000)".
std::string ColorText(const engine::Color& c);

/// Text of a value: numbers in the invariant culture, enumerations by the member name of their
/// FRAY_ENUM table (the number when the value has no name), engine values as the engine prints them.
template <class T>
std::string ValueText(const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        return BoolText(value);
    } else if constexpr (std::is_same_v<T, float>) {
        return FloatText(value);
    } else if constexpr (std::is_same_v<T, double>) {
        return DoubleText(value);
    } else if constexpr (std::is_integral_v<T>) {
        return IntText(static_cast<std::int64_t>(value));
    } else if constexpr (std::is_enum_v<T>) {
        if constexpr (engine::detail::HasEnumTable<T>) {
            for (const engine::EnumName& entry : EnumTable(value)) {
                if (entry.value == static_cast<std::int64_t>(value)) return entry.name;
            }
        }
        return IntText(static_cast<std::int64_t>(value));
    } else if constexpr (std::is_same_v<T, std::string>) {
        return value;
    } else if constexpr (std::is_same_v<T, engine::Color>) {
        return ColorText(value);
    } else if constexpr (std::is_same_v<T, engine::Vector2>) {
        return ComponentsText({value.x, value.y});
    } else if constexpr (std::is_same_v<T, engine::Vector3>) {
        return ComponentsText({value.x, value.y, value.z});
    } else if constexpr (std::is_same_v<T, engine::Vector4> || std::is_same_v<T, engine::Quaternion>) {
        return ComponentsText({value.x, value.y, value.z, value.w});
    } else if constexpr (std::is_same_v<T, object>) {
        return ObjectText(value);
    } else if constexpr (requires { value.ToString(); }) {
        return value.ToString();
    } else if constexpr (std::is_pointer_v<T>) {
        if (value == nullptr) return std::string();
        if constexpr (requires { value->ToString(); }) {
            return value->ToString();
        } else if constexpr (requires { value->name(); }) {
            return std::string(value->name());
        } else {
            return FullName(typeid(*value));
        }
    } else {
        return FullName(typeid(T));
    }
}

}  // namespace variables
