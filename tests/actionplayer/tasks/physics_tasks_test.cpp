// Physics tasks on a body before its native body exists (they read and write its logic pose and
// velocity), with the logic step of a running logic manager.
#include "actionplayer/tasks/physics_tasks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "actionplayer/tasks/support/task_fixture.h"
#include "core/logic_manager.h"
#include "core/logic_transform.h"
#include "engine/exception.h"
#include "engine/node.h"
#include "engine/player_loop.h"
#include "math/angles.h"
#include "math/game_math.h"

namespace {

using namespace tasktest;

/// A unit-like table that holds a body and a collider.
class BodyTable : public engine::Component, public IVariableTable, public IGPBodyHolder {
public:
    // The table lives on the same node as the body, and the tasks reach the body through the
    // holder interface.
    std::string name() const override { return "unit"; }
    // This table takes no numeric modifications, so it has no modification table to offer.
    NumericModTable* modTable() override { return nullptr; }
    GPBody* gpbody() override { return body; }
    // Can be set to null by a test to stand for a holder whose body is missing.
    GPBody* body = nullptr;
    GPCollider* collider = nullptr;
};

class ColliderVariable final : public Variable<GPCollider*> {
public:
    GPCollider* GetValue(IVariableTable* t) const override { return variables::As<BodyTable>(t)->collider; }
    std::string variableName() const override { return "collider"; }
    std::type_index variableTableType() const override { return typeid(BodyTable); }
};

class PhysicsTasksTest : public ::testing::Test {
protected:
    // The step is set between Init, which creates the instance, and InitLogic. No test here ticks
    // the manager: it serves only to supply the step of 0.1 s that speeds and accelerations are
    // multiplied by.
    void SetUp() override {
        engine::PlayerLoop::Reset();
        LogicManager::Init();
        LogicManager::instance()->logicTimeStep = 0.1f;
        LogicManager::InitLogic(1);
        engine::Node* node = engine::Node::Create("unit");
        node->AddComponent<LogicTransform>();
        body = node->AddComponent<GPBody>();
        table = node->AddComponent<BodyTable>();
        table->body = body;
        table->collider = node->AddComponent<GPCollider>();
    }
    void TearDown() override { engine::PlayerLoop::Reset(); }

    GPBody* body = nullptr;
    BodyTable* table = nullptr;
};

TEST_F(PhysicsTasksTest, MoveBySpeedTurnsALocalDirectionByTheHeadingWithGameTrigonometry) {
    // With a heading of 90 degrees the local forward (0, 0, 1) points along world x. A speed of 5
    // thus gives a plain velocity of about (5, 0), where the second component of the 2D vector is
    // world z.
    body->set_rotation(90.0f);
    GPMoveBySpeedTask task;
    task.direction = Constant(engine::Vector3{0.0f, 0.0f, 1.0f});
    task.speed = Constant(5.0f);
    task.localDirection = true;
    // The target (x, z): x' = x cos + z sin, z' = z cos - x sin, through GameMath.
    const float r = 90.0f * GameAngles::kDeg2Rad;
    // Computed with the game's own sine and cosine and not the standard ones, since the results
    // must agree to the bit for the comparison of the first step.
    const engine::Vector2 target{5.0f * GameMath::Sin(r), 5.0f * GameMath::Cos(r)};
    EXPECT_EQ(target.x, 5.0f);
    EXPECT_NEAR(target.y, 0.0f, 1e-6f);
    // Acceleration 10 at a 0.1 s step: at most 1 per call.
    task.Do(table);
    EXPECT_EQ(body->plainLinearVelocity(), engine::Vector2::MoveTowards({0, 0}, target, 1.0f));
    EXPECT_NEAR(body->plainLinearVelocity().magnitude(), 1.0f, 1e-6f);
    // Seven calls in all at 1 each could reach 7, but the velocity stops at the target of 5 and
    // does not overshoot.
    for (int i = 0; i < 6; ++i) task.Do(table);
    EXPECT_TRUE(body->plainLinearVelocity().Equals(target));
}

TEST_F(PhysicsTasksTest, MoveBySpeedWithoutAccelerationOrInThreeDimensions) {
    GPMoveBySpeedTask task;
    task.direction = Constant(engine::Vector3{1.0f, 2.0f, 0.0f});
    task.speed = Constant(3.0f);
    // Zero acceleration does not mean that the velocity stays as it is: the target velocity is set
    // at once, without steps.
    task.acceleration = Constant(0.0f);
    task.Do(table);
    // The plain move drops the vertical part of the direction and does not normalize what is left:
    // 1 * 3 = 3 along x.
    EXPECT_TRUE(body->plainLinearVelocity().Equals({3.0f, 0.0f}));
    task.plainMove = Constant(false);
    task.Do(table);
    // Each part of the direction is multiplied by the speed as given, so (1, 2, 0) * 3 = (3, 6, 0)
    // and the length of the direction counts.
    EXPECT_TRUE(body->linearVelocity().Equals({3.0f, 6.0f, 0.0f}));  // the vertical velocity too
}

TEST_F(PhysicsTasksTest, MoveToFollowsTheCurveFromTheStartAtEnter) {
    body->set_position({2.0f, 0.0f, 0.0f});
    GPMoveToTask task;
    task.targetPosition = Constant(engine::Vector3{10.0f, 4.0f, -6.0f});
    task.curve = Constant(engine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f));
    task.Enter(table);
    task.Do(table, 0.5f);
    // Half way from the start, part by part: 2 + 8 * 0.5 = 6, 0 + 4 * 0.5 = 2 and 0 - 6 * 0.5 =
    // -3. Measuring from the current position instead of the start would give other results on
    // repeated calls.
    EXPECT_TRUE(body->position().Equals({6.0f, 2.0f, -3.0f}));
    task.Do(table, 2.0f);  // limited to the target
    EXPECT_TRUE(body->position().Equals({10.0f, 4.0f, -6.0f}));
    task.Exit(table);
    EXPECT_TRUE(body->position().Equals({10.0f, 4.0f, -6.0f}));

    body->set_position({0.0f, 0.0f, 0.0f});
    GPMoveToTask jump;  // the default curve is 1 over the whole range
    jump.targetPosition = Constant(engine::Vector3{1.0f, 0.0f, 1.0f});
    jump.Enter(table);
    // A curve value of 1 at time 0 puts the body on the target with the first Do.
    jump.Do(table, 0.0f);
    EXPECT_TRUE(body->position().Equals({1.0f, 0.0f, 1.0f}));
    // The start position has to last from Enter to each Do, so runs at the same time need a task
    // object each.
    EXPECT_TRUE(jump.needCopy());
}

TEST_F(PhysicsTasksTest, TurnToThroughTheShorterArc) {
    struct Case {
        const char* label;
        bool squared;
        float t;
        float want;
    };
    // From 170 to -170 the shorter way is +20 degrees, across 180. Half of it gives 180. The eased
    // case covers 1 - 0.5 * 0.5 = 0.75 of it, so 170 + 15 = 185, which is stored as -175.
    const Case cases[] = {
        {"half way through 180", false, 0.5f, 180.0f},
        {"eased (1 - (1 - t)^2)", true, 0.5f, -175.0f},
        {"start", true, 0.0f, 170.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The cases share one body, so each sets the starting angle again.
        body->set_rotation(170.0f);
        GPTurnToDurationalTask task;
        task.target = Constant(-170.0f);
        task.squared = c.squared;
        task.Enter(table);
        task.Do(table, c.t);
        EXPECT_FLOAT_EQ(body->rotation(), c.want);
        task.Exit(table);
        // Exit puts the body exactly on the target wherever the last Do left it, even after a Do
        // at time 0.
        EXPECT_FLOAT_EQ(body->rotation(), -170.0f);
    }
}

TEST_F(PhysicsTasksTest, TurnToSpeedStepsOrLerpsAndIgnoresATargetThatIsNoNumber) {
    struct Case {
        const char* label;
        float from, target, speed;
        bool lerp;
        float want;
    };
    // The step is 90 * 0.1 = 9 degrees. From 85 that would reach 94, so it is cut at 90, and from
    // 170 it goes up to 179, towards -170 across 180. With lerp the speed is a plain fraction per
    // call, without the time step: 0.5 of 90 is 45. A target that is NaN leaves the rotation as it
    // was, which keeps NaN out of the logic pose.
    const Case cases[] = {
        {"at most speed x step", 0.0f, 90.0f, 90.0f, false, 9.0f},
        {"stops on the target", 85.0f, 90.0f, 90.0f, false, 90.0f},
        {"the shorter arc", 170.0f, -170.0f, 90.0f, false, 179.0f},
        {"a fraction of the way", 0.0f, 90.0f, 0.5f, true, 45.0f},
        {"not a number", 30.0f, NAN, 90.0f, false, 30.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        body->set_rotation(c.from);
        GPTurnToSpeedTask task;
        task.target = Constant(c.target);
        task.speed = Constant(c.speed);
        task.lerpSpeed = c.lerp;
        task.Do(table);
        EXPECT_FLOAT_EQ(body->rotation(), c.want);
    }
}

TEST_F(PhysicsTasksTest, InstantMovesAndTurnsTeleport) {
    GPMoveToInstantTask move;
    move.targetPosition = Constant(engine::Vector3{1.0f, 2.0f, 3.0f});
    move.Do(table);
    EXPECT_TRUE(body->position().Equals({1.0f, 2.0f, 3.0f}));
    GPTurnToTask turn;
    turn.target = Constant(270.0f);
    turn.Do(table);
    // Rotations are stored wrapped around: 270 - 360 = -90.
    EXPECT_FLOAT_EQ(body->rotation(), -90.0f);
}

TEST_F(PhysicsTasksTest, ColliderTasksStoreTheirValues) {
    auto colliderRef = Class<GPCollider*>::Ref(std::make_shared<ColliderVariable>());
    GPCollider& c = *table->collider;
    GPSetColliderBoxSize size;
    size.collider = colliderRef;
    size.Do(table);
    // Run without a size source of its own, the task stores its default of 1 by 1.
    EXPECT_EQ(c.size, (engine::Vector2{1.0f, 1.0f}));
    size.size = Constant(engine::Vector2{2.0f, 3.0f});
    size.Do(table);
    GPSetColliderCenter center;
    center.collider = colliderRef;
    center.center = Constant(engine::Vector2{0.5f, -0.5f});
    center.Do(table);
    GPSetColliderCircleRadius radius;
    radius.collider = colliderRef;
    // The radius task and the height center task also run on their defaults, which are 1 and 0 in
    // the checks below.
    radius.Do(table);
    GPSetColliderHeight height;
    height.collider = colliderRef;
    height.height = Constant(2.5f);
    height.Do(table);
    GPSetColliderHeightCenter heightCenter;
    heightCenter.collider = colliderRef;
    heightCenter.Do(table);
    // Checked after all the tasks have run, so a task that overwrote the value of another would
    // show here.
    EXPECT_EQ(c.size, (engine::Vector2{2.0f, 3.0f}));
    EXPECT_EQ(c.center, (engine::Vector2{0.5f, -0.5f}));
    EXPECT_EQ(c.radius, 1.0f);
    EXPECT_EQ(c.height(), 2.5f);
    EXPECT_EQ(c.heightCenter(), 0.0f);
    GPSetColliderCircleRadius unbound;  // an unbound collider reference does nothing
    unbound.radius = Constant(9.0f);
    unbound.Do(table);
    // Still the earlier 1 and not 9, so the task did not fall back to some other collider on the
    // table.
    EXPECT_EQ(c.radius, 1.0f);
}

TEST_F(PhysicsTasksTest, MissingBodiesDoNothingButATableWithoutBodiesFails) {
    table->body = nullptr;
    GPMoveToInstantTask move;
    move.targetPosition = Constant(engine::Vector3{1.0f, 2.0f, 3.0f});
    move.Do(table);  // the holder has no body
    // Clears the default reference, which finds the body through the table. This is the second way
    // to have no body: nothing to ask, as opposed to a holder that answers null.
    move.body = Class<GPBody*>::Ref();
    move.Do(table);  // unbound
    // Put back so that the table is whole again. Both moves were silent, and the position must
    // still be the origin.
    table->body = body;
    EXPECT_TRUE(body->position().Equals({0.0f, 0.0f, 0.0f}));
    NamedTable notAHolder;
    GPTurnToTask turn;
    // A missing body is accepted, but a table that is no body holder at all is an error, since the
    // default reference cannot be read from it.
    EXPECT_THROW(turn.Do(&notAHolder), engine::NullReferenceException);
}

}  // namespace

namespace {

// A source a task cannot do without fails as a null reference naming the field, before the task
// changes anything.
TEST_F(PhysicsTasksTest, AMissingRequiredSourceFailsNamingItsField) {
    struct Case {
        const char* field;
        std::function<void(GPMoveBySpeedTask&)> clear;
    };
    // Each case removes one source and leaves the others in place, so the name in the message can
    // only come from that field.
    const Case cases[] = {
        {"plainMove", [](GPMoveBySpeedTask& t) { t.plainMove = nullptr; }},
        {"speed", [](GPMoveBySpeedTask& t) { t.speed = nullptr; }},
        {"direction", [](GPMoveBySpeedTask& t) { t.direction = nullptr; }},
        {"acceleration", [](GPMoveBySpeedTask& t) { t.acceleration = nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        GPMoveBySpeedTask task;
        // Set before the clearing, so that the direction is present in the cases that are about
        // another field.
        task.direction = Constant(engine::Vector3{1.0f, 0.0f, 0.0f});
        c.clear(task);
        // Caught by hand because the message has to be looked at, which EXPECT_THROW does not
        // allow. A different exception type is not caught here and fails the test.
        try {
            task.Do(table);
            ADD_FAILURE() << "no failure";
        } catch (const engine::NullReferenceException& e) {
            // The quotes are part of the search, so the message must hold the field name as a
            // whole and not just inside a longer word.
            EXPECT_NE(std::string(e.what()).find(std::string("'") + c.field + "'"), std::string::npos)
                << e.what();
        }
        // All sources are checked before the velocity is written. The cases share one body, so a
        // write from a failed call would also carry over to the next case.
        EXPECT_TRUE(body->plainLinearVelocity().Equals({0.0f, 0.0f}));
    }
}

}  // namespace
