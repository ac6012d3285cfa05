// Hit-test actions: requests queue during the update and run in arrival order at the interaction
// manager's late update, after the physics step; the tasks, the shared lists and saveResult.
#include "physics/combat/hit_test_action.h"
#include "engine/exception.h"

#include <gtest/gtest.h>

#include "engine/object.h"
#include "physics/combat/collider_listener.h"
#include "physics/combat/support/combat_fixture.h"
#include "variables/variable_catalog.h"

namespace {

using namespace combattest;
using ActionPlayer::BaseActionData;

// Builds hit-test actions around a circle of radius 3, plays them on an attacker and records what
// their tasks see. A state machine update only puts a request in the interaction manager's queue,
// and the tick that follows steps the physics and then runs the queue. Tests call Update and Tick
// separately when they need to look or interfere in between, and otherwise use Frame. The target
// and the result list are static and shared by the actions, so the tasks can read them without
// being passed anything.
std::unique_ptr<HitTestActionData> CircleAction(const std::string& name, int start, int end,
                                                bool update = true) {
    auto data = std::make_unique<HitTestActionData>();
    data->actionData.actionName = name;
    data->actionData.start = start;
    data->actionData.end = end;
    data->update = update;
    QueryShapeData circle(GPQueryShapeType::Circle);
    circle.radius = Const(3.0f);
    circle.height = Const(4.0f);
    circle.Rebuild();
    data->hitTest->shapes = {circle};
    data->hitTest->blockByObstacle = Const(false);
    data->hitTest->hitInterval = Const(1);
    return data;
}

// Gives "-" when no target is set, which is the case in the list and any tasks, as they concern
// the whole result.
std::string TargetName() {
    const LogicUnit* target = HitTestAction::hitTarget.get();
    return target != nullptr ? target->node().name() : "-";
}

class HitTestActionTest : public CombatScene {
protected:
    std::vector<std::string> journal;
    // Makes a task that writes its label, the current target and the number of hits, such as "each
    // Near 1". The label is captured by copy because the task runs long after this call has
    // returned, and a missing result list counts as 0.
    std::shared_ptr<CallTask> Note(const std::string& what) {
        return std::make_shared<CallTask>([this, what](IVariableTable*) {
            const auto& hits = HitTestAction::hitResult;
            journal.push_back(what + " " + TargetName() + " " + std::to_string(hits ? hits->size() : 0));
        });
    }
};

// One step moves the runner from z 4.5 to 4.5 - 45 / 30 = 3.0. A count of 1 is therefore possible
// only if the test ran after the step. Both actions start in the same frame, so the journal also
// shows that the queue keeps their order.
TEST_F(HitTestActionTest, RequestsRunInArrivalOrderAfterThePhysicsStep) {
    Actor* attacker = MakeActor("Attacker", LogicUnitTeam::Team1, {0, 0, 0});
    Actor* runner = MakeActor("Runner", LogicUnitTeam::Team2, {0, 0, 4.5f});
    Tick();
    // Out of reach before the step, inside after it: 45 per second for one 1/30 s step.
    runner->GPBody->set_plainLinearVelocity({0.0f, -45.0f});
    std::vector<std::unique_ptr<BaseActionData>> actions;
    auto first = CircleAction("first", 0, 1, false);
    first->listTask = Note("first");
    auto second = CircleAction("second", 0, 1, false);
    second->listTask = Note("second");
    actions.push_back(std::move(first));
    actions.push_back(std::move(second));
    auto data = Machine(std::move(actions));
    ActionPlayer::Player* player = Play(*attacker, *data);
    // Updated without a tick, so the requests can be seen waiting in the queue.
    player->stateMachine()->Update(kTick);
    EXPECT_EQ(interaction->pendingHitTests(), 2u) << "queued, not run, in the update";
    EXPECT_TRUE(journal.empty());
    Tick();
    EXPECT_EQ(interaction->pendingHitTests(), 0u);
    EXPECT_EQ(journal, (std::vector<std::string>{"first - 1", "second - 1"}));
    EXPECT_EQ(HitTestAction::hitResult, nullptr) << "set only while the tasks run";
}

// With friends excluded, Near is the one hit. With friends included there are two, which gives
// four entries: the list task, two single tasks and the any task. The attacker stands in the
// middle of its own circle and is not counted in either case.
TEST_F(HitTestActionTest, TasksSeeTheTargetTheListAndAnyHit) {
    Actor* attacker = MakeActor("Attacker", LogicUnitTeam::Team1, {0, 0, 0});
    MakeActor("Near", LogicUnitTeam::Team2, {1, 0, 0});
    MakeActor("Friend", LogicUnitTeam::Team1, {-1, 0, 0});
    Tick();
    for (const bool friendly : {false, true}) {
        SCOPED_TRACE(friendly);
        journal.clear();
        std::vector<std::unique_ptr<BaseActionData>> actions;
        auto action = CircleAction("hit", 0, 1, false);
        action->hitFriendly = friendly;
        action->listTask = Note("list");
        action->task = Note("each");
        action->hitAnyTask = Note("any");
        actions.push_back(std::move(action));
        auto data = Machine(std::move(actions));
        ActionPlayer::Player* player = Play(*attacker, *data);
        Frame(*player);
        if (friendly) {
            // The size is asserted first because entries 0 and 3 are read by index. The order of
            // the two targets between them is left open.
            ASSERT_EQ(journal.size(), 4u);
            EXPECT_EQ(journal[0], "list - 2");
            EXPECT_EQ(journal[3], "any - 2");
        } else {
            EXPECT_EQ(journal, (std::vector<std::string>{"list - 1", "each Near 1", "any - 1"}));
        }
        EXPECT_EQ(HitTestAction::hitTarget, nullptr);
        // The attacker is used for both passes, so the first player is removed before the next one
        // is started on it.
        engine::Object::DestroyImmediate(player);
    }
}

// The action spans five frames, but with update off it asks for one test. The single entry also
// shows that the list task runs on an empty result while the any task does not.
TEST_F(HitTestActionTest, AnInstantTestQueuesOnceAndNoHitRunsNoAnyTask) {
    Actor* attacker = MakeActor("Attacker", LogicUnitTeam::Team1, {0, 0, 0});
    Tick();
    std::vector<std::unique_ptr<BaseActionData>> actions;
    auto action = CircleAction("hit", 0, 5, false);
    action->listTask = Note("list");
    action->hitAnyTask = Note("any");
    actions.push_back(std::move(action));
    auto data = Machine(std::move(actions));
    ActionPlayer::Player* player = Play(*attacker, *data);
    for (int i = 0; i < 5; ++i) Frame(*player);
    EXPECT_EQ(journal, (std::vector<std::string>{"list - 0"}));
}

TEST_F(HitTestActionTest, SaveResultWritesACopyOnlyWhenBound) {
    Actor* attacker = MakeActor("Attacker", LogicUnitTeam::Team1, {0, 0, 0});
    MakeActor("Near", LogicUnitTeam::Team2, {1, 0, 0});
    Tick();
    // The bound variable: the exported static list of the collider listener, empty at first.
    ColliderListener::hitResult = nullptr;
    std::vector<std::unique_ptr<BaseActionData>> actions;
    auto unbound = CircleAction("unbound", 0, 1, false);
    auto bound = CircleAction("bound", 0, 1, false);
    // The reference is made from a catalog name, the way authored data would bind it, and leads to
    // the collider listener's static list, which was set to null above.
    bound->saveResult = Class<variables::List<variables::object>>::Ref(
        VariableCatalog::Instance().Create("__ExportVarh8v7JFIInN0"));
    actions.push_back(std::move(unbound));
    actions.push_back(std::move(bound));
    auto data = Machine(std::move(actions));
    Frame(*Play(*attacker, *data));
    ASSERT_NE(ColliderListener::hitResult, nullptr) << "a new list is stored in the empty variable";
    ASSERT_EQ(ColliderListener::hitResult->size(), 1u);
    LogicUnit* saved = nullptr;
    // The list stores boxed objects, so the unit has to be taken out by type before its name can
    // be read.
    variables::Unbox(ColliderListener::hitResult->front(), saved);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->node().name(), "Near");
    EXPECT_TRUE(HitTest::hitResult->empty()) << "the shared list is cleared; the copy stays";
    // The list is static and outlives the fixture, so it is put back to null for the tests that
    // follow.
    ColliderListener::hitResult = nullptr;
}

// The owner is destroyed between the queueing and the late update that would run the request. The
// tick must then drop it with a warning and without calling the list task.
TEST_F(HitTestActionTest, ARequestWhoseOwnerIsGoneIsSkipped) {
    Actor* attacker = MakeActor("Attacker", LogicUnitTeam::Team1, {0, 0, 0});
    MakeActor("Near", LogicUnitTeam::Team2, {1, 0, 0});
    Tick();
    std::vector<std::unique_ptr<BaseActionData>> actions;
    auto action = CircleAction("hit", 0, 1, false);
    action->listTask = Note("list");
    actions.push_back(std::move(action));
    auto data = Machine(std::move(actions));
    ActionPlayer::Player* player = Play(*attacker, *data);
    player->stateMachine()->Update(kTick);
    // Asserted because an empty journal would mean nothing if no request had been queued.
    ASSERT_EQ(interaction->pendingHitTests(), 1u);
    engine::Object::DestroyImmediate(&attacker->node());
    Tick();
    EXPECT_TRUE(journal.empty());
    EXPECT_TRUE(log.Has(engine::LogType::Warning, "skipped"));
}

// The failing action is queued first, so its exception is thrown while the second request still
// waits. The exception ends up in the log, and "next - 0" shows that the queue went on, with no
// unit there to hit.
TEST_F(HitTestActionTest, AThrowingTaskDoesNotHoldBackTheNextRequest) {
    Actor* attacker = MakeActor("Attacker", LogicUnitTeam::Team1, {0, 0, 0});
    Tick();
    std::vector<std::unique_ptr<BaseActionData>> actions;
    auto failing = CircleAction("failing", 0, 1, false);
    failing->listTask = std::make_shared<CallTask>(
        [](IVariableTable*) { throw engine::InvalidOperationException("task failed"); });
    auto next = CircleAction("next", 0, 1, false);
    next->listTask = Note("next");
    actions.push_back(std::move(failing));
    actions.push_back(std::move(next));
    auto data = Machine(std::move(actions));
    Frame(*Play(*attacker, *data));
    EXPECT_EQ(journal, (std::vector<std::string>{"next - 0"}));
    EXPECT_TRUE(log.Has(engine::LogType::Exception, "task failed"));
}

// The outer test is called directly instead of through the queue, so the exception from the nested
// call reaches the test itself. The shared result must be null again afterwards although the outer
// call was left by an exception.
TEST_F(HitTestActionTest, ATaskCannotRunAHitTestInsideAnother) {
    Actor* attacker = MakeActor("Attacker", LogicUnitTeam::Team1, {0, 0, 0});
    Tick();
    std::vector<std::unique_ptr<BaseActionData>> actions;
    auto action = CircleAction("outer", 0, 1, false);
    actions.push_back(std::move(action));
    auto data = Machine(std::move(actions));
    ActionPlayer::Player* player = Play(*attacker, *data);
    auto* hitAction = dynamic_cast<HitTestAction*>(player->stateMachine()->GetAction(0, 0));
    ASSERT_NE(hitAction, nullptr);
    // The task is set on the running action and not on its data, because it needs the pointer to
    // that action.
    hitAction->m_listTask =
        std::make_shared<CallTask>([hitAction](IVariableTable*) { hitAction->DoHitTest(); });
    EXPECT_THROW(hitAction->DoHitTest(), engine::InvalidOperationException);
    EXPECT_EQ(HitTestAction::hitResult, nullptr);
}

// Default data has no update and counts as instant, and turning update on changes that. The
// created action points back to the data it was made from, so the data has to live at least as
// long.
TEST(HitTestActionData, CaptionAndInstanceShape) {
    HitTestActionData data;
    EXPECT_EQ(data.displayInfo(), "Hit Test >> ");
    EXPECT_TRUE(data.isInstant());
    data.update = true;
    EXPECT_FALSE(data.isInstant());
    auto instance = data.CreateInstance();
    auto* action = dynamic_cast<HitTestAction*>(instance.get());
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->data, &data);
}

}  // namespace
