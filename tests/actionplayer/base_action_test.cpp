#include "actionplayer/base_action.h"

#include <gtest/gtest.h>

#include "actionplayer/support/machine_fixture.h"

namespace {

using namespace aptest;

std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

template <class Base>
class Probe : public Base {
public:
    const BaseActionData* actionData() const override { return data; }
    const BaseKeepableActionData* data = nullptr;

protected:
    void UpdateInternal() override { Calls().push_back("UpdateInternal"); }
};

class KeepProbe : public Probe<BaseKeepableAction> {
protected:
    void Record() override { Calls().push_back("Record"); }
    void SetBack() override { Calls().push_back("SetBack"); }
};

template <class Action>
class ProbeData : public BaseKeepableActionData {
public:
    const char* typeName() const override { return "aptest.ProbeData"; }
    std::unique_ptr<BaseAction> CreateInstance() override {
        auto action = BaseAction::Pop<Action>();
        action->data = this;
        return action;
    }
};

struct ShapeCase {
    const char* label;
    bool update, keep, updateCondHolds;
    std::vector<std::string> calls;  // over a 2-frame range stepped frame by frame
};

template <class Action>
std::vector<std::string> RunShape(const ShapeCase& c) {
    MachineBuilder b;
    StateData& s = b.AddState({"S", 4, 32, NextType::Stop});
    auto data = std::make_unique<ProbeData<Action>>();
    data->update = c.update;
    data->keep = c.keep;
    data->actionData.start = 0;
    data->actionData.end = 2;
    const bool holds = c.updateCondHolds;
    data->updateCond = BoolFn([holds] { return holds; });
    s.AddAction(std::move(data));
    auto machineData = b.Build();
    StateMachine machine(nullptr);
    LoadAndInit(machine, machineData.get());
    Calls().clear();
    machine.Start();
    for (int i = 0; i < 3; ++i) machine.Update(1.0f / 32);
    return Calls();
}

TEST(ActionBases, UpdatableAndKeepableShapes) {
    const ShapeCase cases[] = {
        {"set", false, false, true, {"UpdateInternal"}},
        {"set, condition false", false, false, false, {}},
        {"update", true, false, true, {"UpdateInternal", "UpdateInternal", "UpdateInternal"}},
        {"keep", false, true, true, {"Record", "UpdateInternal", "SetBack"}},
        {"keep, condition false", false, true, false, {"Record", "SetBack"}},
        {"keep and update",
         true,
         true,
         true,
         {"Record", "UpdateInternal", "UpdateInternal", "UpdateInternal", "SetBack"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(RunShape<KeepProbe>(c), c.calls);
    }
}

class TypedProbe : public BaseUpdatableActionOf<IVariableTable> {
public:
    const BaseActionData* actionData() const override { return data; }
    const BaseKeepableActionData* data = nullptr;

protected:
    void UpdateInternal() override { Calls().push_back("UpdateInternal"); }
};

TEST(ActionBases, TypedUpdatableRunsSetShapeAtEnterWhateverTheCondition) {
    const ShapeCase cases[] = {
        {"set, condition false", false, false, false, {"UpdateInternal"}},
        // Update shape: nothing at enter; the update keyframes do the work.
        {"update", true, false, true, {"UpdateInternal", "UpdateInternal"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(RunShape<TypedProbe>(c), c.calls);
    }
}

TEST(ActionBases, ContextIsNoneAfterNestedHooks) {
    MachineBuilder b;
    StateData& s = b.AddState({"S", 4, 32, NextType::LoopForever});
    BaseAction* seenInside = nullptr;
    BaseAction* seenAfterNested = reinterpret_cast<BaseAction*>(1);
    auto& inner = b.Instant(s, "inner", 3);
    b.Instant(s, "outer", 0).onHook = [&](const std::string& hook, TraceAction& action) {
        if (hook != "Enter") return;
        seenInside = BaseAction::context;
        action.state->GetActionInternal(inner.index)->CallEnter();
        seenAfterNested = BaseAction::context;
    };
    auto data = b.Build();
    StateMachine machine(nullptr);
    LoadAndInit(machine, data.get());
    machine.Start();
    EXPECT_EQ(seenInside, machine.GetAction(0, 1));
    EXPECT_EQ(seenAfterNested, nullptr);
    EXPECT_EQ(BaseAction::context, nullptr);
    Trace().clear();
}

class Unpooled : public BaseAction {
public:
    const BaseActionData* actionData() const override { return nullptr; }
};

TEST(RecyclePools, LastPushedFirstPoppedAndUnregisteredDropped) {
    auto a = BaseAction::Pop<TraceAction>();
    auto b = BaseAction::Pop<TraceAction>();
    TraceAction* pa = a.get();
    TraceAction* pb = b.get();
    const auto before = RecyclePool<TraceAction>::count();
    BaseAction::Push(std::move(a));
    BaseAction::Push(std::move(b));
    EXPECT_EQ(RecyclePool<TraceAction>::count(), before + 2);
    EXPECT_EQ(BaseAction::Pop<TraceAction>().get(), pb);
    EXPECT_EQ(BaseAction::Pop<TraceAction>().get(), pa);
    EXPECT_NE(RecyclePoolBase::Find(typeid(TraceAction)), nullptr);

    // An instance made outside the pools goes to its class's pool all the same.
    auto outside = std::make_unique<TraceAction>();
    TraceAction* po = outside.get();
    BaseAction::Push(std::move(outside));
    EXPECT_EQ(BaseAction::Pop<TraceAction>().get(), po);

    // A class never popped has no pool: its instance is simply destroyed.
    BaseAction::Push(std::make_unique<Unpooled>());
    EXPECT_EQ(RecyclePoolBase::Find(typeid(Unpooled)), nullptr);
}

// An instance reads its authored data through the pointer bound when it filled its slot. The
// pool hands the same instance to another action: what it answers must follow the new data.
TEST(RecyclePools, ReusedInstanceAnswersItsNewData) {
    MachineBuilder b;
    StateData& first = b.AddState({"A", 4, 30, NextType::ToState, "B"});
    StateData& second = b.AddState({"B", 8, 30, NextType::Stop});
    TraceActionData& a = b.Durational(first, "a", 0, 4);
    TraceActionData& c = b.Durational(second, "c", 2, 8);
    bool aHolds = true;
    bool cHolds = false;
    a.updateCond = BoolFn([&] { return aHolds; });
    c.updateCond = BoolFn([&] { return cHolds; });
    struct Seen {
        const BaseAction* instance;
        int frame;
        float duration;
        bool updateHolds;
    };
    std::vector<Seen> seen;
    // The normalized time the bound instance answers, and the one its current data gives.
    std::vector<std::pair<float, float>> normalized;
    auto record = [&](const std::string& hook, TraceAction& action) {
        if (hook == "Enter") {
            seen.push_back({&action, action.frame(), action.duration(), action.validateUpdateConditions()});
        }
        const BaseActionData* own = action.actionData();
        normalized.emplace_back(action.normalizedTime(),
                                (action.state->stateTime() - own->startTime()) / own->duration());
    };
    a.onHook = record;
    c.onHook = record;
    auto data = b.Build();
    StateMachine machine(nullptr);
    LoadAndInit(machine, data.get());
    machine.Start();
    for (int i = 0; i < 12; ++i) machine.Update(1.0f / 30);
    ASSERT_EQ(seen.size(), 2u);
    // LIFO: the instance released by A's exit is the one B's action takes.
    EXPECT_EQ(seen[0].instance, seen[1].instance);
    EXPECT_EQ(seen[0].frame, 0);
    EXPECT_FLOAT_EQ(seen[0].duration, 4.0f / 30);
    EXPECT_TRUE(seen[0].updateHolds);
    EXPECT_EQ(seen[1].frame, 0);
    EXPECT_FLOAT_EQ(seen[1].duration, 6.0f / 30);
    EXPECT_FALSE(seen[1].updateHolds);
    ASSERT_FALSE(normalized.empty());
    for (const auto& [bound, fresh] : normalized) EXPECT_EQ(bound, fresh);
    EXPECT_EQ(normalized.back().first, 1.0f);  // c's exit: the end of its own range, not of a's

    // Created outside a slot, a pooled instance answers the data that created it, never the one
    // it was bound to before (B's action released it last).
    machine.ClearState();
    auto loose = a.CreateInstance();
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose.get(), seen[1].instance);
    EXPECT_EQ(loose->actionData(), &a);
    aHolds = false;
    cHolds = true;
    EXPECT_FALSE(loose->validateUpdateConditions());
    EXPECT_FLOAT_EQ(loose->duration(), 4.0f / 30);
}

// The same reuse while the released instance's own hook is still running: its update forces the
// machine into B, whose action takes that instance from the pool and binds it to B's data.
TEST(RecyclePools, InstanceReboundWhileItsOwnHookRuns) {
    MachineBuilder b;
    StateData& first = b.AddState({"A", 4, 30, NextType::Stop});
    StateData& second = b.AddState({"B", 8, 30, NextType::Stop});
    TraceActionData& a = b.Durational(first, "a", 0, 4);
    TraceActionData& c = b.Durational(second, "c", 0, 6);
    const BaseAction* updating = nullptr;
    a.onHook = [&](const std::string& hook, TraceAction& action) {
        if (hook != "Update") return;
        updating = &action;
        action.stateMachine()->ForceTransit("B", 0);
    };
    const BaseAction* entered = nullptr;
    float enteredDuration = 0;
    c.onHook = [&](const std::string& hook, TraceAction& action) {
        if (hook != "Enter") return;
        entered = &action;
        enteredDuration = action.duration();
    };
    auto data = b.Build();
    StateMachine machine(nullptr);
    LoadAndInit(machine, data.get());
    Trace().clear();
    machine.Start();  // frame 0 enters and updates a
    machine.Update(1.0f / 30);
    ASSERT_NE(updating, nullptr);
    EXPECT_EQ(entered, updating);
    EXPECT_FLOAT_EQ(enteredDuration, 6.0f / 30);
    ASSERT_NE(machine.currentState, nullptr);
    EXPECT_EQ(machine.currentState->stateName(), "B");
    EXPECT_EQ(Trace(), (std::vector<std::string>{"Init a", "Enter a", "Update a", "Exit a", "Init c",
                                                 "Enter c", "Update c", "Update c"}));
}

}  // namespace
