// Comparisons and ranges of floats and ints, and object identity tests.
#pragma once

#include "variables/operator_base.h"

#define FRAY_COMPARE(Name, T, Menu, Text, Expr) \
    FRAY_BINARY_OPERATOR(Name, TypedOperator<bool>, bool, T, T, Menu, Text, Expr)

/// All three operands are evaluated before any comparison.
#define FRAY_RANGE(Name, T, Menu, Text, Expr)                                                        \
    class Name : public TypedOperator<bool> {                                                        \
    public:                                                                                          \
        static constexpr const char* kMenu = Menu;                                                   \
        ValuePtr<T> oprand;                                                                          \
        ValuePtr<T> oprandMin;                                                                       \
        ValuePtr<T> oprandMax;                                                                       \
        bool GetValue(IVariableTable* vh) const override {                                           \
            const T v = operators::Need(oprand).GetValue(vh);                                        \
            const T lo = operators::Need(oprandMin).GetValue(vh);                                    \
            const T hi = operators::Need(oprandMax).GetValue(vh);                                    \
            return Expr;                                                                             \
        }                                                                                            \
        std::string ToString() const override {                                                      \
            return operators::Pattern(Text, {TextOf(oprand), TextOf(oprandMin), TextOf(oprandMax)}); \
        }                                                                                            \
        void VisitFields(engine::FieldVisitor& v) override {                                         \
            v.Field("oprand", oprand);                                                               \
            v.Field("oprandMin", oprandMin);                                                         \
            v.Field("oprandMax", oprandMax);                                                         \
        }                                                                                            \
    };

#define FRAY_COMPARE_FAMILY(Prefix, T, Group)                                             \
    FRAY_COMPARE(Prefix##Equal, T, Group "/==", "({0} == {1})", a == b)                   \
    FRAY_COMPARE(Prefix##NEqual, T, Group "/!=", "({0} != {1})", a != b)                  \
    FRAY_COMPARE(Prefix##Greater, T, Group "/>", "({0} > {1})", a > b)                    \
    FRAY_COMPARE(Prefix##GEqual, T, Group "/>=", "({0} >= {1})", a >= b)                  \
    FRAY_COMPARE(Prefix##Less, T, Group "/<", "({0} < {1})", a < b)                       \
    FRAY_COMPARE(Prefix##LEqual, T, Group "/<=", "({0} <= {1})", a <= b)                  \
    FRAY_RANGE(Prefix##In, T, Group "/( , )", "({0} in ({1}, {2}) )", lo < v && v < hi)   \
    FRAY_RANGE(Prefix##InL, T, Group "/[ , )", "({0} in [{1}, {2}) )", lo <= v && v < hi) \
    FRAY_RANGE(Prefix##InR, T, Group "/( , ]", "({0} in ({1}, {2}] )", lo < v && v <= hi) \
    FRAY_RANGE(Prefix##InLR, T, Group "/[ , ]", "({0} in [{1}, {2}] )", lo <= v && v <= hi)

FRAY_COMPARE_FAMILY(OperatorFloat, float, "Float")
FRAY_COMPARE_FAMILY(OperatorInt, std::int32_t, "Int")

FRAY_COMPARE(OperatorObjectEqual, object, "Object/==", "({0} == {1})", boxing::SameObject(a, b))
FRAY_COMPARE(OperatorObjectNotEqual, object, "Object/!=", "({0} != {1})", !boxing::SameObject(a, b))

#undef FRAY_COMPARE_FAMILY
#undef FRAY_COMPARE
#undef FRAY_RANGE

class OperatorObjectIsNull : public TypedOperator<bool> {
public:
    static constexpr const char* kMenu = "Object/Is Null";
    ValuePtr<object> oprand;
    bool GetValue(IVariableTable* vh) const override {
        return !operators::Need(oprand).GetValue(vh).has_value();
    }
    std::string ToString() const override { return "(" + TextOf(oprand) + " == null)"; }
    void VisitFields(engine::FieldVisitor& v) override { v.Field("oprand", oprand); }
};

class OperatorObjectNotNull : public TypedOperator<bool> {
public:
    static constexpr const char* kMenu = "Object/Not Null";
    ValuePtr<object> oprand;
    bool GetValue(IVariableTable* vh) const override {
        return operators::Need(oprand).GetValue(vh).has_value();
    }
    std::string ToString() const override { return "(" + TextOf(oprand) + " != null)"; }
    void VisitFields(engine::FieldVisitor& v) override { v.Field("oprand", oprand); }
};
