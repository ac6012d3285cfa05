// Comparisons and ranges of floats and ints, and object identity tests.
#pragma once

#include "variables/operator_base.h"

// Expr reads the two operands as a and b. Both have the same type T, so a mixed int and float
// comparison needs a conversion first.
#define FRAY_COMPARE(Name, T, Menu, Text, Expr) \
    FRAY_BINARY_OPERATOR(Name, TypedOperator<bool>, bool, T, T, Menu, Text, Expr)

/// The value a, the lower bound b and the upper bound c are all evaluated before any comparison.
#define FRAY_RANGE(Name, T, Menu, Text, Expr) \
    FRAY_TERNARY_OPERATOR(Name, TypedOperator<bool>, bool, T, Menu, Text, oprand, oprandMin, oprandMax, Expr)

// Makes ten operator classes for one number type, with Prefix pasted in front of each name. L in a
// range name includes the lower bound and R the upper one: with int bounds 1 and 3, In accepts
// only 2, InL accepts 1 and 2, InR accepts 2 and 3, and InLR accepts 1 to 3. Bounds given in
// reverse order accept nothing.
#define FRAY_COMPARE_FAMILY(Prefix, T, Group)                                           \
    FRAY_COMPARE(Prefix##Equal, T, Group "/==", "({0} == {1})", a == b)                 \
    FRAY_COMPARE(Prefix##NEqual, T, Group "/!=", "({0} != {1})", a != b)                \
    FRAY_COMPARE(Prefix##Greater, T, Group "/>", "({0} > {1})", a > b)                  \
    FRAY_COMPARE(Prefix##GEqual, T, Group "/>=", "({0} >= {1})", a >= b)                \
    FRAY_COMPARE(Prefix##Less, T, Group "/<", "({0} < {1})", a < b)                     \
    FRAY_COMPARE(Prefix##LEqual, T, Group "/<=", "({0} <= {1})", a <= b)                \
    FRAY_RANGE(Prefix##In, T, Group "/( , )", "({0} in ({1}, {2}) )", b < a && a < c)   \
    FRAY_RANGE(Prefix##InL, T, Group "/[ , )", "({0} in [{1}, {2}) )", b <= a && a < c) \
    FRAY_RANGE(Prefix##InR, T, Group "/( , ]", "({0} in ({1}, {2}] )", b < a && a <= c) \
    FRAY_RANGE(Prefix##InLR, T, Group "/[ , ]", "({0} in [{1}, {2}] )", b <= a && a <= c)

// Float equality is exact, with no tolerance, so two results that differ only by rounding are
// unequal. A NaN operand makes each float test false except NEqual, which is true.
FRAY_COMPARE_FAMILY(OperatorFloat, float, "Float")
FRAY_COMPARE_FAMILY(OperatorInt, std::int32_t, "Int")

FRAY_COMPARE(OperatorObjectEqual, variables::object, "Object/==", "({0} == {1})", variables::SameObject(a, b))
FRAY_COMPARE(OperatorObjectNotEqual, variables::object, "Object/!=", "({0} != {1})",
             !variables::SameObject(a, b))
FRAY_UNARY_OPERATOR(OperatorObjectIsNull, TypedOperator<bool>, bool, variables::object, "Object/Is Null",
                    "({0} == null)", !v.has_value())
FRAY_UNARY_OPERATOR(OperatorObjectNotNull, TypedOperator<bool>, bool, variables::object, "Object/Not Null",
                    "({0} != null)", v.has_value())

#undef FRAY_COMPARE_FAMILY
#undef FRAY_COMPARE
#undef FRAY_RANGE
