// The authored-data serializer's visitor. An authored class lists its fields once:
//
//   void VisitFields(engine::FieldVisitor& v) override {
//       v.Field("maxHp", maxHp);             // bool, integers, float, double, string
//       v.Field("offset", offset);           // Vector2/3/4, Quaternion, Color, Rect, AnimationCurve
//       v.Field("bodyType", bodyType);       // enum with a FRAY_ENUM table, by member name
//       v.Field("points", points);           // std::vector of any of these
//       v.Field("hit", hitSettings);         // nested struct with its own VisitFields
//       v.Field("speed", speedSource);       // std::shared_ptr<Base>: {"$type": "Float.Const", ...}
//       v.Field("target", targetBody);       // Ref<T> to a node or component: {"$ref": 3}
//       v.Field("icon", iconAsset);          // Ref<T> to a resource: {"$asset": "UIRes/..."}
//   }
//
// The same routine feeds loading (JSON to fields), writing (fields to JSON) and cloning.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/animation_curve.h"
#include "engine/authored.h"
#include "engine/color.h"
#include "engine/quaternion.h"
#include "engine/rect.h"
#include "engine/ref.h"
#include "engine/type_registry.h"
#include "engine/vector2.h"
#include "engine/vector3.h"
#include "engine/vector4.h"

namespace engine {

/// One member of an enumeration's name table.
struct EnumName {
    std::int64_t value;
    const char* name;
};

/// A reference field seen through its type: read the target, or store one (false when the object
/// is not of the field's type).
struct RefSlot {
    std::function<Object*()> get;
    std::function<bool(Object*)> set;
    const std::type_info* type;
};

class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;
    /// True when fields are filled from data, false when they are written out.
    virtual bool reading() const = 0;

    template <class T>
    void Field(std::string_view name, T& value) {
        if (m_positionless) {
            Value(value);
            return;
        }
        if (!Enter(name)) return;
        Value(value);
        Leave();
    }

    /// The value at the current position (used for the elements of lists).
    template <class T>
    void Value(T& value);

    // Position: into a named field of the current object, or into an element of the current list.
    // Enter returns false when reading and the field is absent (the member keeps its default).
    virtual bool Enter(std::string_view name) = 0;
    virtual void EnterIndex(std::size_t index) = 0;
    virtual void Leave() = 0;
    /// Reading: the length of the list at the current position (an error when it is not a list).
    /// Writing: starts a list of `size` elements and returns it.
    virtual std::size_t ListSize(std::size_t size) = 0;

    virtual void Leaf(bool& v) = 0;
    virtual void Leaf(std::int32_t& v) = 0;
    virtual void Leaf(std::int64_t& v) = 0;
    virtual void Leaf(std::uint32_t& v) = 0;
    virtual void Leaf(std::uint64_t& v) = 0;
    virtual void Leaf(float& v) = 0;
    virtual void Leaf(double& v) = 0;
    virtual void Leaf(std::string& v) = 0;
    virtual void Leaf(Vector2& v) = 0;
    virtual void Leaf(Vector3& v) = 0;
    virtual void Leaf(Vector4& v) = 0;
    virtual void Leaf(Quaternion& v) = 0;
    virtual void Leaf(Color& v) = 0;
    virtual void Leaf(Rect& v) = 0;
    virtual void Leaf(AnimationCurve& v) = 0;
    /// `enumName` is the enumeration's name when reading, empty when writing.
    virtual void EnumLeaf(std::int64_t& value, std::span<const EnumName> names,
                          std::string_view enumName) = 0;
    virtual void RefLeaf(const RefSlot& slot) = 0;

    // Objects: a nested struct, or a polymorphic object whose first key is "$type".
    virtual void BeginObject() = 0;
    virtual void EndObject() = 0;
    virtual bool IsNull() = 0;
    /// Before a polymorphic object: whether there is none. A reader that goes on after a fault may
    /// also answer true for an object without its "$type" (the fault recorded), so that the rest of
    /// the file is still read.
    virtual bool IsNullPolymorphic() { return IsNull(); }
    virtual void WriteNull() = 0;
    virtual std::string ReadTypeName() = 0;
    virtual void WriteTypeName(const std::string& name) = 0;
    /// Throws DataError naming the file and the current JSON path.
    [[noreturn]] virtual void Fail(const std::string& message) = 0;

protected:
    /// Set by a visitor that needs no position (a writer that ignores names and indices): Field and
    /// the list elements go straight to the value, without Enter, EnterIndex and Leave.
    bool m_positionless = false;
};

namespace detail {
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {};
template <class T>
concept HasVisitFields = requires(T& t, FieldVisitor& v) {
    t.VisitFields(v);
};
template <class E>
concept HasEnumTable = requires(E e) {
    EnumTable(e);
};
}  // namespace detail

template <class T>
void FieldVisitor::Value(T& value) {
    using U = std::remove_cv_t<T>;
    if constexpr (std::is_enum_v<U>) {
        static_assert(detail::HasEnumTable<U>, "declare the enum's names with FRAY_ENUM");
        auto table = EnumTable(U{});
        std::int64_t raw = static_cast<std::int64_t>(value);
        // The enumeration's name serves a reader's error messages; a writer is handed none (the
        // look-up costs more than the rest of the field, and the state walk runs at every report).
        EnumLeaf(raw, std::span<const EnumName>(table.data(), table.size()),
                 reading() ? TypeRegistry::NameOf(typeid(U)) : std::string());
        if (reading()) value = static_cast<U>(raw);
    } else if constexpr (std::is_same_v<U, std::vector<bool>>) {
        const std::size_t n = ListSize(value.size());
        if (reading()) value.assign(n, false);
        for (std::size_t i = 0; i < n; ++i) {
            bool b = value[i];
            if (m_positionless) {
                Leaf(b);
            } else {
                EnterIndex(i);
                Leaf(b);
                Leave();
            }
            value[i] = b;
        }
    } else if constexpr (detail::IsVector<U>::value) {
        const std::size_t n = ListSize(value.size());
        if (reading()) {
            value.clear();
            value.resize(n);
        }
        for (std::size_t i = 0; i < n; ++i) {
            if (m_positionless) {
                Value(value[i]);
                continue;
            }
            EnterIndex(i);
            Value(value[i]);
            Leave();
        }
    } else if constexpr (detail::IsSharedPtr<U>::value) {
        using Base = typename U::element_type;
        static_assert(std::is_base_of_v<Authored, Base>, "polymorphic fields hold engine::Authored classes");
        if (reading()) {
            if (IsNullPolymorphic()) {
                value.reset();
                return;
            }
            BeginObject();
            const std::string type = ReadTypeName();
            if (const TypeInfo* info = TypeRegistry::Find(type);
                info != nullptr && info->kind != TypeKind::Plain)
                Fail("type '" + type + "' is a " +
                     (info->kind == TypeKind::Component ? "component" : "data asset") +
                     "; refer to it with $ref or $asset");
            std::string error;
            auto created = TypeRegistry::CreateShared<Base>(type, &error);
            if (created == nullptr) Fail(error);
            created->VisitFields(*this);
            EndObject();
            value = std::move(created);
        } else {
            if (value == nullptr) {
                WriteNull();
                return;
            }
            BeginObject();
            WriteTypeName(TypeRegistry::NameOf(*value));
            value->VisitFields(*this);
            EndObject();
        }
    } else if constexpr (detail::IsRef<U>::value) {
        using Target = std::remove_cv_t<std::remove_reference_t<decltype(*value.get())>>;
        RefSlot slot{[&value]() -> Object* { return value.get(); },
                     [&value](Object* o) -> bool {
                         if (o == nullptr) {
                             value.reset();
                             return true;
                         }
                         auto* t = dynamic_cast<Target*>(o);
                         if (t == nullptr) return false;
                         value = U(t);
                         return true;
                     },
                     &typeid(Target)};
        RefLeaf(slot);
    } else if constexpr (detail::HasVisitFields<U>) {
        BeginObject();
        value.VisitFields(*this);
        EndObject();
    } else if constexpr (std::is_same_v<U, int> || std::is_same_v<U, std::int64_t> ||
                         std::is_same_v<U, std::uint32_t> || std::is_same_v<U, std::uint64_t> ||
                         std::is_same_v<U, bool> || std::is_same_v<U, float> || std::is_same_v<U, double> ||
                         std::is_same_v<U, std::string> || std::is_same_v<U, Vector2> ||
                         std::is_same_v<U, Vector3> || std::is_same_v<U, Vector4> ||
                         std::is_same_v<U, Quaternion> || std::is_same_v<U, Color> ||
                         std::is_same_v<U, Rect> || std::is_same_v<U, AnimationCurve>) {
        Leaf(value);
    } else if constexpr (std::is_integral_v<U> && std::is_signed_v<U>) {
        std::int64_t wide = value;
        Leaf(wide);
        if (reading()) {
            if (wide < std::numeric_limits<U>::min() || wide > std::numeric_limits<U>::max())
                Fail("integer " + std::to_string(wide) + " is out of range (expected " +
                     std::to_string(std::numeric_limits<U>::min()) + ".." +
                     std::to_string(std::numeric_limits<U>::max()) + ")");
            value = static_cast<U>(wide);
        }
    } else if constexpr (std::is_integral_v<U>) {
        std::uint64_t wide = value;
        Leaf(wide);
        if (reading()) {
            if (wide > std::numeric_limits<U>::max())
                Fail("integer " + std::to_string(wide) + " is out of range (expected 0.." +
                     std::to_string(std::numeric_limits<U>::max()) + ")");
            value = static_cast<U>(wide);
        }
    } else {
        static_assert(sizeof(U) == 0, "field type not supported by the serializer");
    }
}

}  // namespace engine

/// Declares the name table of an enumeration, at namespace scope next to it:
///   FRAY_ENUM(BodyType, {BodyType::Static, "Static"}, {BodyType::Dynamic, "Dynamic"});
/// For an enumeration nested in a class, inside the class: friend FRAY_ENUM(Mode, ...);
#define FRAY_ENUM(Enum, ...)                                                                          \
    inline std::span<const ::engine::EnumName> EnumTable(Enum) {                                      \
        struct Entry {                                                                                \
            Enum value;                                                                               \
            const char* name;                                                                         \
        };                                                                                            \
        static const Entry entries[] = {__VA_ARGS__};                                                 \
        static const auto table = [] {                                                                \
            std::vector<::engine::EnumName> t;                                                        \
            for (const Entry& e : entries) t.push_back({static_cast<std::int64_t>(e.value), e.name}); \
            return t;                                                                                 \
        }();                                                                                          \
        return std::span<const ::engine::EnumName>(table.data(), table.size());                       \
    }
