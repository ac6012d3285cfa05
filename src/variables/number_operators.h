// Float and int arithmetic, functions and list operators.
#pragma once

#include <cmath>

#include "core/int_arith.h"
#include "variables/operator_base.h"

namespace operators {

/// Max/Min of two: a when strictly greater (less), else b; a NaN in a yields b.
template <class T>
T Max2(T a, T b) {
    return a > b ? a : b;
}
template <class T>
T Min2(T a, T b) {
    return a < b ? a : b;
}

/// Single-precision rounding with halves to the even neighbour, as the game rounds.
float Round(float v);

}  // namespace operators

#define FRAY_NUMBER_BINARY(Name, Base, T, Menu, Text, Expr) \
    FRAY_BINARY_OPERATOR(Name, Base, T, T, T, Menu, Text, Expr)

#define FRAY_NUMBER_UNARY(Name, Base, T, Menu, Text, Expr)                                           \
    class Name : public Base {                                                                       \
    public:                                                                                          \
        static constexpr const char* kMenu = Menu;                                                   \
        ValuePtr<T> oprand;                                                                          \
        T GetValue(IVariableTable* vh) const override {                                              \
            const T v = operators::Need(oprand).GetValue(vh);                                        \
            return Expr;                                                                             \
        }                                                                                            \
        std::string ToString() const override { return operators::Pattern(Text, {TextOf(oprand)}); } \
        void VisitFields(engine::FieldVisitor& v) override { v.Field("oprand", oprand); }            \
    };

/// Value, lower bound, upper bound, all evaluated; the lower bound is tested first.
#define FRAY_NUMBER_CLAMP(Name, Base, T, Menu)                                                             \
    class Name : public Base {                                                                             \
    public:                                                                                                \
        static constexpr const char* kMenu = Menu;                                                         \
        ValuePtr<T> oprand;                                                                                \
        ValuePtr<T> min;                                                                                   \
        ValuePtr<T> max;                                                                                   \
        T GetValue(IVariableTable* vh) const override {                                                    \
            const T v = operators::Need(oprand).GetValue(vh);                                              \
            const T lo = operators::Need(min).GetValue(vh);                                                \
            const T hi = operators::Need(max).GetValue(vh);                                                \
            if (v < lo) return lo;                                                                         \
            if (v > hi) return hi;                                                                         \
            return v;                                                                                      \
        }                                                                                                  \
        std::string ToString() const override {                                                            \
            return operators::Pattern("Clamp({0}, {1}, {2})", {TextOf(oprand), TextOf(min), TextOf(max)}); \
        }                                                                                                  \
        void VisitFields(engine::FieldVisitor& v) override {                                               \
            v.Field("oprand", oprand);                                                                     \
            v.Field("min", min);                                                                           \
            v.Field("max", max);                                                                           \
        }                                                                                                  \
    };

/// Sum or product over every element, from start; the list must be present.
#define FRAY_NUMBER_FOLD(Name, Base, T, Menu, Sep, Start, Combine)                               \
    class Name : public Base {                                                                   \
    public:                                                                                      \
        static constexpr const char* kMenu = Menu;                                               \
        std::optional<std::vector<ValuePtr<T>>> oprands;                                         \
        T GetValue(IVariableTable* vh) const override {                                          \
            if (!oprands) valuesources::ThrowNull();                                             \
            T acc = Start;                                                                       \
            for (const auto& o : *oprands) {                                                     \
                const T x = operators::Need(o).GetValue(vh);                                     \
                acc = Combine;                                                                   \
            }                                                                                    \
            return acc;                                                                          \
        }                                                                                        \
        std::string ToString() const override { return operators::ListText("(", Sep, oprands); } \
        void VisitFields(engine::FieldVisitor& v) override {                                     \
            valuefields::OptionalList(v, "oprands", oprands);                                    \
        }                                                                                        \
    };

/// Max or min over every element from the type's extreme; missing or empty gives 0; NaN never taken.
#define FRAY_NUMBER_EXTREME(Name, Base, T, Menu, Open, Start, Better)                              \
    class Name : public Base {                                                                     \
    public:                                                                                        \
        static constexpr const char* kMenu = Menu;                                                 \
        std::optional<std::vector<ValuePtr<T>>> oprands;                                           \
        T GetValue(IVariableTable* vh) const override {                                            \
            if (!oprands || oprands->empty()) return T{};                                          \
            T best = Start;                                                                        \
            for (const auto& o : *oprands) {                                                       \
                const T x = operators::Need(o).GetValue(vh);                                       \
                if (Better) best = x;                                                              \
            }                                                                                      \
            return best;                                                                           \
        }                                                                                          \
        std::string ToString() const override { return operators::ListText(Open, ", ", oprands); } \
        void VisitFields(engine::FieldVisitor& v) override {                                       \
            valuefields::OptionalList(v, "oprands", oprands);                                      \
        }                                                                                          \
    };

FRAY_NUMBER_BINARY(OperatorFloatAdd, BaseFloatOperator, float, "Float/+", "({0} + {1})", a + b)
FRAY_NUMBER_BINARY(OperatorFloatSub, BaseFloatOperator, float, "Float/-", "({0} - {1})", a - b)
FRAY_NUMBER_BINARY(OperatorFloatMul, BaseFloatOperator, float, "Float/*", "({0} * {1})", a* b)
FRAY_NUMBER_BINARY(OperatorFloatDiv, BaseFloatOperator, float, "Float/\u2215", "({0} / {1})", a / b)
FRAY_NUMBER_BINARY(OperatorFloatMin, BaseFloatOperator, float, "Float/Min", "Min({0}, {1})",
                   operators::Min2(a, b))
FRAY_NUMBER_BINARY(OperatorFloatMax, BaseFloatOperator, float, "Float/Max", "Max({0}, {1})",
                   operators::Max2(a, b))
FRAY_NUMBER_BINARY(MathPowOperator, BaseFloatOperator, float, "Math/Pow", "Pow({0}, {1})", std::pow(a, b))
FRAY_NUMBER_UNARY(OperatorFloatAbs, BaseFloatOperator, float, "Float/Abs", "abs({0})", std::fabs(v))
FRAY_NUMBER_UNARY(OperatorFloatMinus, BaseFloatOperator, float, "Float/-()", "-{0}", -v)
FRAY_NUMBER_UNARY(MathCeilOperator, BaseFloatOperator, float, "Math/Ceil", "Ceil({0})", std::ceil(v))
FRAY_NUMBER_UNARY(MathFloorOperator, BaseFloatOperator, float, "Math/Floor", "Floor({0})", std::floor(v))
FRAY_NUMBER_UNARY(MathRoundOperator, BaseFloatOperator, float, "Math/Round", "Round({0})",
                  operators::Round(v))
FRAY_NUMBER_UNARY(MathSqrtOperator, BaseFloatOperator, float, "Math/Sqrt", "Sqrt({0})", std::sqrt(v))
FRAY_NUMBER_CLAMP(OperatorFloatClamp, BaseFloatOperator, float, "Float/Clamp")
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
                   operators::Min2(a, b))
FRAY_NUMBER_BINARY(OperatorIntMax, BaseIntOperator, std::int32_t, "Int/Max", "Max({0}, {1})",
                   operators::Max2(a, b))
FRAY_NUMBER_UNARY(OperatorIntAbs, BaseIntOperator, std::int32_t, "Int/Abs", "abs({0})", intarith::Abs(v))
FRAY_NUMBER_UNARY(OperatorIntMinus, BaseIntOperator, std::int32_t, "Int/-()", "-{0}", intarith::Neg(v))
FRAY_NUMBER_CLAMP(OperatorIntClamp, BaseIntOperator, std::int32_t, "Int/Clamp")
FRAY_NUMBER_FOLD(OperatorIntAddList, BaseIntOperator, std::int32_t, "Int/+...", " + ", 0,
                 intarith::Add(acc, x))
FRAY_NUMBER_FOLD(OperatorIntMulList, BaseIntOperator, std::int32_t, "Int/*...", " * ", 1,
                 intarith::Mul(acc, x))
FRAY_NUMBER_EXTREME(OperatorIntMaxList, BaseIntOperator, std::int32_t, "Int/Max...", "Max(", intarith::kMin,
                    x > best)
FRAY_NUMBER_EXTREME(OperatorIntMinList, BaseIntOperator, std::int32_t, "Int/Min...", "Min(", intarith::kMax,
                    x < best)

#undef FRAY_NUMBER_BINARY
#undef FRAY_NUMBER_UNARY
#undef FRAY_NUMBER_CLAMP
#undef FRAY_NUMBER_FOLD
#undef FRAY_NUMBER_EXTREME

namespace operators {
/// t limited to [0, 1]; NaN stays NaN.
inline float Clamp01(float t) {
    return t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
}
}  // namespace operators

class MathLerpOperator : public BaseFloatOperator {
public:
    static constexpr const char* kMenu = "Math/Lerp";
    ValuePtr<float> oprandA;
    ValuePtr<float> oprandB;
    ValuePtr<float> oprandT;
    float GetValue(IVariableTable* vh) const override {
        const float a = operators::Need(oprandA).GetValue(vh);
        const float b = operators::Need(oprandB).GetValue(vh);
        const float t = operators::Clamp01(operators::Need(oprandT).GetValue(vh));
        return ((b - a) * t) + a;
    }
    std::string ToString() const override {
        return operators::Pattern("Lerp({0}, {1}, {2})", {TextOf(oprandA), TextOf(oprandB), TextOf(oprandT)});
    }
    void VisitFields(engine::FieldVisitor& v) override {
        v.Field("oprandA", oprandA);
        v.Field("oprandB", oprandB);
        v.Field("oprandT", oprandT);
    }
};

class MathInverseLerpOperator : public BaseFloatOperator {
public:
    static constexpr const char* kMenu = "Math/Inverse Lerp";
    ValuePtr<float> oprandA;
    ValuePtr<float> oprandB;
    ValuePtr<float> oprandT;
    float GetValue(IVariableTable* vh) const override {
        const float a = operators::Need(oprandA).GetValue(vh);
        const float b = operators::Need(oprandB).GetValue(vh);
        const float v = operators::Need(oprandT).GetValue(vh);
        if (a == b) return 0.0f;
        return operators::Clamp01((v - a) / (b - a));
    }
    std::string ToString() const override {
        return operators::Pattern("InvLerp({0}, {1}, {2})",
                                  {TextOf(oprandA), TextOf(oprandB), TextOf(oprandT)});
    }
    void VisitFields(engine::FieldVisitor& v) override {
        v.Field("oprandA", oprandA);
        v.Field("oprandB", oprandB);
        v.Field("oprandT", oprandT);
    }
};
