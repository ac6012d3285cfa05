// Listen-collider actions: target enter and exit run the task's Enter and Exit, the update runs Do
// per contact on the frames of its interval, and leaving the action exits every remaining contact.
#include "physics/combat/listen_collider_action.h"

#include <gtest/gtest.h>

#include "core/logic_time.h"
#include "physics/combat/support/combat_fixture.h"
#include "physics/gp_filter_data.h"

namespace {

using namespace combattest;
using ActionPlayer::BaseActionData;

// Hands the listener a collider known in advance, ignoring the variable table, so no table has to
// be set up. The pointer is not owned and must stay valid while the action uses it.
class FixedCollider final : public Variable<GPCollider*> {
public:
    explicit FixedCollider(GPCollider* c) : m_collider(c) {}
    GPCollider* GetValue(IVariableTable*) const override { return m_collider; }
    std::string variableName() const override { return "fixedCollider"; }
    std::type_index variableTableType() const override { return typeid(IVariableTable); }

private:
    GPCollider* m_collider;
};

class ListenColliderActionTest : public CombatScene {
protected:
    void SetUp() override {
        CombatScene::SetUp();
        owner = MakeActor("Owner", LogicUnitTeam::Team1, {0, 0, 0});
        a = MakeActor("A", LogicUnitTeam::Team2, {1, 0, 0});
        b = MakeActor("B", LogicUnitTeam::Team2, {-1, 0, 0});
        Tick();
    }
    // The tests report sensor contacts on this collider by hand instead of waiting for the physics
    // step, which fixes their order. Both helpers need a body with at least one collider.
    GPCollider* Mine() const { return owner->GPBody->gpColliders.front(); }
    static GPCollider* Of(LogicUnit* unit) { return unit->GPBody->gpColliders.front(); }

    // Plays a 30 frame state whose single action listens from frame 0 to end. Every call writes to
    // the same journal, so a test that runs several players clears it in between.
    ActionPlayer::Player* Run(std::int32_t interval, int end) {
        std::vector<std::unique_ptr<BaseActionData>> actions;
        auto action = std::make_unique<ListenColliderActionData>();
        action->actionData.actionName = "listen";
        action->actionData.start = 0;
        action->actionData.end = end;
        action->update = true;
        action->updateInterval = Const(interval);
        // Without blocking rays a reported contact counts whatever stands between owner and
        // target.
        action->listenerCollider->blockByObstacle = Const(false);
        action->listenerCollider->colliders = {
            Class<GPCollider*>::Ref(std::make_shared<FixedCollider>(Mine()))};
        action->task = std::make_shared<JournalTask>(&journal);
        actions.push_back(std::move(action));
        data = Machine(std::move(actions), 30);
        return Play(*owner, *data);
    }

    Actor* owner = nullptr;
    Actor* a = nullptr;
    Actor* b = nullptr;
    ActionPlayer::StateMachineData* data = nullptr;
    std::vector<std::string> journal;
};

TEST_F(ListenColliderActionTest, EnterAndExitRunTheTaskWithTheTargetAndLeavingExitsTheRest) {
    ActionPlayer::Player* player = Run(0, 10);
    Mine()->InformSensorEnter(Of(a));
    Mine()->InformSensorEnter(Of(b));
    Mine()->InformSensorExit(Of(a));
    Mine()->InformSensorEnter(Of(a));
    EXPECT_EQ(journal, (std::vector<std::string>{"Enter A", "Enter B", "Exit A", "Enter A"}));
    journal.clear();
    // Twelve updates pass the action's end at frame 10 but stay within the 30 frame state, so it
    // does not loop and start the action again.
    for (int i = 0; i < 12; ++i) player->stateMachine()->Update(kTick);  // past the action's end
    std::vector<std::string> exits;
    // The updates before the end also write Do lines, so only the Exit lines are picked out.
    for (const std::string& line : journal)
        if (line.rfind("Exit", 0) == 0) exits.push_back(line);
    EXPECT_EQ(exits.size(), 2u) << "one Exit per contact left when the action ends";
    EXPECT_TRUE(Mine()->onSensorEnter.empty()) << "the listener left the collider";
}

// The interval is matched against the absolute logic frame, not the time since the contact. Any
// nine frames in a row hold exactly three multiples of 3, so the count is 3 whatever the starting
// frame. Intervals of 1 or less run the Do on every update.
TEST_F(ListenColliderActionTest, UpdateIntervalPicksTheLogicFramesOfTheDo) {
    struct Case {
        const char* label;
        std::int32_t interval;
        bool everyFrame;
    };
    const Case cases[] = {{"interval 3", 3, false},
                          {"interval 0: every update", 0, true},
                          {"interval -2: every update", -2, true},
                          {"interval 1", 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        journal.clear();
        ActionPlayer::Player* player = Run(c.interval, 30);
        Mine()->InformSensorEnter(Of(a));
        std::vector<std::int32_t> doFrames;
        for (int i = 0; i < 9; ++i) {
            // A journal that grows during Update marks a frame with a Do. The frame number is read
            // before Tick moves it on.
            const std::size_t before = journal.size();
            player->stateMachine()->Update(kTick);
            if (journal.size() > before) doFrames.push_back(LogicTime::logicFrame());
            Tick();
        }
        if (!c.everyFrame) {
            for (std::int32_t frame : doFrames) EXPECT_EQ(frame % 3, 0) << frame;
        }
        EXPECT_EQ(doFrames.size(), c.everyFrame ? 9u : 3u);
        // The next case listens on the same collider and writes to the same journal, so this
        // player has to go first.
        engine::Object::DestroyImmediate(player);
    }
}

// The contact is reported like any other, but no unit stands behind the collider, so the task runs
// with a null currentTarget, which the journal writes as "-".
TEST_F(ListenColliderActionTest, AnObstacleIsAContactWithoutATarget) {
    Obstacle* rock = MakeObstacle("Rock", ObstacleType::Wall, GPFilterData::WALL, {2, 0, 0}, {0.5f, 0.5f});
    Tick();
    Run(1, 10);
    Mine()->InformSensorEnter(rock->gpCollider.get());
    EXPECT_EQ(journal, (std::vector<std::string>{"Enter -"}));
}

TEST_F(ListenColliderActionTest, ATaskThatStopsTheMachineFromAnEnterIsSafe) {
    ActionPlayer::Player* player = Run(1, 10);
    auto* action = dynamic_cast<ListenColliderAction*>(player->stateMachine()->GetAction(0, 0));
    ASSERT_NE(action, nullptr);
    auto journalTask = std::dynamic_pointer_cast<JournalTask>(action->m_durationalTask);
    ASSERT_NE(journalTask, nullptr);
    // ClearState runs inside the Enter call and leaves the action, so Exit A follows at once. That
    // Exit comes through this callback too, and the check for Enter keeps it from clearing again.
    // The later contact with B finds no listener and leaves no line.
    journalTask->onCall = [player](const std::string& call) {
        if (call == "Enter") player->stateMachine()->ClearState();
    };
    Mine()->InformSensorEnter(Of(a));
    Mine()->InformSensorEnter(Of(b));
    EXPECT_EQ(journal, (std::vector<std::string>{"Enter A", "Exit A"}));
    EXPECT_TRUE(Mine()->onSensorEnter.empty());
}

}  // namespace
