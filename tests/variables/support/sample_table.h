// A small hand-written table and accessors for tests that do not need the generated ones.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/exception.h"
#include "variables/numeric_mod_table.h"
#include "variables/variable.h"

class SampleTable : public IVariableTable {
public:
    std::string name() const override { return "sample"; }
    NumericModTable* modTable() override {
        if (!mods_) mods_ = std::make_unique<NumericModTable>(this);
        return mods_.get();
    }

    float f = 0;
    std::int32_t i = 0;
    bool b = false;
    engine::Exception* unrelated = nullptr;
    SampleTable* self = this;
    IVariableTable* selfAsTable = this;

private:
    std::unique_ptr<NumericModTable> mods_;
};

/// A table class two levels below SampleTable, behind another base, so that its SampleTable part
/// does not start at the object's address.
class Marker {
public:
    virtual ~Marker() = default;
    int mark = 0;
};
class DerivedSample : public Marker, public SampleTable {};
class DeepSample : public DerivedSample {};

class OtherTable : public IVariableTable {
public:
    std::string name() const override { return "other"; }
    NumericModTable* modTable() override { return nullptr; }
};

#define FRAY_SAMPLE_VAR(Class, Type, Member)                                                              \
    class Class final : public Variable<Type> {                                                           \
    public:                                                                                               \
        Type GetValue(IVariableTable* t) const override { return variables::As<SampleTable>(t)->Member; } \
        void SetValue(IVariableTable* t, Type v) override { variables::As<SampleTable>(t)->Member = v; }  \
        std::string variableName() const override { return #Member; }                                     \
        std::type_index variableTableType() const override { return typeid(SampleTable); }                \
    };

FRAY_SAMPLE_VAR(SampleFloat, float, f)
FRAY_SAMPLE_VAR(SampleInt, std::int32_t, i)
FRAY_SAMPLE_VAR(SampleBool, bool, b)
FRAY_SAMPLE_VAR(SampleSelf, SampleTable*, self)
FRAY_SAMPLE_VAR(SampleSelfAsTable, IVariableTable*, selfAsTable)

#undef FRAY_SAMPLE_VAR

/// A source that counts its evaluations, for operand order and short-circuit tests.
template <class T>
class CountingSource : public ValueSource<T> {
public:
    explicit CountingSource(T v, int* counter = nullptr, std::string* trace = nullptr, std::string tag = {})
        : value(v), counter_(counter), trace_(trace), tag_(std::move(tag)) {}
    T value;
    std::string ToString() const override { return tag_; }

protected:
    T Evaluate(IVariableTable*, ValueTag<T>) const override {
        if (counter_) ++*counter_;
        if (trace_) *trace_ += tag_;
        return value;
    }

private:
    int* counter_;
    std::string* trace_;
    std::string tag_;
};

/// A source that always fails as an unbound reference does.
template <class T>
class FailingSource : public ValueSource<T> {
protected:
    T Evaluate(IVariableTable*, ValueTag<T>) const override { throw engine::NullReferenceException(); }
};
