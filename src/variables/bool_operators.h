// Bool logic operators.
#pragma once

#include "variables/operator_base.h"

/// Both operands are always evaluated, a then b.
#define FRAY_BOOL_BINARY(Name, Menu, Text, Expr) \
    FRAY_BINARY_OPERATOR(Name, TypedOperator<bool>, bool, bool, bool, Menu, Text, Expr)

FRAY_BOOL_BINARY(OperatorBoolAnd, "Bool/&&", "({0} && {1})", a&& b)
FRAY_BOOL_BINARY(OperatorBoolOr, "Bool/||", "({0} || {1})", a || b)
FRAY_BOOL_BINARY(OperatorBoolEqual, "Bool/==", "({0} == {1})", a == b)
FRAY_BOOL_BINARY(OperatorBoolNEqual, "Bool/!=", "({0} != {1})", a != b)

#undef FRAY_BOOL_BINARY

class OperatorBoolNot : public TypedOperator<bool> {
public:
    static constexpr const char* kMenu = "Bool/!";
    ValuePtr<bool> oprand;
    bool GetValue(IVariableTable* vh) const override { return !operators::Need(oprand).GetValue(vh); }
    std::string ToString() const override { return "!" + TextOf(oprand); }
    void VisitFields(engine::FieldVisitor& v) override { v.Field("oprand", oprand); }
};

/// True when every element is true; stops at the first false.
class OperatorBoolAndList : public TypedOperator<bool> {
public:
    static constexpr const char* kMenu = "Bool/&&...";
    std::optional<std::vector<ValuePtr<bool>>> oprands;
    bool GetValue(IVariableTable* vh) const override {
        if (!oprands) valuesources::ThrowNull();
        for (const auto& o : *oprands)
            if (!operators::Need(o).GetValue(vh)) return false;
        return true;
    }
    std::string ToString() const override { return operators::ListText("(", " && ", oprands); }
    void VisitFields(engine::FieldVisitor& v) override { valuefields::OptionalList(v, "oprands", oprands); }
};

/// True when any element is true; stops at the first true.
class OperatorBoolOrList : public TypedOperator<bool> {
public:
    static constexpr const char* kMenu = "Bool/||...";
    std::optional<std::vector<ValuePtr<bool>>> oprands;
    bool GetValue(IVariableTable* vh) const override {
        if (!oprands) valuesources::ThrowNull();
        for (const auto& o : *oprands)
            if (operators::Need(o).GetValue(vh)) return true;
        return false;
    }
    std::string ToString() const override { return operators::ListText("(", " || ", oprands); }
    void VisitFields(engine::FieldVisitor& v) override { valuefields::OptionalList(v, "oprands", oprands); }
};
