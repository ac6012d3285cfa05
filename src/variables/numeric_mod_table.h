// Temporary modifications stacked on the int, float and bool variables of one table. After every
// change the variable is recomputed from its base value (its value at the first modification) and
// written back through its accessor.
#pragma once

#include <concepts>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <typeindex>
#include <variant>
#include <vector>

#include "variables/value_sources.h"

/// The value types whose variables take number modifications.
template <class V>
concept ModifiableNumber = std::same_as<V, float> || std::same_as<V, std::int32_t>;

/// The record of one number variable: flat additions, additions scaled by the base value,
/// multipliers and bounds. The amounts are floats for both kinds; an int variable's bounds are ints
/// (set rounded inward) and its result is rounded half to even.
template <ModifiableNumber V>
class NumericModification {
public:
    NumericModification(IVariableTable* varTable, std::shared_ptr<Variable<>> sv);

    void RegisterModAdd(float value);
    void UnregisterModAdd(float value);
    void RegisterModAddScale(float value);
    void UnregisterModAddScale(float value);
    void RegisterModScale(float value);
    void UnregisterModScale(float value);
    /// Stores the upper bound (an int variable's rounded down).
    void SetMax(float value);
    /// Stores the lower bound (an int variable's rounded up).
    void SetMin(float value);

    IVariableTable* variableTable;
    std::shared_ptr<Variable<>> accessor;  // keeps the accessor alive as long as the record
    Variable<V>* staticVariable;
    V orgValue;
    std::vector<float> addValue;
    std::vector<float> addScaleValue;
    std::vector<float> scaleValue;
    V min = std::numeric_limits<V>::lowest();
    V max = std::numeric_limits<V>::max();

private:
    void UpdateValue();
};

using FloatModification = NumericModification<float>;
using IntModification = NumericModification<std::int32_t>;

class BoolModification {
public:
    BoolModification(IVariableTable* varTable, std::shared_ptr<Variable<>> sv);

    void RegisterKeep(bool value);
    void UnregisterKeep(bool value);

    IVariableTable* variableTable;
    std::shared_ptr<Variable<>> accessor;
    Variable<bool>* staticVariable;
    bool orgValue;
    std::int32_t keepTrueCounter = 0;
    std::int32_t keepFalseCounter = 0;

private:
    void UpdateValue();
};

class NumericModTable {
public:
    explicit NumericModTable(IVariableTable* variableTable) : variableTable_(variableTable) {}

    /// The table's modification stack (its modTable()); a null-reference failure for no table.
    static NumericModTable* Get(IVariableTable* variableTable);
    /// The same stack for callers about to modify a variable: a null-reference failure also when
    /// the table answers none (equipment assets), where dereferencing Get()'s result would be
    /// undefined.
    static NumericModTable& Require(IVariableTable* variableTable);

    // Number operations, for a Struct<float>::Ref or a Struct<int>::Ref; the amount is a float for
    // both. A reference of the other number kind than its variable logs the invalid-modification error.
    template <ModifiableNumber V>
    void RegisterModAdd(const expressions::StructRef<V>& sv, float value);
    template <ModifiableNumber V>
    void UnregisterModAdd(const expressions::StructRef<V>& sv, float value);
    template <ModifiableNumber V>
    void RegisterModAddScale(const expressions::StructRef<V>& sv, float value);
    template <ModifiableNumber V>
    void UnregisterModAddScale(const expressions::StructRef<V>& sv, float value);
    template <ModifiableNumber V>
    void RegisterModScale(const expressions::StructRef<V>& sv, float value);
    template <ModifiableNumber V>
    void UnregisterModScale(const expressions::StructRef<V>& sv, float value);
    template <ModifiableNumber V>
    void SetMax(const expressions::StructRef<V>& sv, float value);
    template <ModifiableNumber V>
    void SetMin(const expressions::StructRef<V>& sv, float value);

    void RegisterKeep(const VariableRef& sv, bool value);
    void UnregisterKeep(const VariableRef& sv, bool value);

    IVariableTable* variableTable() const { return variableTable_; }

private:
    using Record = std::variant<std::monostate, FloatModification, IntModification, BoolModification>;

    /// The record of the reference's accessor, created on first use; null for other value types.
    Record* GetModification(const VariableRef& sv);
    /// Calls op on the reference's record when it is an R; otherwise logs the invalid-modification error.
    template <class R, class Op>
    void Apply(const VariableRef& sv, Op&& op);

    IVariableTable* variableTable_;
    // Keyed by the accessor's class: every reference bound to one variable reaches one record.
    std::map<std::type_index, Record> modifications_;
};
