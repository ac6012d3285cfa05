// Temporary modifications stacked on the int, float and bool variables of one table. After every
// change the variable is recomputed from its base value (its value at the first modification) and
// written back through its accessor.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <typeindex>
#include <variant>
#include <vector>

#include "variables/value_sources.h"

class FloatModification {
public:
    FloatModification(IVariableTable* varTable, std::shared_ptr<Variable<>> sv);

    void RegisterModAdd(float value);
    void UnregisterModAdd(float value);
    void RegisterModAddScale(float value);
    void UnregisterModAddScale(float value);
    void RegisterModScale(float value);
    void UnregisterModScale(float value);
    void SetMax(float value);
    void SetMin(float value);

    IVariableTable* variableTable;
    std::shared_ptr<Variable<>> accessor;  // keeps the accessor alive as long as the record
    Variable<float>* staticVariable;
    float orgValue;
    std::vector<float> addValue;
    std::vector<float> addScaleValue;
    std::vector<float> scaleValue;
    float min = -3.4028235e38f;
    float max = 3.4028235e38f;

private:
    void UpdateValue();
};

class IntModification {
public:
    IntModification(IVariableTable* varTable, std::shared_ptr<Variable<>> sv);

    void RegisterModAdd(float value);
    void UnregisterModAdd(float value);
    void RegisterModAddScale(float value);
    void UnregisterModAddScale(float value);
    void RegisterModScale(float value);
    void UnregisterModScale(float value);
    /// Stores floor(value) as the upper bound.
    void SetMax(float value);
    /// Stores ceil(value) as the lower bound.
    void SetMin(float value);

    IVariableTable* variableTable;
    std::shared_ptr<Variable<>> accessor;
    Variable<std::int32_t>* staticVariable;
    std::int32_t orgValue;
    std::vector<float> addValue;
    std::vector<float> addScaleValue;
    std::vector<float> scaleValue;
    std::int32_t min = -2147483647 - 1;
    std::int32_t max = 2147483647;

private:
    void UpdateValue();
};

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

    void RegisterModAdd(const Struct<float>::Ref& sv, float value);
    void UnregisterModAdd(const Struct<float>::Ref& sv, float value);
    void RegisterModAddScale(const Struct<float>::Ref& sv, float value);
    void UnregisterModAddScale(const Struct<float>::Ref& sv, float value);
    void RegisterModScale(const Struct<float>::Ref& sv, float value);
    void UnregisterModScale(const Struct<float>::Ref& sv, float value);
    void SetMax(const Struct<float>::Ref& sv, float value);
    void SetMin(const Struct<float>::Ref& sv, float value);

    void RegisterModAdd(const Struct<std::int32_t>::Ref& sv, float value);
    void UnregisterModAdd(const Struct<std::int32_t>::Ref& sv, float value);
    void RegisterModAddScale(const Struct<std::int32_t>::Ref& sv, float value);
    void UnregisterModAddScale(const Struct<std::int32_t>::Ref& sv, float value);
    void RegisterModScale(const Struct<std::int32_t>::Ref& sv, float value);
    void UnregisterModScale(const Struct<std::int32_t>::Ref& sv, float value);
    void SetMax(const Struct<std::int32_t>::Ref& sv, float value);
    void SetMin(const Struct<std::int32_t>::Ref& sv, float value);

    void RegisterKeep(const VariableRef& sv, bool value);
    void UnregisterKeep(const VariableRef& sv, bool value);

    IVariableTable* variableTable() const { return variableTable_; }

private:
    using Record = std::variant<std::monostate, FloatModification, IntModification, BoolModification>;

    /// The record of the reference's accessor, created on first use; null for other value types.
    Record* GetModification(const VariableRef& sv);
    template <class R, class Op>
    void Apply(const VariableRef& sv, Op&& op);

    IVariableTable* variableTable_;
    // Keyed by the accessor's class: every reference bound to one variable reaches one record.
    std::map<std::type_index, Record> modifications_;
};
