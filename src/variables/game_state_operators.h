// Operators on conversions, container sizes and text.
#pragma once

#include "variables/operator_base.h"

// Turns an operand into another form: a number into the other number type, a curve into its value
// at a point, a list or array into its size, and a format with arguments into text. Evaluation
// pulls: GetValue passes its operands through expressions::Need, evaluates them against the table
// it was given and computes a fresh result, so these bodies cache nothing between calls.
// VisitFields hands the same operand fields to a visitor under fixed names, so a new operand has
// to be added there as well as to GetValue.
class ConvertFloat : public TypedOperator<float> {
public:
    static constexpr const char* kMenu = "Convert/Int To Float";
    ValuePtr<std::int32_t> value;
    float GetValue(IVariableTable* vh) const override {
        // A float holds whole numbers exactly up to 16777216; beyond that the result is the
        // nearest float, so 16777217 becomes 16777216.
        return static_cast<float>(expressions::Need(value).GetValue(vh));
    }
    std::string ToString() const override { return "(float)" + expressions::TextOf(value); }
    void VisitFields(engine::FieldVisitor& v) override { v.Field("value", value); }
};

class ConvertInt : public TypedOperator<std::int32_t> {
public:
    static constexpr const char* kMenu = "Convert/Float To Int";
    ValuePtr<float> value;
    std::int32_t GetValue(IVariableTable* vh) const override {
        // The conversion goes through intarith because a plain cast of NaN, or of a float outside
        // the int range, is undefined behaviour in C++.
        return intarith::FloatToInt(expressions::Need(value).GetValue(vh));
    }
    std::string ToString() const override { return "(int)" + expressions::TextOf(value); }
    void VisitFields(engine::FieldVisitor& v) override { v.Field("value", value); }
};

/// The curve's value at t; the int view truncates toward zero.
class EvaluateCurve : public BaseFloatOperator {
public:
    static constexpr const char* kMenu = "Other/Evaluate Curve";
    // The default is a straight line from (0, 0) to (1, 1), so until a curve is set the result
    // follows t: 0.25 gives 0.25.
    ValuePtr<engine::AnimationCurve> curve =
        std::make_shared<Class<engine::AnimationCurve>::Const>(engine::AnimationCurve::Linear(0, 0, 1, 1));
    ValuePtr<float> t = std::make_shared<Struct<float>::Const>(0.0f);
    float GetValue(IVariableTable* vh) const override {
        // The curve is evaluated before t. Keep that order, since an operand can have effects of
        // its own, such as a draw from a random generator.
        const engine::AnimationCurve c = expressions::Need(curve).GetValue(vh);
        const float at = expressions::Need(t).GetValue(vh);
        return c.Evaluate(at);
    }
    std::string ToString() const override { return "Curve(" + expressions::TextOf(t) + ")"; }
    void VisitFields(engine::FieldVisitor& v) override {
        v.Field("curve", curve);
        v.Field("t", t);
    }
};

/// Element count; 0 without a list.
class ListCount : public BaseIntOperator {
public:
    static constexpr const char* kMenu = "Container/List/Count";
    ValuePtr<variables::List<variables::object>> list =
        std::make_shared<Class<variables::List<variables::object>>::Const>();
    std::int32_t GetValue(IVariableTable* vh) const override {
        auto l = expressions::Need(list).GetValue(vh);
        // The null test covers a source that yields no list; a missing source is left to Need on
        // the line above. The size is narrowed to the int type that the operators work in.
        return l ? static_cast<std::int32_t>(l->size()) : 0;
    }
    void VisitFields(engine::FieldVisitor& v) override { v.Field("list", list); }
};

/// Array length; 0 without an array.
class ArrayCount : public BaseIntOperator {
public:
    static constexpr const char* kMenu = "Container/Array/Count";
    ValuePtr<variables::Array<variables::object>> array =
        std::make_shared<Class<variables::Array<variables::object>>::Const>();
    std::int32_t GetValue(IVariableTable* vh) const override {
        auto a = expressions::Need(array).GetValue(vh);
        // As with ListCount, a null array and an empty one both count as 0.
        return a ? static_cast<std::int32_t>(a->size()) : 0;
    }
    void VisitFields(engine::FieldVisitor& v) override { v.Field("array", array); }
};

namespace expressions {
/// Composite formatting: {index[,alignment][:format]}, "{{" and "}}" for braces. Numbers take the
/// standard formats F, N, D, E, P and X with a precision, and custom patterns of 0, # and ".".
/// Throws engine::FormatException on a malformed format or an index beyond args.
std::string CompositeFormat(const std::string& format, const std::vector<variables::object>& args);
}  // namespace expressions

class StringFormatOperator : public TypedOperator<std::string> {
public:
    static constexpr const char* kMenu = "String/Format";
    // Without a value the format is absent, which is a different state from an empty string.
    std::optional<std::string> format;
    // Starts as a present but empty list, so a new operator has no arguments rather than an absent
    // list.
    std::optional<std::vector<ValuePtr<variables::object>>> args = std::vector<ValuePtr<variables::object>>{};
    std::string GetValue(IVariableTable* vh) const override;
    void VisitFields(engine::FieldVisitor& v) override {
        expressions::OptionalField(v, "format", format);
        expressions::OptionalField(v, "args", args);
    }
};
