/*
 * Runs the animator parameter tasks directly against a live runtime, without placing them in a
 * state. A task resolves its parameter name, reads its value source and writes into the runtime;
 * the tests read that stored target back at once, or step a frame to see what is sent to the
 * engine. Set tasks need one Do, while keep tasks write their value in Do and their reset value in
 * Exit. The last test checks the type registry and needs no runtime.
 */
#include "presentation/animator_parameter_tasks.h"

#include "presentation/animation_actions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/animator.h"
#include "engine/type_registry.h"
#include "presentation/support/presentation_fixture.h"

namespace {

using namespace prestest;

// Parameter names are value sources, so even a fixed text has to be wrapped in a constant.
ValuePtr<std::string> Name(const char* name) {
    return std::make_shared<Class<std::string>::Const>(std::string(name));
}

class AnimatorParameterTasksTest : public PresentationTest {
protected:
    void SetUp() override {
        PresentationTest::SetUp();
        // A looping state keeps the runtime stepping, so written parameters reach the animator.
        StateData& idle = AddState({"Idle"});
        auto loop = std::make_unique<AnimatorLoopActionData>();
        loop->animeState = "Idle";
        // The loop must never end: once nothing plays, the runtime stops stepping and the sent
        // calls would be missing.
        loop->endless = true;
        AddAction(idle, std::move(loop));
        Build();
        // The first frame enters the loop and brings its own start calls, which are dropped here
        // so that each test begins with an empty record.
        Frame();
        TakeCalls();
    }
    // Reads the value last asked for, not the smoothed one, so a write shows here before any frame
    // has run.
    Numeric Target(const char* name) const { return runtime->GetValue(std::string_view(name)); }
};

TEST_F(AnimatorParameterTasksTest, SetTasksWriteTheirKindWithTheirSmoothing) {
    AnimatorSetBool setBool;
    setBool.parameterName = Name("Grounded");
    setBool.value = MakeConstSource(true);
    setBool.Do(table);
    EXPECT_EQ(Target("Grounded"), Numeric(true));

    AnimatorSetInt setInt;
    setInt.parameterName = Name("Combo");
    setInt.value = MakeConstSource<std::int32_t>(3);
    setInt.Do(table);
    EXPECT_EQ(Target("Combo"), Numeric(3));

    AnimatorSetFloat setFloat;
    setFloat.parameterName = Name("MovingSpeed");
    setFloat.value = MakeConstSource(2.5f);
    setFloat.Do(table);
    EXPECT_EQ(Target("MovingSpeed"), Numeric(2.5f));
    // Smoothed over the default 0.1 s: one frame of 1/32 s moves it part of the way only.
    TakeCalls();
    Frame();
    bool sent = false;
    for (const std::string& call : TakeCalls()) {
        if (call.rfind("Float MovingSpeed=", 0) != 0) continue;
        sent = true;
        // One frame is 0.03125 / 0.1 = 0.3125 of the smoothing time, so the first value sent is
        // about 0.78 of the wanted 2.5.
        EXPECT_NE(call, "Float MovingSpeed=2.5") << "a smoothed value jumped";
    }
    EXPECT_TRUE(sent);
}

TEST_F(AnimatorParameterTasksTest, TriggerFiresOnlyWhenItsConditionHolds) {
    AnimatorSetTrigger trigger;
    trigger.parameterName = Name("Hit");
    // No condition is set yet, which counts as false.
    trigger.Do(table);
    EXPECT_EQ(trigger.m_parameterId, -1) << "a false condition hashes nothing";
    TakeCalls();
    Frame();
    for (const std::string& call : TakeCalls()) EXPECT_NE(call, "Trigger Hit");

    trigger.condition = MakeConstSource(true);
    trigger.Do(table);
    Frame();
    bool fired = false;
    // The trigger is one call among the frame's others, so the whole list is searched.
    for (const std::string& call : TakeCalls()) fired |= call == "Trigger Hit";
    EXPECT_TRUE(fired);
}

TEST_F(AnimatorParameterTasksTest, KeepTasksHoldTheirValueAndWriteTheResetAsAFloat) {
    struct Case {
        const char* what;
        std::shared_ptr<IDurationalTask> task;
        const char* parameter;
        // The held value has the parameter's own kind, while the reset value is a float even for a
        // bool or an int.
        Numeric held;
        Numeric reset;
    };
    // This task gets no value of its own, so it holds false; with a reset of 1 the two writes can
    // be told apart.
    auto keepBool = std::make_shared<AnimatorKeepBool>();
    keepBool->parameterName = Name("Grounded");
    keepBool->resetValue = MakeConstSource(1.0f);
    auto keepInt = std::make_shared<AnimatorKeepInt>();
    keepInt->parameterName = Name("Combo");
    keepInt->value = MakeConstSource<std::int32_t>(2);
    keepInt->resetValue = MakeConstSource(0.0f);
    auto keepFloat = std::make_shared<AnimatorKeepFloat>();
    keepFloat->parameterName = Name("RunSpeed");
    keepFloat->value = MakeConstSource(1.5f);
    keepFloat->resetValue = MakeConstSource(0.25f);
    const Case cases[] = {
        {"bool false held, reset 1 written as a float", keepBool, "Grounded", Numeric(false), Numeric(1.0f)},
        {"int", keepInt, "Combo", Numeric(2), Numeric(0.0f)},
        {"float", keepFloat, "RunSpeed", Numeric(1.5f), Numeric(0.25f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(c.task->needUpdate());
        const Numeric before = Target(c.parameter);
        // The steps follow the order of a real run. Do has to come before Exit, since a keep task
        // that never ran writes no reset.
        c.task->Enter(table);
        EXPECT_EQ(Target(c.parameter), before) << "Enter writes nothing";
        c.task->Do(table, 0.5f);
        EXPECT_EQ(Target(c.parameter), c.held);
        c.task->Exit(table);
        EXPECT_EQ(Target(c.parameter), c.reset);
    }
}

TEST_F(AnimatorParameterTasksTest, TheFirstNameFixesTheParameterForEveryUser) {
    AnimatorSetInt shared;
    shared.parameterName = Name("Combo");
    shared.value = MakeConstSource<std::int32_t>(4);
    shared.Do(table);
    // The first Do stores the hash in the task, and later runs use it without looking at the name
    // again.
    EXPECT_EQ(shared.m_parameterId, engine::Animator::StringToHash("Combo"));
    shared.parameterName = Name("RunSpeed");
    shared.value = MakeConstSource<std::int32_t>(7);
    shared.Do(table);
    // The second value lands in Combo although the name now says RunSpeed. A task used in several
    // places therefore cannot be pointed at another parameter by changing its name.
    EXPECT_EQ(Target("Combo"), Numeric(7));
}

TEST_F(AnimatorParameterTasksTest, AKeepTaskThatNeverRanResetsNothing) {
    AnimatorKeepFloat keep;
    keep.parameterName = Name("RunSpeed");
    keep.resetValue = MakeConstSource(9.0f);
    const Numeric before = Target("RunSpeed");
    // Exit comes without a Do before it, so the reset of 9 must not appear.
    keep.Exit(table);
    EXPECT_EQ(Target("RunSpeed"), before);
}

TEST_F(AnimatorParameterTasksTest, WithoutARuntimeTheTasksDoNothing) {
    // Only the table's link is cut; the fixture's own runtime pointer stays valid and is used
    // below to show that nothing was written.
    table->runtime = nullptr;
    AnimatorSetFloat set;
    set.parameterName = Name("MovingSpeed");
    set.value = MakeConstSource(3.0f);
    set.Do(table);
    AnimatorKeepBool keep;
    keep.parameterName = Name("Grounded");
    keep.Do(table, 0.0f);
    keep.Exit(table);
    EXPECT_NE(runtime->GetValue(std::string_view("MovingSpeed")), Numeric(3.0f));
}

TEST(AnimatorParameterTasks, AreRegisteredWithTheirMenuPaths) {
    // Registration is an explicit call and has to come before the lookups.
    RegisterAnimatorParameterTasks();
    const std::pair<const char*, const char*> names[] = {
        {"ActionPlayer.AnimatorSetBool", "Animator/Set/Bool"},
        {"ActionPlayer.AnimatorSetInt", "Animator/Set/Int"},
        {"ActionPlayer.AnimatorSetFloat", "Animator/Set/Float"},
        {"ActionPlayer.AnimatorSetTrigger", "Animator/Set/Trigger"},
        {"ActionPlayer.AnimatorKeepBool", "Animator/Keep/Bool"},
        {"ActionPlayer.AnimatorKeepInt", "Animator/Keep/Int"},
        {"ActionPlayer.AnimatorKeepFloat", "Animator/Keep/Float"},
    };
    for (const auto& [name, menu] : names) {
        SCOPED_TRACE(name);
        const engine::TypeInfo* info = engine::TypeRegistry::Find(name);
        // The pointer is read on the next line, so a missing type has to end the test here.
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->menuPath, menu);
    }
}

}  // namespace
