// The value-source interface: a small tree of authored data that yields a T against a table.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/animation_curve.h"
#include "engine/authored.h"
#include "engine/color.h"
#include "engine/field_visitor.h"
#include "engine/quaternion.h"
#include "engine/vector2.h"
#include "engine/vector3.h"
#include "engine/vector4.h"
#include "variables/type_name.h"
#include "variables/variable_table.h"

/// Selects the evaluation of one result type, so that a class can be a source of two types
/// (the number operators are float and int sources at once).
template <class T>
struct ValueTag {};

/// Authored data: the engine's serializer creates sources by their registered name ("Float.Const").
/// The base is virtual because the number operators are sources of two types.
template <class T>
class ValueSource : public virtual engine::Authored {
public:
    using ValueType = T;
    virtual ~ValueSource() = default;

    /// Evaluates against holder, which may be absent; only sources that need a table fail then.
    T GetValue(IVariableTable* holder) const { return Evaluate(holder, ValueTag<T>{}); }
    /// Display text for the authoring tools and log lines.
    virtual std::string ToString() const { return variables::SimpleName(typeid(*this)); }

protected:
    virtual T Evaluate(IVariableTable* holder, ValueTag<T>) const = 0;
};

template <class T>
using ValuePtr = std::shared_ptr<ValueSource<T>>;

namespace expressions {

/// Text form of an optional operand: empty for an absent one, as formatting a null shows it.
template <class T>
std::string TextOf(const ValuePtr<T>& source) {
    return source ? source->ToString() : std::string();
}

/// A field that may be missing altogether (a null list or text of the original): read back as
/// missing when the data leaves it out or holds null, and written only when present.
template <class T>
void OptionalField(engine::FieldVisitor& v, std::string_view name, std::optional<T>& field) {
    if (v.reading()) {
        if (!v.Enter(name)) return;
        if (v.IsNull()) {
            field.reset();
        } else {
            field.emplace();
            v.Value(*field);
        }
        v.Leave();
    } else if (field) {
        v.Field(name, *field);
    }
}

namespace detail {

/// True for the constant types the serializer stores inline (numbers, flags, texts, engine value
/// types and named enumerations); other constants are set by code only.
template <class T>
inline constexpr bool kInlineValue = std::is_arithmetic_v<T> || std::is_same_v<T, std::string> ||
                                     std::is_same_v<T, engine::Vector2> ||
                                     std::is_same_v<T, engine::Vector3> ||
                                     std::is_same_v<T, engine::Vector4> ||
                                     std::is_same_v<T, engine::Quaternion> ||
                                     std::is_same_v<T, engine::Color> ||
                                     std::is_same_v<T, engine::AnimationCurve> ||
                                     (std::is_enum_v<T> && engine::detail::HasEnumTable<T>);

template <class T>
inline constexpr bool kInlineList = false;
template <class U>
inline constexpr bool kInlineList<std::shared_ptr<std::vector<U>>> = kInlineValue<U>;

/// Whether T is not a pointer, or points to void or a complete type. How a constant of an object
/// pointer keeps its value depends on whether its class is an engine object, which can only be told
/// where the class is complete: a file that saw only its declaration would build the same constant
/// with another layout.
template <class T, class = void>
inline constexpr bool kPointeeComplete = false;
template <class T>
inline constexpr bool kPointeeComplete<T, std::enable_if_t<!std::is_pointer_v<T>>> = true;
template <class T>
inline constexpr bool kPointeeComplete<T*, std::enable_if_t<std::is_void_v<T> || std::is_function_v<T>>> =
    true;
template <class T>
inline constexpr bool kPointeeComplete<T*, std::enable_if_t<(sizeof(T) > 0)>> = true;

template <class T, class = void>
inline constexpr bool kEngineObjectPointer = false;
template <class T>
inline constexpr bool kEngineObjectPointer<T*, std::enable_if_t<sizeof(T) != 0>> =
    std::is_base_of_v<engine::Object, T>;

}  // namespace detail

}  // namespace expressions
