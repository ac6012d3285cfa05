// Development tables that exercise the accessor kinds: instance members, an overridden property,
// a static member, a handle member and a singleton. The development event is the bus's own
// TestGameEvent (core/game_event_type_info.h), whose field is exported as a singleton table's.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/game_event_type_info.h"
#include "engine/component.h"
#include "engine/ref.h"
#include "variables/numeric_mod_table.h"
#include "variables/variable_table.h"

class TestVTA : public IVariableTable {
public:
    TestVTA() = default;
    explicit TestVTA(std::string name) : name_(std::move(name)) {}
    ~TestVTA() override = default;

    std::string name() const override { return name_; }
    NumericModTable* modTable() override {
        if (!modTable_) modTable_ = std::make_unique<NumericModTable>(this);
        return modTable_.get();
    }

    TestVTA* testSelf() { return this; }
    /// testField0 + 1 here; derived tables override it.
    virtual std::int32_t testProperty() const { return testField0 + 1; }

    inline static std::int32_t testStaticField = 0;
    std::int32_t testField0 = 0;
    engine::Ref<engine::Component> testScriptComponent;

private:
    std::string name_ = "TestVTA";
    std::unique_ptr<NumericModTable> modTable_;
};

class TestVTB : public TestVTA {
public:
    /// Creating a TestVTB sets the static field of TestVTA to 125.
    explicit TestVTB(std::string name = "TestVTB") : TestVTA(std::move(name)) { testStaticField = 125; }

    std::int32_t testProperty() const override { return testField0 - 1; }

    std::int32_t testField2 = 3;
};

/// A singleton table: the instance is set when one is created and cleared when it is destroyed.
class TestSingletonVT : public ISingletonVariableTable {
public:
    TestSingletonVT() { instance = this; }
    ~TestSingletonVT() override {
        if (instance == this) instance = nullptr;
    }
    TestSingletonVT(const TestSingletonVT&) = delete;
    TestSingletonVT& operator=(const TestSingletonVT&) = delete;

    inline static TestSingletonVT* instance = nullptr;
    std::int32_t testValue = 0;
};
