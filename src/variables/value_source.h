// The value-source interface: a small tree of authored data that yields a T against a table.
#pragma once

#include <memory>
#include <string>

#include "engine/authored.h"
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
    virtual std::string ToString() const { return vartypes::SimpleName(typeid(*this)); }

protected:
    virtual T Evaluate(IVariableTable* holder, ValueTag<T>) const = 0;
};

template <class T>
using ValuePtr = std::shared_ptr<ValueSource<T>>;

/// Text form of an optional operand: empty for an absent one, as formatting a null shows it.
template <class T>
std::string TextOf(const ValuePtr<T>& source) {
    return source ? source->ToString() : std::string();
}
