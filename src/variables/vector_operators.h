// Vector arithmetic, tests, components and composition.
#pragma once

#include "engine/vector2.h"
#include "engine/vector3.h"
#include "variables/operator_base.h"

// R is passed twice, as TypedOperator's argument and on its own, so the base class and the result
// type cannot disagree.
#define FRAY_VECTOR_BINARY(Name, V, R, B, Menu, Text, Expr) \
    FRAY_BINARY_OPERATOR(Name, TypedOperator<R>, R, V, B, Menu, Text, Expr)

#define FRAY_VECTOR_FAMILY(Prefix, V, Group)                                            \
    FRAY_VECTOR_BINARY(Prefix##Add, V, V, V, Group "/+", "({0} + {1})", a + b)          \
    FRAY_VECTOR_BINARY(Prefix##Sub, V, V, V, Group "/-", "({0} - {1})", a - b)          \
    FRAY_VECTOR_BINARY(Prefix##Mul, V, V, float, Group "/*", "({0} * {1})", a* b)       \
    FRAY_VECTOR_BINARY(Prefix##Div, V, V, float, Group "/\u2215", "({0} / {1})", a / b) \
    FRAY_VECTOR_BINARY(Prefix##Equal, V, bool, V, Group "/==", "({0} == {1})",          \
                       (a - b).sqrMagnitude() < 9.99999944e-11f)                        \
    FRAY_VECTOR_BINARY(Prefix##NEqual, V, bool, V, Group "/!=", "({0} != {1})",         \
                       !((a - b).sqrMagnitude() < 9.99999944e-11f))

// Pastes names such as OperatorVector2Add, with the menu path "Vector2/+".
FRAY_VECTOR_FAMILY(OperatorVector2, engine::Vector2, "Vector2")
FRAY_VECTOR_FAMILY(OperatorVector3, engine::Vector3, "Vector3")

#undef FRAY_VECTOR_FAMILY
#undef FRAY_VECTOR_BINARY

#define FRAY_VECTOR_COMPONENT(Name, V, Menu, C)                                           \
    class Name : public BaseFloatOperator {                                               \
    public:                                                                               \
        static constexpr const char* kMenu = Menu;                                        \
        ValuePtr<V> vector = std::make_shared<typename Struct<V>::Const>();               \
        float GetValue(IVariableTable* vh) const override {                               \
            return expressions::Need(vector).GetValue(vh).C;                              \
        }                                                                                 \
        void VisitFields(engine::FieldVisitor& v) override { v.Field("vector", vector); } \
    };

FRAY_VECTOR_COMPONENT(GetVector2XOperator, engine::Vector2, "Vector2/x", x)
FRAY_VECTOR_COMPONENT(GetVector2YOperator, engine::Vector2, "Vector2/y", y)
FRAY_VECTOR_COMPONENT(GetVector3XOperator, engine::Vector3, "Vector3/x", x)
FRAY_VECTOR_COMPONENT(GetVector3YOperator, engine::Vector3, "Vector3/y", y)
FRAY_VECTOR_COMPONENT(GetVector3ZOperator, engine::Vector3, "Vector3/z", z)

#undef FRAY_VECTOR_COMPONENT

class ComposeVector2Operator : public TypedOperator<engine::Vector2> {
public:
    static constexpr const char* kMenu = "Vector2/Compose";
    // Both inputs start as the constant 0, so an operator whose fields were not set yields (0, 0).
    ValuePtr<float> x = std::make_shared<Struct<float>::Const>(0.0f);
    ValuePtr<float> y = std::make_shared<Struct<float>::Const>(0.0f);
    // Evaluates x, then y, against the same table on each call; no result is cached.
    engine::Vector2 GetValue(IVariableTable* vh) const override {
        const float vx = expressions::Need(x).GetValue(vh);
        const float vy = expressions::Need(y).GetValue(vh);
        return {vx, vy};
    }
    // There is no table here, so the text is built from the inputs' own texts, not their values.
    // The list order decides which placeholder each one fills.
    std::string ToString() const override {
        return expressions::Pattern("({0}, {1})", {expressions::TextOf(x), expressions::TextOf(y)});
    }
    void VisitFields(engine::FieldVisitor& v) override {
        v.Field("x", x);
        v.Field("y", y);
    }
};

// Works as ComposeVector2Operator does, with a third input evaluated last. A further input would
// have to be added to GetValue, ToString and VisitFields separately, since each lists the fields
// by hand.
class ComposeVector3Operator : public TypedOperator<engine::Vector3> {
public:
    static constexpr const char* kMenu = "Vector3/Compose";
    ValuePtr<float> x = std::make_shared<Struct<float>::Const>(0.0f);
    ValuePtr<float> y = std::make_shared<Struct<float>::Const>(0.0f);
    ValuePtr<float> z = std::make_shared<Struct<float>::Const>(0.0f);
    engine::Vector3 GetValue(IVariableTable* vh) const override {
        const float vx = expressions::Need(x).GetValue(vh);
        const float vy = expressions::Need(y).GetValue(vh);
        const float vz = expressions::Need(z).GetValue(vh);
        return {vx, vy, vz};
    }
    std::string ToString() const override {
        return expressions::Pattern("({0}, {1}, {2})",
                                    {expressions::TextOf(x), expressions::TextOf(y), expressions::TextOf(z)});
    }
    void VisitFields(engine::FieldVisitor& v) override {
        v.Field("x", x);
        v.Field("y", y);
        v.Field("z", z);
    }
};
