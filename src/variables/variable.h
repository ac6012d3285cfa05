// Accessors: one class per exported member, reading and writing that member on the table it is handed.
// Variable<> is the untyped base (boxed reads and writes), Variable<T> the typed one.
#pragma once

#include <cstdint>
#include <string>
#include <typeindex>
#include <typeinfo>

#include "engine/exception.h"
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
    virtual void SetObject(IVariableTable* instance, const object& value) = 0;
    virtual object GetObject(IVariableTable* instance) const = 0;
    virtual std::type_index variableType() const = 0;
    /// Member name; every concrete accessor overrides it.
    virtual std::string variableName() const;
    /// Declaring table type; every concrete accessor overrides it.
    virtual std::type_index variableTableType() const;

    std::string variableTableName() const { return vartypes::SimpleName(variableTableType()); }
    /// Simple name of the accessor's own class.
    std::string className() const { return vartypes::SimpleName(typeid(*this)); }
};

template <class T>
class Variable : public Variable<void> {
public:
    using ValueType = T;

    /// Unboxes and writes. A missing value type is a null-reference failure; another type an
    /// invalid-cast failure; a missing reference type passes as null.
    void SetObject(IVariableTable* instance, const object& value) override {
        if (!value.has_value() && !boxing::kIsReferenceType<T>) throw engine::NullReferenceException();
        T unboxed{};
        if (!boxing::Unbox(value, unboxed)) throw engine::InvalidCastException();
        SetValue(instance, unboxed);
    }
    object GetObject(IVariableTable* instance) const override { return boxing::Box<T>(GetValue(instance)); }
    std::type_index variableType() const override { return typeid(T); }

    /// Read-only accessors keep this no-op.
    virtual void SetValue(IVariableTable* /*instance*/, T /*value*/) {}
    /// Write-only accessors keep this default.
    virtual T GetValue(IVariableTable* /*instance*/) const { return T{}; }
};

namespace varaccess {

template <class X>
[[gnu::noinline, gnu::cold]] X* AsConverted(IVariableTable* table) {
    if (table != nullptr) {
        if (X* x = dynamic_cast<X*>(table)) return x;
    }
    throw engine::NullReferenceException();
}

/// The table as the declaring type X, or a null-reference failure when it is absent or not an X.
/// An exact type match (one type_info object per type in a statically linked program) skips the
/// dynamic cast, which keeps a read near the cost of a virtual call.
template <class X>
[[gnu::always_inline]] inline X* As(IVariableTable* table) {
    if (table != nullptr && &typeid(*table) == &typeid(X)) [[likely]]
        return static_cast<X*>(table);
    return AsConverted<X>(table);
}

/// A singleton's current instance as the declaring type X, or a null-reference failure.
template <class X, class Instance>
X* AsInstance(Instance* instance) {
    if (instance != nullptr) {
        if constexpr (std::is_base_of_v<X, Instance>) {
            return static_cast<X*>(instance);
        } else {
            if (X* x = dynamic_cast<X*>(instance)) return x;
        }
    }
    throw engine::NullReferenceException();
}

}  // namespace varaccess
