// The lockstep contract of the tasks: a unit whose machine modifies its speed, drives its body's
// velocity by a local direction, turns it and moves it gives the same bits in every build.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "actionplayer/player.h"
#include "actionplayer/state_data.h"
#include "actionplayer/state_machine_data.h"
#include "actionplayer/tasks/modify_task.h"
#include "actionplayer/tasks/physics_tasks.h"
#include "actionplayer/tasks/support/task_fixture.h"
#include "actionplayer/tasks/task_actions.h"
#include "core/logic_manager.h"
#include "core/logic_transform.h"
#include "engine/node.h"
#include "engine/player_loop.h"
#include "variables/variable_catalog.h"

namespace {

using namespace tasktest;

// One object plays every role the tasks look for: the table they run on, the owner of the
// modifiers and the holder of the body. The body stays null until the test adds one, which must
// happen before the first update.
class GoldenUnit : public engine::Component, public IVariableTable, public IGPBodyHolder {
public:
    std::string name() const override { return "golden"; }
    NumericModTable* modTable() override { return &mods; }
    GPBody* gpbody() override { return body; }
    GPBody* body = nullptr;
    float speed = 3.5f;
    NumericModTable mods{this};
};

// Both the modifiers and the movement reach the unit's speed through this variable, so a change
// made by one is seen by the other.
class SpeedVariable final : public Variable<float> {
public:
    float GetValue(IVariableTable* t) const override { return variables::As<GoldenUnit>(t)->speed; }
    void SetValue(IVariableTable* t, float v) override { variables::As<GoldenUnit>(t)->speed = v; }
    std::string variableName() const override { return "speed"; }
    std::type_index variableTableType() const override { return typeid(GoldenUnit); }
};

// Works on the bit pattern, so even a difference in the last bit, or between 0 and -0, changes the
// result. memcpy is the legal way to read those bits, and shifting takes the lowest byte first
// whatever the machine's byte order.
std::uint64_t Mix(std::uint64_t hash, float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 4; ++i) {
        hash ^= (bits >> (8 * i)) & 0xFFu;
        hash *= 1099511628211ull;  // FNV-1a
    }
    return hash;
}

template <class Data, class Task>
std::unique_ptr<Data> Action(int start, int end, std::shared_ptr<Task> task, bool update = false) {
    auto data = std::make_unique<Data>();
    data->actionData.start = start;
    data->actionData.end = end;
    data->task = std::move(task);
    // Only the instant action has an update flag. The discarded branch is not compiled for the
    // durational one, where the argument has no effect.
    if constexpr (std::is_same_v<Data, InstantTaskActionData>) data->update = update;
    return data;
}

TEST(TasksGolden, ModifiedSpeedDrivesTurnsAndMovesABody) {
    engine::PlayerLoop::Reset();
    LogicManager::Init();
    LogicManager::instance()->logicTimeStep = 1.0f / 30.0f;
    LogicManager::InitLogic(7);
    engine::Node* node = engine::Node::Create("golden");
    node->AddComponent<LogicTransform>();
    auto* unit = node->AddComponent<GoldenUnit>();
    unit->body = node->AddComponent<GPBody>();

    // The add, the scale and the move below all use this reference, which is what lets the
    // modifiers change how fast the body goes.
    auto speedRef = std::make_shared<Struct<float>::Ref>(std::make_shared<SpeedVariable>());
    auto modify = std::make_shared<ModifyTask>();
    modify->targetTable =
        Class<IVariableTable*>::Ref(VariableCatalog::Instance().Create("GetSelfScriptVariable"));
    // The order in which the two combine matters: (3.5 + 1.25) x 0.8 is 3.8, while 3.5 x 0.8 +
    // 1.25 is 4.05. The hash therefore also pins how the modifier table applies them.
    auto add = std::make_shared<ModifyAddFloat>();
    add->targetVariable = *speedRef;
    add->modifyValue = Constant(1.25f);
    auto scale = std::make_shared<ModifyScaleFloat>();
    scale->targetVariable = *speedRef;
    scale->modifyValue = Constant(0.8f);
    modify->modifyItems = {add, scale};

    auto move = std::make_shared<GPMoveBySpeedTask>();
    move->direction = Constant(engine::Vector3{0.3f, 0.1f, 1.0f});
    move->speed = speedRef;
    move->acceleration = Constant(7.0f);
    // A local direction ties the velocity to the body's rotation, so a tiny error in turning
    // spreads into the velocity as well.
    move->localDirection = true;
    auto turnSpeed = std::make_shared<GPTurnToSpeedTask>();
    turnSpeed->target = Constant(137.0f);
    turnSpeed->speed = Constant(45.0f);
    auto turn = std::make_shared<GPTurnToDurationalTask>();
    turn->target = Constant(-95.0f);
    auto moveTo = std::make_shared<GPMoveToTask>();
    moveTo->targetPosition = Constant(engine::Vector3{5.0f, 1.0f, -3.0f});
    moveTo->curve = Constant(engine::AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f));

    auto data = std::make_unique<StateMachineData>();
    // Each state lasts 24 frames at 30 per second, or 0.8 seconds. The modifiers cover the first
    // 12 frames only, so every pass includes both modified and plain speed. The same task objects
    // serve both states and must start cleanly each time.
    for (const char* name : {"Run", "Turn"}) {
        auto state = std::make_unique<StateData>();
        state->stateName = name;
        state->frameCount = 24;
        state->frameRate = 30;
        state->nextType = NextType::ToState;
        state->AddAction(Action<DurationalTaskActionData>(0, 12, modify));
        state->AddAction(Action<InstantTaskActionData>(0, 24, move, true));
        if (std::string(name) == "Run") {
            state->AddAction(Action<InstantTaskActionData>(2, 22, turnSpeed, true));
            state->AddAction(Action<DurationalTaskActionData>(0, 24, moveTo));
        } else {
            state->AddAction(Action<DurationalTaskActionData>(3, 19, turn));
        }
        data->AddState(std::move(state));
    }
    // The links close a loop from Run to Turn and back. They are set before ValidateData, so it
    // sees the finished machine.
    data->stateDatas[0]->nextStateData = data->stateDatas[1];
    data->stateDatas[1]->nextStateData = data->stateDatas[0];
    data->ValidateData();

    // Declared after the data it points to, so it is destroyed first.
    Player player;
    player.data = data.get();
    player.userData = unit;
    // In manual mode the loop below makes the updates itself, with a fixed step.
    player.updateMode = PlayMode::Manual;
    player.ResetPlayer();
    std::uint64_t hash = 14695981039346656037ull;
    // Three hundred steps at 30 per second make ten seconds, around twelve passes through the
    // states, so small errors get time to build up.
    for (int step = 0; step < 300; ++step) {
        player.stateMachine()->Update(1.0f / 30.0f);
        const engine::Vector3 velocity = unit->body->linearVelocity();
        const engine::Vector3 position = unit->body->position();
        // The order of these values is part of the hash; reordering or adding one changes the
        // result without any change in behaviour.
        for (float value : {velocity.x, velocity.y, velocity.z, position.x, position.y, position.z,
                            unit->body->rotation(), unit->speed})
            hash = Mix(hash, value);
    }
    // The number holds only for exactly these authored values, frames and steps. A mismatch says
    // that some bit changed, not which task or step caused it.
    EXPECT_EQ(hash, 4816020335955104402ull) << "golden hash";
    engine::PlayerLoop::Reset();
}

}  // namespace
