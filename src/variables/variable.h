// Accessors: one class per exported member, reading and writing that member on the table it is handed.
// Variable<> is the untyped base (boxed reads and writes), Variable<T> the typed one.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>

#include "engine/throw.h"
#include "variables/cast_cache.h"
#include "variables/object.h"
#include "variables/type_name.h"
#include "variables/variable_table.h"

enum class VariableAccessType : std::int32_t { Normal = 0, Singleton = 1, Static = 2 };

/// Descriptor carried by every accessor class.
struct VariableInfo {
    std::string variableName;
    std::type_index variableType;
    std::type_index variableTableType;
    VariableAccessType accessType = VariableAccessType::Normal;
};

template <class T = void>
class Variable;

template <>
class Variable<void> {
public:
    virtual ~Variable() = default;

    /// Full table type name, ".", member name.
    virtual std::string ToString() const;
    virtual void SetObject(IVariableTable* instance, const variables::object& value) = 0;
    virtual variables::object GetObject(IVariableTable* instance) const = 0;
    virtual std::type_index variableType() const = 0;
    /// Member name; every concrete accessor overrides it.
    virtual std::string variableName() const;
    /// Declaring table type; every concrete accessor overrides it.
    virtual std::type_index variableTableType() const;

    /// The value as an object handle, without boxing, for accessors of objects; false for the
    /// accessors of other values, which are read through GetObject.
    virtual bool ReadHandle(IVariableTable* /*instance*/, variables::ObjectHandle& /*out*/) const {
        return false;
    }

    std::string variableTableName() const { return variables::SimpleName(variableTableType()); }
    /// Simple name of the accessor's own class.
    std::string className() const { return variables::SimpleName(typeid(*this)); }
};

template <class T>
class Variable : public Variable<void> {
public:
    using ValueType = T;

    /// Unboxes and writes. A missing value type is a null-reference failure; another type an
    /// invalid-cast failure; a missing reference type passes as null.
    void SetObject(IVariableTable* instance, const variables::object& value) override {
        if (!value.has_value() && !variables::kIsReferenceType<T>) engine::ThrowNullReference();
        T unboxed{};
        if (!variables::Unbox(value, unboxed)) engine::ThrowInvalidCast();
        SetValue(instance, std::move(unboxed));
    }
    variables::object GetObject(IVariableTable* instance) const override {
        return variables::Box<T>(GetValue(instance));
    }
    std::type_index variableType() const override { return typeid(T); }
    bool ReadHandle(IVariableTable* instance, variables::ObjectHandle& out) const override {
        if constexpr (variables::kIsObjectPointer<T>) {
            out = variables::ObjectHandle::Of(GetValue(instance));
            return true;
        } else if constexpr (std::is_same_v<T, variables::object>) {
            const variables::object value = GetValue(instance);
            if (!value.has_value()) {
                out = {};
                return true;
            }
            if (const auto* handle = value.get_if<variables::ObjectHandle>()) {
                out = *handle;
                return true;
            }
            return false;
        } else {
            return Variable<void>::ReadHandle(instance, out);
        }
    }

    /// Read-only accessors keep this no-op.
    virtual void SetValue(IVariableTable* /*instance*/, T /*value*/) {}
    /// Write-only accessors keep this default.
    virtual T GetValue(IVariableTable* /*instance*/) const { return T{}; }
};

namespace variables {

namespace detail {
/// The failure of an access without a fitting table or instance, out of the read's way.
[[noreturn, gnu::cold, gnu::noinline]] void ThrowNoTable();
}  // namespace detail

/// The table as the declaring type X, or a null-reference failure when it is absent or not an X.
/// The conversion is made once per table class and then found in the cast cache, which keeps a
/// read within a small factor of a virtual call at any depth below X.
template <class X>
[[gnu::always_inline]] inline X* As(IVariableTable* table) {
    if (table != nullptr) [[likely]] {
        if (X* x = detail::CachedCast<X>(table)) [[likely]]
            return x;
    }
    detail::ThrowNoTable();
}

/// A singleton's current instance as the declaring type X, or a null-reference failure.
template <class X, class Instance>
[[gnu::always_inline]] inline X* AsInstance(Instance* instance) {
    if (instance != nullptr) [[likely]] {
        if constexpr (std::is_base_of_v<X, Instance>) {
            return static_cast<X*>(instance);
        } else {
            if (X* x = detail::CachedCast<X>(instance)) [[likely]]
                return x;
        }
    }
    detail::ThrowNoTable();
}

}  // namespace variables
