// Text forms of values, as the authoring tools and log lines show them: invariant culture, floats in
// their shortest round-trip form ("1.5", "1E+20"), bools as "True"/"False".
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include "engine/color.h"
#include "engine/quaternion.h"
#include "engine/vector2.h"
#include "engine/vector3.h"
#include "engine/vector4.h"
#include "variables/object.h"
#include "variables/type_name.h"

namespace valuetext {

std::string Float(float value);
std::string Double(double value);
std::string Int(std::int64_t value);
inline std::string Bool(bool value) {
    return value ? "True" : "False";
}

/// Name of an enumeration member; types register their names through EnumNames.
template <class E>
struct EnumNames {
    // Specialise with: static const char* Name(E value) returning the member name or nullptr.
    static const char* Name(E) { return nullptr; }
};

template <class T>
std::string Of(const T& value);

/// Text of a boxed value, as composite formatting shows an argument; "" for an empty box.
std::string OfObject(const object& value);

/// Vectors and rotations as the engine prints them: "(1.0, 2.0, 3.0)", one decimal.
std::string Components(std::initializer_list<float> parts);
/// Colours as the engine prints them: "RGBA(1.000, 0.500, 0.000, 1.000)".
std::string ColorText(const engine::Color& c);

template <class T>
std::string Of(const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        return Bool(value);
    } else if constexpr (std::is_same_v<T, float>) {
        return Float(value);
    } else if constexpr (std::is_same_v<T, double>) {
        return Double(value);
    } else if constexpr (std::is_integral_v<T>) {
        return Int(static_cast<std::int64_t>(value));
    } else if constexpr (std::is_enum_v<T>) {
        const char* name = EnumNames<T>::Name(value);
        return name ? std::string(name) : Int(static_cast<std::int64_t>(value));
    } else if constexpr (std::is_same_v<T, std::string>) {
        return value;
    } else if constexpr (std::is_same_v<T, engine::Color>) {
        return ColorText(value);
    } else if constexpr (std::is_same_v<T, engine::Vector2>) {
        return Components({value.x, value.y});
    } else if constexpr (std::is_same_v<T, engine::Vector3>) {
        return Components({value.x, value.y, value.z});
    } else if constexpr (std::is_same_v<T, engine::Vector4> || std::is_same_v<T, engine::Quaternion>) {
        return Components({value.x, value.y, value.z, value.w});
    } else if constexpr (std::is_same_v<T, object>) {
        return OfObject(value);
    } else if constexpr (requires { value.ToString(); }) {
        return value.ToString();
    } else if constexpr (std::is_pointer_v<T>) {
        if (value == nullptr) return std::string();
        if constexpr (requires { value->ToString(); }) {
            return value->ToString();
        } else if constexpr (requires { value->name(); }) {
            return std::string(value->name());
        } else {
            return vartypes::FullName(typeid(*value));
        }
    } else {
        return vartypes::FullName(typeid(T));
    }
}

}  // namespace valuetext
