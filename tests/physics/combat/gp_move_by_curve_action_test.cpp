// Move-by-curve actions: each update sets the velocity that covers the curve's increment in one
// logic step, turned to the body's heading; the exit applies the last increment, so the increments
// add up to the curve's total.
#include "physics/combat/gp_move_by_curve_action.h"

#include <gtest/gtest.h>

#include "actionplayer/state_machine.h"
#include "physics/combat/support/combat_fixture.h"

namespace {

using namespace combattest;
using ActionPlayer::BaseActionData;

// Runs a single move action on a building and measures what the body does, by velocity and by
// position. Start builds the action data with three linear curves, plays it and keeps a pointer to
// the running action. RunThrough then alternates a state machine update, which sets the velocity,
// with a tick, which lets the physics step apply it. Tests that need just the velocity call the
// update without a tick.
class MoveByCurveTest : public CombatScene {
protected:
    // A 10-frame move on a building at the origin turned to `heading`. Not an actor: an
    // actor steps its own state machine in its update and resets its body's friction at birth.
    ActionPlayer::Player* Start(engine::Vector3 scale, float heading = 0.0f, bool constantCurves = false) {
        mover = MakeUnit<Building>("Mover", LogicUnitTeam::Team1, {0, 0, 0});
        Tick();
        mover->GPBody->set_rotation(heading);
        std::vector<std::unique_ptr<BaseActionData>> actions;
        auto move = std::make_unique<GPMoveByCurveActionData>();
        move->actionData.actionName = "move";
        move->actionData.start = 0;
        move->actionData.end = 10;
        move->curveScale = Const(scale);
        // Curve time runs from 0 to 1 over the whole action, not in seconds. A rise of 5 over 10
        // frames is 0.5 per frame, which is 15 per second with a step of 1/30 s.
        move->xCurve = engine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 5.0f);
        move->yCurve = engine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 2.0f);
        move->zCurve = engine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 5.0f);
        // The curve of a default-made action has no slope, so every increment it gives is zero.
        // All three axes take a copy of it.
        if (constantCurves) move->xCurve = move->yCurve = move->zCurve = GPMoveByCurveActionData().zCurve;
        settings = move.get();
        actions.push_back(std::move(move));
        data = Machine(std::move(actions));
        ActionPlayer::Player* player = Play(*mover, *data);
        // The cast gives null when the first action is of another type. RunThrough copes with a
        // null action, and the first test asserts that it is set.
        action = dynamic_cast<GPMoveByCurveAction*>(player->stateMachine()->GetAction(0, 0));
        return player;
    }
    // Updates (each followed by its tick) until the action has exited; the velocities it set.
    std::vector<engine::Vector3> RunThrough(ActionPlayer::Player& player) {
        std::vector<engine::Vector3> velocities;
        // The limit of 14 exceeds the 10 frames of the action, so a run that works leaves by the
        // break, and an action that does not end cannot hang the test.
        for (int i = 0; i < 14; ++i) {
            // Read before the update because the exit step still sets a velocity although running
            // is already false after it. Looking only at the later state would lose that last
            // increment from the sum.
            const bool wasRunning = action != nullptr && action->running;
            player.stateMachine()->Update(kTick);
            if (wasRunning || (action != nullptr && action->running))
                velocities.push_back(mover->GPBody->linearVelocity());
            Tick();
            // The loop ends after the tick, not before it, so the body has also moved by the last
            // increment when its position is checked.
            if (wasRunning && !action->running) break;
        }
        return velocities;
    }

    LogicUnit* mover = nullptr;
    GPMoveByCurveActionData* settings = nullptr;
    GPMoveByCurveAction* action = nullptr;
    ActionPlayer::StateMachineData* data = nullptr;
};

// Each velocity is an increment divided by the step, so multiplying by kTick gives the increment
// back and the sum should be 5. The same total is checked on the action's last curve value, on the
// summed velocities and on the body's position, which would differ if the exit step were lost.
TEST_F(MoveByCurveTest, IncrementsAddUpToTheCurveTotalIncludingTheExitStep) {
    ActionPlayer::Player* player = Start({0, 0, 1});
    ASSERT_NE(action, nullptr);
    const std::vector<engine::Vector3> velocities = RunThrough(*player);
    float covered = 0.0f;
    for (const engine::Vector3& v : velocities) covered += v.z * kTick;
    EXPECT_EQ(action->lastCurveValue.z, 5.0f) << "the last increment reaches the curve's end exactly";
    EXPECT_NEAR(covered, 5.0f, 1e-4f);
    EXPECT_NEAR(mover->GPBody->position().z, 5.0f, 1e-4f) << "the steps covered it";
    EXPECT_NEAR(mover->GPBody->position().x, 0.0f, 1e-5f);
}

// The direction column is a plane vector whose second part stands for world z. In the third row a
// local x move at heading 90 gives (0, -1), so the expected velocity is 0 along x and -15 along z.
TEST_F(MoveByCurveTest, TheIncrementTurnsWithTheHeading) {
    struct Case {
        const char* label;
        engine::Vector3 scale;
        float heading;
        engine::Vector2 direction;  // expected plane direction of the velocity
    };
    const Case cases[] = {
        {"forward at heading 0 moves along +z", {0, 0, 1}, 0.0f, {0, 1}},
        {"forward at heading 90 moves along +x", {0, 0, 1}, 90.0f, {1, 0}},
        {"sideways at heading 90: the turned x has a z part", {1, 0, 0}, 90.0f, {0, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ActionPlayer::Player* player = Start(c.scale, c.heading);
        // Two updates follow each other without a tick. The body is not stepped between them, and
        // the velocity is read as the second one left it.
        player->stateMachine()->Update(kTick);
        player->stateMachine()->Update(kTick);
        const engine::Vector3 v = mover->GPBody->linearVelocity();
        const float speed = 5.0f / (10.0f * kTick);  // the linear curve's rate
        EXPECT_NEAR(v.x, c.direction.x * speed, 1e-2f);
        EXPECT_NEAR(v.z, c.direction.y * speed, 1e-2f);
        // The mover is removed so that the next case starts with a new building alone at the
        // origin.
        engine::Object::DestroyImmediate(&mover->node());
    }
}

// The plane velocity is set after Start and before the run, and is compared exactly, since the
// action must not write it at all when the x and z scales are zero. The height of 2 is the end
// value of the y curve, reached although gravity acts during the steps.
TEST_F(MoveByCurveTest, TheVerticalCurveIsFollowedAgainstGravityAndLeavesThePlaneAlone) {
    ActionPlayer::Player* player = Start({0, 1, 0});
    mover->GPBody->set_plainLinearVelocity({1.5f, -0.5f});
    RunThrough(*player);
    EXPECT_NEAR(mover->GPBody->height(), 2.0f, 1e-3f);
    const engine::Vector2 plane = mover->GPBody->plainLinearVelocity();
    EXPECT_EQ(plane.x, 1.5f) << "a y-only scale keeps the plane velocity";
    EXPECT_EQ(plane.y, -0.5f);
}

TEST_F(MoveByCurveTest, ConstantCurvesStopThePlaneMotionOnEveryUpdate) {
    ActionPlayer::Player* player = Start({1, 0, 1}, 0.0f, true);
    for (int i = 0; i < 3; ++i) {
        // The velocity is pushed back to (3, 3) before every update. Otherwise a zero left by the
        // first pass would make the later passes succeed by themselves.
        mover->GPBody->set_plainLinearVelocity({3.0f, 3.0f});
        player->stateMachine()->Update(kTick);
        EXPECT_EQ(mover->GPBody->plainLinearVelocity().x, 0.0f);
        EXPECT_EQ(mover->GPBody->plainLinearVelocity().y, 0.0f);
    }
    // The caption is read from default-made data, so it also fixes the default scale at (0, 0, 1),
    // written with one decimal.
    EXPECT_EQ(GPMoveByCurveActionData().displayInfo(), "GPMove Curve *(0.0, 0.0, 1.0)");
}

}  // namespace
