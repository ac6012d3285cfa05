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

FRAY_UNARY_OPERATOR(OperatorBoolNot, TypedOperator<bool>, bool, bool, "Bool/!", "!{0}", !v)

/// True when every element is true; stops at the first false.
class OperatorBoolAndList : public expressions::ListOperator<TypedOperator<bool>, bool> {
public:
    static constexpr const char* kMenu = "Bool/&&...";
    bool GetValue(IVariableTable* vh) const override {
        for (const auto& o : Operands())
            if (!expressions::Need(o).GetValue(vh)) return false;
        return true;
    }
    std::string ToString() const override { return expressions::ListText("(", " && ", oprands); }
};

/// True when any element is true; stops at the first true.
class OperatorBoolOrList : public expressions::ListOperator<TypedOperator<bool>, bool> {
public:
    static constexpr const char* kMenu = "Bool/||...";
    bool GetValue(IVariableTable* vh) const override {
        for (const auto& o : Operands())
            if (expressions::Need(o).GetValue(vh)) return true;
        return false;
    }
    std::string ToString() const override { return expressions::ListText("(", " || ", oprands); }
};
