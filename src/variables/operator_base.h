// Bases and helpers shared by every operator: the float and int number bases with their second view,
// the text patterns, the operand checks and the shapes of one-, two-, three- and list-operand
// operators.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "core/int_arith.h"
#include "variables/value_sources.h"

namespace expressions {

/// Replaces {0}, {1}, {2} in pattern with the given texts.
std::string Pattern(const char* pattern, std::initializer_list<std::string> args);

/// open, the operands' texts joined by sep, then ")".
template <class T>
std::string ListText(const char* open, const char* sep,
                     const std::optional<std::vector<ValuePtr<T>>>& items) {
    std::string out = open;
    if (items) {
        for (std::size_t i = 0; i < items->size(); ++i) {
            if (i > 0) out += sep;
            out += TextOf((*items)[i]);
        }
    }
    return out + ")";
}

}  // namespace expressions

/// An operator with a float result; also an int source, truncating toward zero (saturating, NaN 0).
class BaseFloatOperator : public ValueSource<float>, public ValueSource<std::int32_t> {
public:
    virtual float GetValue(IVariableTable* vh) const = 0;
    std::string ToString() const override { return variables::SimpleName(typeid(*this)); }

protected:
    float Evaluate(IVariableTable* vh, ValueTag<float>) const final { return GetValue(vh); }
    std::int32_t Evaluate(IVariableTable* vh, ValueTag<std::int32_t>) const final {
        return intarith::FloatToInt(GetValue(vh));
    }
};

/// An operator with an int result; also a float source (the nearest float).
class BaseIntOperator : public ValueSource<std::int32_t>, public ValueSource<float> {
public:
    virtual std::int32_t GetValue(IVariableTable* vh) const = 0;
    std::string ToString() const override { return variables::SimpleName(typeid(*this)); }

protected:
    std::int32_t Evaluate(IVariableTable* vh, ValueTag<std::int32_t>) const final { return GetValue(vh); }
    float Evaluate(IVariableTable* vh, ValueTag<float>) const final {
        return static_cast<float>(GetValue(vh));
    }
};

/// An operator with a result of one type only (flags, vectors, objects).
template <class T>
class TypedOperator : public ValueSource<T> {
public:
    virtual T GetValue(IVariableTable* vh) const = 0;

protected:
    T Evaluate(IVariableTable* vh, ValueTag<T>) const final { return GetValue(vh); }
};

namespace expressions {

/// The operands of a list operator (`oprands`, which may be missing altogether) and their text.
template <class Base, class T>
class ListOperator : public Base {
public:
    std::optional<std::vector<ValuePtr<T>>> oprands;
    void VisitFields(engine::FieldVisitor& v) override { OptionalField(v, "oprands", oprands); }

protected:
    /// The list; a null-reference failure when it is missing.
    const std::vector<ValuePtr<T>>& Operands() const {
        if (!oprands) engine::ThrowNullReference();
        return *oprands;
    }
};

}  // namespace expressions

/// The shape of every one-operand operator: `oprand`, evaluated once and seen by Expr as `v`.
#define FRAY_UNARY_OPERATOR(Name, Base, R, A, Menu, Text, Expr)                           \
    class Name : public Base {                                                            \
    public:                                                                               \
        static constexpr const char* kMenu = Menu;                                        \
        ValuePtr<A> oprand;                                                               \
        R GetValue(IVariableTable* vh) const override {                                   \
            const A v = expressions::Need(oprand).GetValue(vh);                           \
            return Expr;                                                                  \
        }                                                                                 \
        std::string ToString() const override {                                           \
            return expressions::Pattern(Text, {expressions::TextOf(oprand)});             \
        }                                                                                 \
        void VisitFields(engine::FieldVisitor& v) override { v.Field("oprand", oprand); } \
    };

/// The shape of every two-operand operator: a then b, each evaluated once, combined by Expr (which
/// sees them as `a` and `b`); a missing operand is the null-reference failure of expressions::Need.
#define FRAY_BINARY_OPERATOR(Name, Base, R, A, B, Menu, Text, Expr)                                          \
    class Name : public Base {                                                                               \
    public:                                                                                                  \
        static constexpr const char* kMenu = Menu;                                                           \
        ValuePtr<A> oprandA;                                                                                 \
        ValuePtr<B> oprandB;                                                                                 \
        R GetValue(IVariableTable* vh) const override {                                                      \
            const A a = expressions::Need(oprandA).GetValue(vh);                                             \
            const B b = expressions::Need(oprandB).GetValue(vh);                                             \
            return Expr;                                                                                     \
        }                                                                                                    \
        std::string ToString() const override {                                                              \
            return expressions::Pattern(Text, {expressions::TextOf(oprandA), expressions::TextOf(oprandB)}); \
        }                                                                                                    \
        void VisitFields(engine::FieldVisitor& v) override {                                                 \
            v.Field("oprandA", oprandA);                                                                     \
            v.Field("oprandB", oprandB);                                                                     \
        }                                                                                                    \
    };

/// The shape of every three-operand operator (clamps, ranges, lerps): the fields F1, F2, F3 are
/// evaluated in that order, all three always, and Expr sees them as `a`, `b` and `c`.
#define FRAY_TERNARY_OPERATOR(Name, Base, R, T, Menu, Text, F1, F2, F3, Expr)                       \
    class Name : public Base {                                                                      \
    public:                                                                                         \
        static constexpr const char* kMenu = Menu;                                                  \
        ValuePtr<T> F1;                                                                             \
        ValuePtr<T> F2;                                                                             \
        ValuePtr<T> F3;                                                                             \
        R GetValue(IVariableTable* vh) const override {                                             \
            const T a = expressions::Need(F1).GetValue(vh);                                         \
            const T b = expressions::Need(F2).GetValue(vh);                                         \
            const T c = expressions::Need(F3).GetValue(vh);                                         \
            return Expr;                                                                            \
        }                                                                                           \
        std::string ToString() const override {                                                     \
            return expressions::Pattern(                                                            \
                Text, {expressions::TextOf(F1), expressions::TextOf(F2), expressions::TextOf(F3)}); \
        }                                                                                           \
        void VisitFields(engine::FieldVisitor& v) override {                                        \
            v.Field(#F1, F1);                                                                       \
            v.Field(#F2, F2);                                                                       \
            v.Field(#F3, F3);                                                                       \
        }                                                                                           \
    };
