// Float and int arithmetic, functions and list operators.
#pragma once

#include <cmath>

#include "core/int_arith.h"
#include "variables/operator_base.h"

namespace expressions {

/// Max/Min of two: a when strictly greater (less), else b; a NaN in a yields b.
template <class T>
T Max2(T a, T b) {
    // Operand order matters for floats. Comparisons with NaN are false, so b is returned whenever
    // either side is NaN: Max2(NaN, 1) is 1, but Max2(1, NaN) is NaN. Swapping the operands or
    // using std::fmax would change results.
    return a > b ? a : b;
}
template <class T>
T Min2(T a, T b) {
    // Ties go to b here too, which shows only for signed zeros: Min2(0.0, -0.0) is -0.0, and with
    // the operands swapped it is 0.0.
    return a < b ? a : b;
}

/// Clamp with the lower bound tested first: crossed bounds give lo below it and hi otherwise.
template <class T>
T Clamp(T v, T lo, T hi) {
    // With crossed bounds lo = 10 and hi = 0, a value of 5 gives 10 and a value of 12 gives 0.
    // std::clamp is no substitute, because its behaviour is undefined when the bounds are crossed.
    // A NaN value fails both tests and is returned unchanged.
    return v < lo ? lo : v > hi ? hi : v;
}

/// t limited to [0, 1]; NaN stays NaN.
inline float Clamp01(float t) {
    // Infinities end at the nearer bound, while NaN fails both tests and so passes through
    // MathLerpOperator into its result.
    return t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
}

/// Single-precision rounding with halves to the even neighbour, as the game rounds.
float Round(float v);

/// Every operand combined into start, in order.
template <class T, class Combine>
T Fold(const std::vector<ValuePtr<T>>& operands, IVariableTable* vh, T start, Combine combine) {
    // Operands are evaluated and combined strictly left to right. Float sums depend on this: 1e8,
    // 1, -1e8 gives 0 because the 1 is lost in rounding, while 1e8, -1e8, 1 gives 1. An operand
    // that draws random values also depends on its place in the order.
    for (const auto& o : operands) start = combine(start, Need(o).GetValue(vh));
    return start;
}

/// The operand that is better than every earlier one, starting from the type's far end; no
/// operands (or no list) gives 0, and NaN is never better.
template <class T, class Better>
T Extreme(const std::optional<std::vector<ValuePtr<T>>>& operands, IVariableTable* vh, T start,
          Better better) {
    // This test has to come before the fold, which would otherwise return start for an empty list,
    // such as -3.4028235e38 from the float maximum.
    if (!operands || operands->empty()) return T{};
    // The candidate x goes first and the best so far second, matching the lambda in
    // FRAY_NUMBER_EXTREME. Ties keep the earlier operand. The values 3, NaN, 7 have the maximum 7,
    // but a list of nothing but NaN gives start, not 0.
    return Fold(*operands, vh, start, [&](T best, T x) { return better(x, best) ? x : best; });
}

}  // namespace expressions

// Repeats T for the three type arguments, so an operator declared this way works in a single
// number type. The expressions given to this macro and the two below are pasted as text and reach
// their inputs by name: a and b here, acc and x in a fold, x and best in an extreme. Renaming one
// of those means changing the uses below as well.
#define FRAY_NUMBER_BINARY(Name, Base, T, Menu, Text, Expr) \
    FRAY_BINARY_OPERATOR(Name, Base, T, T, T, Menu, Text, Expr)

/// A sum or product over every element, from Start; the list must be present.
#define FRAY_NUMBER_FOLD(Name, Base, T, Menu, Sep, Start, Combine)                                       \
    class Name : public expressions::ListOperator<Base, T> {                                             \
    public:                                                                                              \
        static constexpr const char* kMenu = Menu;                                                       \
        T GetValue(IVariableTable* vh) const override {                                                  \
            return expressions::Fold<T>(Operands(), vh, Start, [](T acc, T x) { return Combine; });      \
        }                                                                                                \
        std::string ToString() const override { return expressions::ListText("(", Sep, this->oprands); } \
    };

/// The greatest or least element.
#define FRAY_NUMBER_EXTREME(Name, Base, T, Menu, Open, Start, Better)                                      \
    class Name : public expressions::ListOperator<Base, T> {                                               \
    public:                                                                                                \
        static constexpr const char* kMenu = Menu;                                                         \
        T GetValue(IVariableTable* vh) const override {                                                    \
            return expressions::Extreme<T>(this->oprands, vh, Start, [](T x, T best) { return Better; });  \
        }                                                                                                  \
        std::string ToString() const override { return expressions::ListText(Open, ", ", this->oprands); } \
    };

// Float operators use plain arithmetic, so dividing 1 by 0 gives infinity; int operators go
// through intarith, because signed overflow is undefined in C++. Folds start from the neutral
// value, so an empty sum is 0 and an empty product is 1. In the ternary operators a, b and c stand
// for the operands in the order listed. Lerp of 2 and 6 at 0.25 is 4 * 0.25 + 2 = 3, and the
// inverse for 3 is (3 - 2) / (6 - 2) = 0.25. The inverse also takes descending bounds: from 6 to
// 2, 3 gives 0.75.
FRAY_NUMBER_BINARY(OperatorFloatAdd, BaseFloatOperator, float, "Float/+", "({0} + {1})", a + b)
FRAY_NUMBER_BINARY(OperatorFloatSub, BaseFloatOperator, float, "Float/-", "({0} - {1})", a - b)
FRAY_NUMBER_BINARY(OperatorFloatMul, BaseFloatOperator, float, "Float/*", "({0} * {1})", a* b)
FRAY_NUMBER_BINARY(OperatorFloatDiv, BaseFloatOperator, float, "Float/\u2215", "({0} / {1})", a / b)
FRAY_NUMBER_BINARY(OperatorFloatMin, BaseFloatOperator, float, "Float/Min", "Min({0}, {1})",
                   expressions::Min2(a, b))
FRAY_NUMBER_BINARY(OperatorFloatMax, BaseFloatOperator, float, "Float/Max", "Max({0}, {1})",
                   expressions::Max2(a, b))
FRAY_NUMBER_BINARY(MathPowOperator, BaseFloatOperator, float, "Math/Pow", "Pow({0}, {1})", std::pow(a, b))
FRAY_UNARY_OPERATOR(OperatorFloatAbs, BaseFloatOperator, float, float, "Float/Abs", "abs({0})", std::fabs(v))
FRAY_UNARY_OPERATOR(OperatorFloatMinus, BaseFloatOperator, float, float, "Float/-()", "-{0}", -v)
FRAY_UNARY_OPERATOR(MathCeilOperator, BaseFloatOperator, float, float, "Math/Ceil", "Ceil({0})", std::ceil(v))
FRAY_UNARY_OPERATOR(MathFloorOperator, BaseFloatOperator, float, float, "Math/Floor", "Floor({0})",
                    std::floor(v))
FRAY_UNARY_OPERATOR(MathRoundOperator, BaseFloatOperator, float, float, "Math/Round", "Round({0})",
                    expressions::Round(v))
FRAY_UNARY_OPERATOR(MathSqrtOperator, BaseFloatOperator, float, float, "Math/Sqrt", "Sqrt({0})", std::sqrt(v))
FRAY_TERNARY_OPERATOR(OperatorFloatClamp, BaseFloatOperator, float, float, "Float/Clamp",
                      "Clamp({0}, {1}, {2})", oprand, min, max, expressions::Clamp(a, b, c))
/// ((b - a) * t) + a with t limited to [0, 1].
FRAY_TERNARY_OPERATOR(MathLerpOperator, BaseFloatOperator, float, float, "Math/Lerp", "Lerp({0}, {1}, {2})",
                      oprandA, oprandB, oprandT, ((b - a) * expressions::Clamp01(c)) + a)
/// Where oprandT lies between a and b, limited to [0, 1]; 0 when a equals b.
FRAY_TERNARY_OPERATOR(MathInverseLerpOperator, BaseFloatOperator, float, float, "Math/Inverse Lerp",
                      "InvLerp({0}, {1}, {2})", oprandA, oprandB, oprandT,
                      a == b ? 0.0f : expressions::Clamp01((c - a) / (b - a)))
FRAY_NUMBER_FOLD(OperatorFloatAddList, BaseFloatOperator, float, "Float/+...", " + ", 0.0f, acc + x)
FRAY_NUMBER_FOLD(OperatorFloatMulList, BaseFloatOperator, float, "Float/*...", " * ", 1.0f, acc* x)
FRAY_NUMBER_EXTREME(OperatorFloatMaxList, BaseFloatOperator, float, "Float/Max...", "Max(", -3.4028235e38f,
                    x > best)
FRAY_NUMBER_EXTREME(OperatorFloatMinList, BaseFloatOperator, float, "Float/Min...", "Min(", 3.4028235e38f,
                    x < best)

FRAY_NUMBER_BINARY(OperatorIntAdd, BaseIntOperator, std::int32_t, "Int/+", "({0} + {1})", intarith::Add(a, b))
FRAY_NUMBER_BINARY(OperatorIntSub, BaseIntOperator, std::int32_t, "Int/-", "({0} - {1})", intarith::Sub(a, b))
FRAY_NUMBER_BINARY(OperatorIntMul, BaseIntOperator, std::int32_t, "Int/*", "({0} * {1})", intarith::Mul(a, b))
FRAY_NUMBER_BINARY(OperatorIntDiv, BaseIntOperator, std::int32_t, "Int/\u2215", "({0} / {1})",
                   intarith::Div(a, b))
FRAY_NUMBER_BINARY(OperatorIntMod, BaseIntOperator, std::int32_t, "Int/%", "({0} % {1})", intarith::Mod(a, b))
FRAY_NUMBER_BINARY(OperatorIntMin, BaseIntOperator, std::int32_t, "Int/Min", "Min({0}, {1})",
                   expressions::Min2(a, b))
FRAY_NUMBER_BINARY(OperatorIntMax, BaseIntOperator, std::int32_t, "Int/Max", "Max({0}, {1})",
                   expressions::Max2(a, b))
FRAY_UNARY_OPERATOR(OperatorIntAbs, BaseIntOperator, std::int32_t, std::int32_t, "Int/Abs", "abs({0})",
                    intarith::Abs(v))
FRAY_UNARY_OPERATOR(OperatorIntMinus, BaseIntOperator, std::int32_t, std::int32_t, "Int/-()", "-{0}",
                    intarith::Neg(v))
FRAY_TERNARY_OPERATOR(OperatorIntClamp, BaseIntOperator, std::int32_t, std::int32_t, "Int/Clamp",
                      "Clamp({0}, {1}, {2})", oprand, min, max, expressions::Clamp(a, b, c))
FRAY_NUMBER_FOLD(OperatorIntAddList, BaseIntOperator, std::int32_t, "Int/+...", " + ", 0,
                 intarith::Add(acc, x))
FRAY_NUMBER_FOLD(OperatorIntMulList, BaseIntOperator, std::int32_t, "Int/*...", " * ", 1,
                 intarith::Mul(acc, x))
FRAY_NUMBER_EXTREME(OperatorIntMaxList, BaseIntOperator, std::int32_t, "Int/Max...", "Max(", intarith::kMin,
                    x > best)
FRAY_NUMBER_EXTREME(OperatorIntMinList, BaseIntOperator, std::int32_t, "Int/Min...", "Min(", intarith::kMax,
                    x < best)

#undef FRAY_NUMBER_BINARY
#undef FRAY_NUMBER_FOLD
#undef FRAY_NUMBER_EXTREME
