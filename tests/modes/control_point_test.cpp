/*
 * Runs control points through logic steps of 0.2 s and checks capture, contest, decay, veto and
 * event delivery. The fixture loads a point, registers its presence with the heroes and records a
 * Step on each OnTick call, so the tests can examine the whole course and not just the end state.
 * Heroes need one Tick after the match is made before Enter and Leave work. Later tests exercise
 * presence counting, sensor contacts and the destruction of a point directly. Take-over events go
 * to handlers on the point and are also counted in the global GameVT table.
 */
#include "modes/control_point.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/global_game_event.h"
#include "core/logic_time.h"
#include "modes/mode_events.h"
#include "modes/support/mode_scene.h"
#include "physics/gp_body.h"
#include "physics/gp_collider.h"
#include "variables/game_vt.h"

namespace {

using modestest::ModeHero;

// One step of a point as a test sees it.
struct Step {
    // All values are copied when the point calls OnTick, since the point itself keeps changing.
    float time;
    float dt;
    float progress;
    LogicUnitTeam owner;
    LogicUnitTeam offense;
};

class ControlPointTest : public modestest::ModeScene {
protected:
    /// The point of tests/modes/fixtures/Modes/CapturePoint.prefab.json (duration 10, multipliers
    /// {1, 1.5}), with its multipliers replaced when given.
    ControlPoint* MakePoint(std::vector<float> multipliers = {1.0f, 1.5f}) {
        engine::Node* piece = LoadPiece("Modes/CapturePoint");
        point = piece != nullptr ? piece->GetComponent<ControlPoint>() : nullptr;
        EXPECT_NE(point, nullptr);
        EXPECT_EQ(point->controlPointName, "Middle");
        point->multiOccupationMultiplier = std::move(multipliers);
        point->SetActivation(true);
        // Publishes this presence to the heroes; it is the place the tests mean by index 0 in
        // Enter(hero, 0).
        ModeHero::places.push_back(&point->presence);
        point->OnTick = [this](float dt) {
            steps.push_back({LogicTime::logicTime(), dt, point->occupationProgress, point->controlTeam,
                             point->offenseTeam});
        };
        return point;
    }
    /// Steps whose progress moved away from 0 or the previous value, from the first such step.
    std::size_t FirstMovingStep() const {
        // An idle point keeps its progress at exactly 0, so no tolerance is needed.
        for (std::size_t i = 0; i < steps.size(); ++i)
            if (steps[i].progress != 0.0f) return i;
        // The size stands for "never moved". Callers must check for it before using the result as
        // an index.
        return steps.size();
    }

    ControlPoint* point = nullptr;
    std::vector<Step> steps;
};

// Two occupiers use the multiplier 1.5, so a step adds 0.2 / 10 * 1.5 = 0.03. After 33 steps the
// bar is at 0.99, and the 34th would reach 1.02, which captures the point.
TEST_F(ControlPointTest, TwoOccupiersMoveThreeHundredthsAStepAndCaptureAtStep34) {
    MakeMatch(4);
    MakePoint();
    Tick();  // the heroes join the tick before they take commands
    std::int32_t takeOvers = 0;
    point->dispatcher().AddEventHandler<ControlPoint_TakeOver>(
        GameEventHandler::From(this, [&] { ++takeOvers; }));
    Enter(0, 0);
    Enter(1, 0);
    RunUntil(10.0f);
    const std::size_t first = FirstMovingStep();
    ASSERT_LT(first, steps.size());
    // No progress in the first second: the last contested time starts at 0.
    EXPECT_GE(steps[first].time, 1.0f);
    // The tolerance absorbs the rounding that builds up over 33 float additions.
    for (std::size_t i = first; i < first + 33; ++i)
        EXPECT_NEAR(steps[i].progress, 0.03f * static_cast<float>(i - first + 1), 1e-4f)
            << "step " << i - first + 1;
    EXPECT_EQ(steps[first + 32].owner, LogicUnitTeam::Neutral);
    EXPECT_EQ(steps[first + 33].owner, LogicUnitTeam::Team1) << "captured at the 34th step";
    // A capture restarts the bar at exactly 0 and does not carry over the surplus 0.02.
    EXPECT_EQ(steps[first + 33].progress, 0.0f);
    EXPECT_EQ(steps[first + 33].offense, LogicUnitTeam::Neutral);
    EXPECT_EQ(takeOvers, 1);
    EXPECT_EQ(GameVT::instance()->pointTakeOver, 1) << "the global table counts take-overs";
}

// Hero 0 belongs to Team1 and hero 2 to Team2. Progress must stay frozen not only while both are
// present but for a full second after the last step on which they were.
TEST_F(ControlPointTest, AContestFreezesProgressUntilOneSecondAfterTheLastContestedStep) {
    MakeMatch(4);
    MakePoint({1.0f});
    Tick();  // the heroes join the tick before they take commands
    Enter(0, 0);
    RunUntil(2.0f);
    Enter(2, 0);  // Team2 joins: contested
    RunUntil(3.0f);
    Leave(2);
    // Lets the leave command take effect before the end of the contest is marked.
    Tick();
    const std::size_t contestedEnd = steps.size();
    const float frozen = point->occupationProgress;
    RunUntil(5.0f);
    float lastContested = 0.0f;
    // Finds the recorded step whose time the point kept as its last contested one. Exact
    // comparison works because both values come from the same logic clock.
    for (std::size_t i = 0; i < contestedEnd; ++i)
        if (point->conflictionTime() == steps[i].time) lastContested = steps[i].time;
    // Fails if no step matched, as the variable is then still 0, or if the match dates from before
    // Team2 entered.
    ASSERT_GT(lastContested, 2.0f);
    for (std::size_t i = contestedEnd; i < steps.size(); ++i) {
        // The boundary belongs to the moving side: a step exactly 1.0 s after the contest must
        // already show progress.
        if (steps[i].time - lastContested < 1.0f)
            EXPECT_EQ(steps[i].progress, frozen) << "at " << steps[i].time;
        else
            EXPECT_GT(steps[i].progress, frozen) << "at " << steps[i].time;
    }
}

// A lone occupier fills 0.02 a step, while an abandoned bar loses 1/15, about 0.067. Even a full
// bar would thus be empty 15 steps, or 3 s, after the hold ends.
TEST_F(ControlPointTest, ALeftPointHoldsForThreeSecondsThenFallsBackAFifteenthAStep) {
    MakeMatch(4);
    MakePoint({1.0f});
    Tick();  // the heroes join the tick before they take commands
    Enter(0, 0);
    RunUntil(4.0f);
    Leave(0);
    Tick();
    const float held = point->occupationProgress;
    ASSERT_GT(held, 0.05f);
    const std::size_t left = steps.size();
    RunUntil(9.0f);
    ASSERT_LT(left, steps.size());
    const float exitTime = steps[left].time;  // the first empty step starts the spell
    float previous = held;
    for (std::size_t i = left; i < steps.size(); ++i) {
        // A step exactly 3 s after the exit still holds. The small margin keeps float rounding
        // from moving that step to the falling side.
        if (steps[i].time - exitTime <= 3.0f + 1e-4f) {
            EXPECT_EQ(steps[i].progress, held) << "at " << steps[i].time;
        } else {
            // The minimum covers the end of the fall: with 0.04 left the expected drop is 0.04,
            // and once the bar is at 0 it is 0.
            EXPECT_NEAR(previous - steps[i].progress, std::min(previous, 1.0f / 15.0f), 1e-5f)
                << "at " << steps[i].time;
        }
        previous = steps[i].progress;
    }
}

// Without permission the bar stays at 0.99, the value after 33 steps of 0.03, because the step
// that would complete it is not applied.
TEST_F(ControlPointTest, AVetoHoldsTheBarOneStepShortUntilItLifts) {
    MakeMatch(4);
    MakePoint({1.0f, 1.5f});
    Tick();  // the heroes join the tick before they take commands
    bool allow = false;
    std::int32_t asked = 0;
    // The callback refers to local variables, so it may only run while this test is on the stack.
    point->onPreTakeOver = [&](engine::Component*, LogicUnitTeam team, float) {
        EXPECT_EQ(team, LogicUnitTeam::Team1);
        ++asked;
        return allow;
    };
    Enter(0, 0);
    Enter(1, 0);
    RunUntil(12.0f);
    EXPECT_EQ(point->controlTeam, LogicUnitTeam::Neutral);
    EXPECT_NEAR(point->occupationProgress, 0.99f, 1e-4f);
    EXPECT_GT(asked, 5) << "asked again on every later step";
    allow = true;
    // Ticks until exactly one more step has been recorded, which proves that the capture comes
    // with the next step and needs no new build-up.
    const std::size_t before = steps.size();
    while (steps.size() == before) Tick();
    EXPECT_EQ(point->controlTeam, LogicUnitTeam::Team1);
}

// With occupyToNeutral a full bar first strips the enemy of the point and only a second full bar
// awards it. One capture takes 34 steps, 6.8 s, after the opening second, so 10 s is enough for
// the first but too early for the second. Both count as take-overs.
TEST_F(ControlPointTest, OccupyToNeutralOnlyNeutralisesAnEnemyPoint) {
    MakeMatch(4);
    MakePoint({1.0f, 1.5f});
    Tick();  // the heroes join the tick before they take commands
    point->occupyToNeutral = true;
    point->controlTeam = LogicUnitTeam::Team2;
    Enter(0, 0);
    Enter(1, 0);
    RunUntil(10.0f);
    EXPECT_EQ(point->controlTeam, LogicUnitTeam::Neutral);
    EXPECT_EQ(GameVT::instance()->pointTakeOver, 1);
    RunUntil(18.0f);
    EXPECT_EQ(point->controlTeam, LogicUnitTeam::Team1) << "a second capture takes it";
    EXPECT_EQ(GameVT::instance()->pointTakeOver, 2);
}

TEST_F(ControlPointTest, OwnedPointSendsUpdatesAndItsOwnerAloneChangesNothing) {
    MakeMatch(4);
    MakePoint({1.0f});
    point->controlTeam = LogicUnitTeam::Team1;
    std::vector<float> updates;
    // The message arrives untyped, so the cast is valid only for the event type named in this
    // subscription.
    point->dispatcher().AddEventHandler<ControlPoint_Update>(
        GameEventHandlerWithArgs::From(this, [&](const GameEventArgs& a) {
            updates.push_back(static_cast<ControlPoint_Update*>(a.message)->deltaTime);
        }));
    Tick();  // the heroes join the tick before they take commands
    Enter(0, 0);
    RunUntil(2.0f);
    // An owned point sends one update for each step that also calls OnTick, even though its bar
    // never moves.
    EXPECT_EQ(updates.size(), steps.size());
    for (float dt : updates) EXPECT_FLOAT_EQ(dt, 0.2f);
    EXPECT_EQ(point->occupationProgress, 0.0f);
    EXPECT_EQ(point->offenseTeam, LogicUnitTeam::Neutral);
    EXPECT_EQ(point->team1AliveActorCount, 1);
}

TEST_F(ControlPointTest, InactivePointCountsButDoesNotMove) {
    MakeMatch(4);
    MakePoint({1.0f});
    // MakePoint has already activated the point, so it must be switched off again before the first
    // Tick.
    point->SetActivation(false);
    Tick();  // the heroes join the tick before they take commands
    Enter(0, 0);
    RunUntil(3.0f);
    EXPECT_TRUE(steps.empty()) << "OnTick only for an active point";
    EXPECT_EQ(point->team1AliveActorCount, 1);
    EXPECT_EQ(point->occupationProgress, 0.0f);
    // The last stand time is kept current on an inactive point as well; above 2.8 it can only come
    // from the final step before 3 s.
    EXPECT_GT(point->team1LastStand, 2.8f);
}

struct RateCase {
    const char* name;
    std::int32_t rate;
};
// GoogleTest finds this function through the argument's namespace and shows the name in place of
// the struct's raw bytes.
void PrintTo(const RateCase& c, std::ostream* os) {
    *os << c.name;
}

class IntervalRate : public modestest::ModeScene, public testing::WithParamInterface<RateCase> {};

// A step must last 0.2 s of logic time at either frame rate: 6 frames apart at 30 Hz and 12 frames
// apart at 60 Hz.
TEST_P(IntervalRate, StepsOfAFifthOfASecondOnTheThirtiethsGrid) {
    MakeMatch(2);
    manager->m_logicThreadFps = GetParam().rate;
    auto* p = MakeBehaviour<ControlPoint>("Point");
    p->SetActivation(true);
    std::vector<std::pair<std::int32_t, float>> calls;
    p->OnTick = [&](float dt) { calls.emplace_back(LogicTime::logicFrame(), dt); };
    // The tick count grows with the rate, so both cases cover the same two seconds.
    Tick(2 * GetParam().rate);  // two logic seconds
    // The first step runs at once when the point starts and again in that frame's coroutine pass.
    const std::int32_t spacing = 6 * GetParam().rate / 30;
    // The leading 0 is the extra call at the start. At 30 Hz the list reads 0, 0, 6, 12 up to 54,
    // at 60 Hz 0, 0, 12, 24 up to 108, eleven entries each.
    std::vector<std::int32_t> expected{0};
    for (std::int32_t f = 0; f < 2 * GetParam().rate; f += spacing) expected.push_back(f);
    std::vector<std::int32_t> frames;
    for (const auto& [frame, dt] : calls) {
        frames.push_back(frame);
        EXPECT_NEAR(dt, 0.2f, 1e-6f);
    }
    EXPECT_EQ(frames, expected);
}

// The generator gives each case a readable suffix, which must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Rates, IntervalRate, testing::Values(RateCase{"At30Hz", 30}, RateCase{"At60Hz", 60}),
                         [](const auto& info) { return std::string(info.param.name); });

class PresenceTest : public modestest::ModeScene {};

// An actor touching with several colliders is held once with a contact count, so it counts as one
// occupier until its last contact ends.
TEST_F(PresenceTest, ContactsCountAndWhoCounts) {
    MakeMatch(4);
    Tick();  // the heroes join the tick
    PointPresence presence;
    presence.Enter(hero(0));
    presence.Enter(hero(0));
    presence.Exit(hero(0));
    EXPECT_EQ(presence.Count(LogicUnitTeam::Team1, 0.2f), 1) << "one of two contacts left";
    presence.Exit(hero(0));
    EXPECT_EQ(presence.Count(LogicUnitTeam::Team1, 0.2f), 0);
    presence.Exit(hero(0));  // unknown: ignored

    presence.Enter(hero(1));
    presence.Enter(hero(2));
    presence.Enter(hero(3));
    hero(2)->m_hp = 0;
    hero(3)->pointTaker = false;
    EXPECT_EQ(presence.Count(LogicUnitTeam::Team1, 0.2f), 1);
    EXPECT_EQ(presence.Count(LogicUnitTeam::Team2, 0.2f), 0)
        << "dead and non-taker actors stay listed, uncounted";
    EXPECT_EQ(presence.team2Actors.size(), 2u);

    hero(1)->set_team(LogicUnitTeam::Neutral);
    // A new presence is needed because hero 1 is still listed under Team1 in the first one.
    PointPresence neutral;
    neutral.Enter(hero(1));
    EXPECT_TRUE(neutral.team1Actors.empty());
    EXPECT_TRUE(neutral.team2Actors.empty());
}

// An actor's own player wins; only when it has none, marked by -1, does the credit go to its root
// actor's player.
TEST_F(PresenceTest, ASummonedUnitCreditsItsOwnersPlayer) {
    MakeMatch(2);
    Tick();
    auto* summoned = MakeBehaviour<ModeHero>("Summoned");
    ASSERT_EQ(summoned->PlayerId, -1);
    EXPECT_EQ(CreditedPlayer(*summoned), -1) << "no owner: nobody";
    summoned->rootActor = summoned;
    EXPECT_EQ(CreditedPlayer(*summoned), -1) << "its own root without a player: nobody";
    summoned->rootActor = hero(1);
    EXPECT_EQ(CreditedPlayer(*summoned), hero(1)->PlayerId);
    // Zero is a valid player id, so the lookup must compare with -1 and not treat 0 as missing.
    summoned->PlayerId = 0;
    EXPECT_EQ(CreditedPlayer(*summoned), 0) << "an actor's own player comes first";
}

// The index is the occupier count minus one, held inside the table: 2 gives entry 1, 9 gives the
// last entry and 0 the first. An empty table means a factor of 1.
TEST(OccupationMultiplierTable, ClampedToTheTable) {
    const std::vector<float> table{1.0f, 1.2f, 1.4f};
    EXPECT_EQ(OccupationMultiplier({}, 3), 1.0f);
    EXPECT_EQ(OccupationMultiplier(table, 0), 1.0f);
    EXPECT_EQ(OccupationMultiplier(table, 2), 1.2f);
    EXPECT_EQ(OccupationMultiplier(table, 9), 1.4f);
}

}  // namespace

namespace {

class TakeOverCount : public modestest::ModeScene {};

TEST_F(TakeOverCount, TheGlobalTableCountsUntilItIsCleared) {
    // Fetching the instance first matters, since take-overs are counted only while a table exists.
    GameVT* table = GameVT::instance();
    ControlPoint* point = MakeBehaviour<ControlPoint>("Point");
    point->dispatcher().SendMessage<ControlPoint_TakeOver>();
    point->dispatcher().SendMessage<ControlPoint_TakeOver>();
    EXPECT_EQ(table->pointTakeOver, 2);
    GameVT::Clear();
    point->dispatcher().SendMessage<ControlPoint_TakeOver>();  // no table listens now
    // The table is fetched anew after Clear. It starts at 0, so the message sent in between was
    // neither kept nor delivered late.
    GameVT* fresh = GameVT::instance();
    EXPECT_EQ(fresh->pointTakeOver, 0);
    point->dispatcher().SendMessage<ControlPoint_TakeOver>();
    EXPECT_EQ(fresh->pointTakeOver, 1);
}

}  // namespace

namespace {

class SensorTest : public modestest::ModeScene {};

// Feeds contacts in by hand, without a physics step. Two colliders under one body stand for one
// actor, so the second adds a contact and not another occupier.
TEST_F(SensorTest, SensorContactsAndDestroyedCollidersReachThePresence) {
    MakeMatch(2);
    engine::Node* pointNode = MakeNode("SensorPoint");
    auto* sensor = MakeNode("Sensor", pointNode)->AddComponent<GPCollider>();
    sensor->SetSensor(true);
    auto* point = pointNode->AddComponent<ControlPoint>();
    engine::Node* runnerNode = MakeNode("Runner");
    auto* body = runnerNode->AddComponent<GPBody>();
    auto* runner = runnerNode->AddComponent<modestest::ModeHero>();
    runner->m_hp = runner->m_maxHp = 100;
    runner->set_team(LogicUnitTeam::Team1);
    auto* feet = MakeNode("Feet", runnerNode)->AddComponent<GPCollider>();
    auto* hands = MakeNode("Hands", runnerNode)->AddComponent<GPCollider>();
    auto* rock = MakeNode("Rock")->AddComponent<GPCollider>();
    Tick();
    // This is the link from a collider's body to its actor. The rock has no such body, which is
    // why its contact leads to nobody.
    body->userData = runner;

    sensor->InformSensorEnter(feet);
    sensor->InformSensorEnter(hands);
    sensor->InformSensorEnter(rock);  // no actor behind it: ignored
    ASSERT_EQ(point->presence.team1Actors.size(), 1u);
    EXPECT_EQ(point->presence.team1Actors[0].second, 2);
    sensor->InformSensorExit(hands);
    EXPECT_EQ(point->presence.Count(LogicUnitTeam::Team1, 0.2f), 1) << "still one contact";
    feet->InformDestroy();  // what the body raises when it leaves the simulation
    EXPECT_TRUE(point->presence.team1Actors.empty()) << "a destroyed collider leaves like an exit";

    // Makes the point watch a collider again. Without a live contact at the moment of destruction,
    // the checks below would prove nothing.
    sensor->InformSensorEnter(hands);
    engine::Object::DestroyImmediate(pointNode);
    // The point is gone; the destruction of a collider it watched must not reach it.
    hands->InformDestroy();
    EXPECT_TRUE(hands->onDestroy.empty()) << "the point took its handler off when it went";
}

}  // namespace

namespace {

class PointTeardown : public ControlPointTest {};

// The handler destroys the point while that point is still sending the event from its own step.
// From then on the fixture's pointer is dangling, so the rest of the test reads only the counters.
// The global table must still get its one count.
TEST_F(PointTeardown, ATakeOverListenerMayDestroyThePointInsideItsStep) {
    MakeMatch(4);
    MakePoint();
    Tick();
    int takeOvers = 0;
    point->dispatcher().AddEventHandler<ControlPoint_TakeOver>(GameEventHandler::From(this, [&] {
        ++takeOvers;
        engine::Object::DestroyImmediate(&point->node());
    }));
    Enter(0, 0);
    Enter(1, 0);
    RunUntil(12.0f);
    EXPECT_EQ(takeOvers, 1);
    EXPECT_EQ(GameVT::instance()->pointTakeOver, 1);
}

}  // namespace
