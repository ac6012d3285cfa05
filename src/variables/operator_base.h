// Bases and helpers shared by every operator: the float and int number bases with their second view,
// the text patterns and the operand checks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/int_arith.h"
#include "variables/value_sources.h"

namespace operators {

/// Replaces {0}, {1}, {2} in pattern with the given texts.
std::string Pattern(const char* pattern, std::initializer_list<std::string> args);

/// "(" a sep b sep c ")" with the operands' texts; open is the opening text.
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

using valuesources::Need;

}  // namespace operators

/// An operator with a float result; also an int source, truncating toward zero (saturating, NaN 0).
class BaseFloatOperator : public ValueSource<float>, public ValueSource<std::int32_t> {
public:
    virtual float GetValue(IVariableTable* vh) const = 0;
    std::string ToString() const override { return vartypes::SimpleName(typeid(*this)); }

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
    std::string ToString() const override { return vartypes::SimpleName(typeid(*this)); }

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

/// The shape of every two-operand operator: a then b, each evaluated once, combined by Expr (which
/// sees them as `a` and `b`); a missing operand is the null-reference failure of operators::Need.
#define FRAY_BINARY_OPERATOR(Name, Base, R, A, B, Menu, Text, Expr)              \
    class Name : public Base {                                                   \
    public:                                                                      \
        static constexpr const char* kMenu = Menu;                               \
        ValuePtr<A> oprandA;                                                     \
        ValuePtr<B> oprandB;                                                     \
        R GetValue(IVariableTable* vh) const override {                          \
            const A a = operators::Need(oprandA).GetValue(vh);                   \
            const B b = operators::Need(oprandB).GetValue(vh);                   \
            return Expr;                                                         \
        }                                                                        \
        std::string ToString() const override {                                  \
            return operators::Pattern(Text, {TextOf(oprandA), TextOf(oprandB)}); \
        }                                                                        \
        void VisitFields(engine::FieldVisitor& v) override {                     \
            v.Field("oprandA", oprandA);                                         \
            v.Field("oprandB", oprandB);                                         \
        }                                                                        \
    };
