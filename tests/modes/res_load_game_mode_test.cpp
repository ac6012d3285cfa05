/*
 * Plays the resource-and-load mode on a small arena and checks its cycle: resource points open
 * after 15 seconds, owned points and kills fill a bucket per team, a full bucket closes the phase,
 * and 15 seconds later the load point opens and pours the bucket into the score. Build loads the
 * arena and registers the points as places, after which heroes enter and leave through commands.
 * Tests write scores and buckets directly to reach late stages quickly, then let the logic clock
 * run. Most timings are measured from the moment RunResourcePhase returns, since the length of a
 * phase depends on how fast a bucket fills.
 */
#include "modes/res_load_game_mode.h"

#include <gtest/gtest.h>

#include "core/global_game_event.h"
#include "core/logic_time.h"
#include "match/game_manager.h"
#include "match/game_manager_events.h"
#include "modes/control_point.h"
#include "modes/critical_time.h"
#include "modes/dp_control_point.h"
#include "modes/mode_events.h"
#include "modes/support/mode_scene.h"
#include "units/actor.h"
#include "variables/game_vt.h"

namespace {

using modestest::ModeHero;

/// Places: 0 Team1's resource point, 1 Team2's, 2 the middle one, 3 the load point.
class ResLoadTest : public modestest::ModeScene {
protected:
    /// The arena of tests/modes/fixtures/Modes/ResLoadArena.prefab.json: three resource points, the
    /// load point, overtime and the mode.
    void Build(bool withOvertime = false) {
        // Four players give ids 0 and 1 to Team1 and 2 and 3 to Team2.
        MakeMatch(4);
        engine::Node* arena = LoadPiece("Modes/ResLoadArena");
        ASSERT_NE(arena, nullptr);
        for (const char* name : {"Res1", "Res2", "ResMid"}) res.push_back(Find<ControlPoint>(*arena, name));
        load = Find<DPControlPoint>(*arena, "Load");
        mode = Find<ResLoadGameMode>(*arena, "Mode");
        critical = Find<CriticalTime>(*arena, "Critical");
        ASSERT_TRUE(res[0] && res[1] && res[2] && load && mode && critical);
        ASSERT_EQ(mode->loadPoint.get(), load) << "references point into the copy";
        if (!withOvertime) {
            // Without overtime nothing can hold back a win, so the tests that don't need it remove
            // the node; critical is nulled because its target is gone.
            engine::Object::DestroyImmediate(&critical->node());
            critical = nullptr;
        }
        // The order of insertion defines the place numbers passed to Enter: the three resource
        // points become 0 to 2 and the load point 3.
        for (ControlPoint* p : res) ModeHero::places.push_back(&p->presence);
        ModeHero::places.push_back(&load->presence);
        GlobalGameEvent::AddEventHandler<GameManager_HomeOpenEvent>(
            GameEventHandler::From(this, [this] { ++homeOpens; }));
        Tick();
    }
    static float score1() { return GameVT::instance()->team1Score; }
    static float score2() { return GameVT::instance()->team2Score; }
    // No killer is set, so the bucket that gains is determined by the victim: killing player 2 of
    // Team2 fills Team1's.
    void Kill(std::int32_t player) {
        auto* dead = GameEvent::Create<Actor_Dead>();
        dead->actor = hero(player);
        hero(player)->dispatcher().SendMessage(dead);
    }
    /// Runs until the resource phase has closed; its closing time.
    float RunResourcePhase() {
        // The phase must already be open here, otherwise the loop below would end at once and
        // return a time before the phase. The guard keeps a phase that fails to close from hanging
        // the test.
        RunUntil(15.1f);
        for (int guard = 0; guard < 100000 && mode->isResPointOpen; ++guard) Tick();
        return LogicTime::logicTime();
    }

    std::vector<ControlPoint*> res;
    DPControlPoint* load = nullptr;
    CriticalTime* critical = nullptr;
    ResLoadGameMode* mode = nullptr;
    int homeOpens = 0;
};

TEST_F(ResLoadTest, HomesAndResourcePointsOpenAfterFifteenSeconds) {
    Build();
    EXPECT_EQ(GameVT::TARGET_SCORE, 100.0f);
    EXPECT_TRUE(mode->willOpenResPoint);
    RunUntil(14.9f);
    EXPECT_FALSE(mode->isResPointOpen);
    EXPECT_EQ(homeOpens, 0);
    RunUntil(15.1f);
    EXPECT_TRUE(mode->isResPointOpen);
    EXPECT_EQ(homeOpens, 1);
    EXPECT_EQ(res[0]->controlTeam, LogicUnitTeam::Team1);
    EXPECT_EQ(res[1]->controlTeam, LogicUnitTeam::Team2);
    EXPECT_EQ(res[2]->controlTeam, LogicUnitTeam::Neutral);
    EXPECT_TRUE(res[2]->active());
    EXPECT_EQ(mode->team1BucketScoreSpeed, 1);
}

TEST_F(ResLoadTest, OwningOnlyItsOwnPointFillsTheBucketInAboutSixteenSeconds) {
    Build();
    const float closed = RunResourcePhase();
    // The expected fill rate is 3.1 per second, so the 50.1 bucket takes about 16.16 s; the
    // tolerance leaves room for whole ticks.
    EXPECT_NEAR(closed - 15.0f, 50.1f / 3.1f, 0.25f);
    EXPECT_FLOAT_EQ(mode->team1BucketScore, 50.1f);
    EXPECT_FALSE(res[0]->active());
    EXPECT_EQ(res[0]->controlTeam, LogicUnitTeam::Neutral);
    EXPECT_EQ(mode->team1BucketScoreSpeed, 0);
}

TEST_F(ResLoadTest, KillsFillTheOtherBucketOnlyDuringAResourcePhase) {
    Build();
    Kill(2);
    EXPECT_EQ(mode->team1BucketScore, 0.0f) << "outside a resource phase";
    RunUntil(15.1f);
    // Measured right after opening, because the 50 of the first kill fits uncapped only while the
    // bucket holds at most 0.1. No tick runs between the kills, so the differences come from the
    // kills alone.
    const float before = mode->team1BucketScore;
    Kill(2);
    EXPECT_FLOAT_EQ(mode->team1BucketScore, before + 50.0f);
    // A second kill would bring the bucket to over 100, so the exact 50.1 shows the cap.
    Kill(3);
    EXPECT_FLOAT_EQ(mode->team1BucketScore, 50.1f) << "capped at the bucket size";
    // Clearing the id makes this hero count as a unit that belongs to no player.
    hero(0)->PlayerId = -1;
    const float team2 = mode->team2BucketScore;
    Kill(0);
    EXPECT_EQ(mode->team2BucketScore, team2) << "a summoned unit gives nothing";
}

TEST_F(ResLoadTest, ScoresInTheFinalBlockFallBackToNinetyOneAndAHalf) {
    Build();
    GameVT::instance()->team1Score = 95.0f;
    GameVT::instance()->team2Score = 80.0f;
    RunUntil(15.0f + 1.0f / 30.0f);
    const float start = LogicTime::logicTime();
    RunUntil(start + 1.0f);
    // The fall is about 1 point per second: 95 becomes 94 after one second and reaches the floor
    // of 91.5 after 3.5, so the check at five seconds sees it resting there.
    EXPECT_NEAR(score1(), 94.0f, 0.05f);
    RunUntil(start + 5.0f);
    EXPECT_FLOAT_EQ(score1(), 91.5f);
    EXPECT_FLOAT_EQ(score2(), 80.0f) << "outside the final block";
}

TEST_F(ResLoadTest, BucketsThatAlreadyHoldEnoughToWinCloseThePhaseInItsFirstTick) {
    Build();
    int opened = 0;
    // The phase opens and closes within one tick, so isResPointOpen is not seen as true from
    // outside; the event is the proof that it opened.
    GlobalGameEvent::AddEventHandler<ResLoadGameMode_OpenResPoint>(
        GameEventHandler::From(this, [&] { ++opened; }));
    GameVT::instance()->team1Score = 99.5f;
    GameVT::instance()->team2Score = 99.0f;
    // 99.5 + 0.6 and 99.0 + 1.1 both come to 100.1, just over the target of 100.
    mode->team1BucketScore = 0.6f;
    mode->team2BucketScore = 1.1f;
    RunUntil(15.0f);
    while (opened == 0) Tick();
    EXPECT_FALSE(mode->isResPointOpen) << "closed in the tick it opened";
    EXPECT_FALSE(mode->willOpenResPoint);
}

// Team1 lacks 20 points and its bucket holds 50.1, so the smaller value, 20, is poured over 30
// seconds. The stored load target is 100.1, a little above 80 + 20, while the speed comes from the
// 20 alone.
TEST_F(ResLoadTest, ALoadPoursMinOfBucketAndMissingPointsOverThirtySeconds) {
    Build();
    GameVT::instance()->team1Score = 80.0f;
    RunResourcePhase();
    RunUntil(LogicTime::logicTime() + 15.1f);
    ASSERT_TRUE(load->active());
    EXPECT_FLOAT_EQ(mode->team1ScoreBeforeLoad, 80.0f);
    EXPECT_FLOAT_EQ(mode->team1ScoreLoadTarget, 100.1f);
    EXPECT_FLOAT_EQ(mode->team1LoadSpeed, 20.0f / 30.0f);
    EXPECT_FLOAT_EQ(mode->team1RemainScale(), 10.0f) << "before the load completes";
}

TEST_F(ResLoadTest, AnEmptyBucketCompletesAtOnceAndTheLoserKeepsAQuarter) {
    Build();
    const float closed = RunResourcePhase();
    // Emptied in the pause between the closing and the load, so the load starts with nothing to
    // pour for Team1 and player 0 can capture within the 2.5 seconds allowed below.
    mode->team1BucketScore = 0.0f;
    const float team2 = mode->team2BucketScore;
    Enter(0, 3);
    RunUntil(closed + 15.0f + 2.5f);
    EXPECT_TRUE(mode->loadPointComplete());
    EXPECT_FLOAT_EQ(mode->team2BucketScore, team2 * 0.25f);
    EXPECT_EQ(GameVT::instance()->controlTeam, LogicUnitTeam::Team1);
}

TEST_F(ResLoadTest, TheLoadPointCannotBeCapturedBeforeALoadCompletes) {
    Build();
    const float closed = RunResourcePhase();
    Enter(0, 3);
    // Players 0 and 1 are both Team1, so the point is not contested; what stops the capture is the
    // load, 10 seconds into its 30.
    Enter(1, 3);
    RunUntil(closed + 15.0f + 10.0f);
    EXPECT_FALSE(mode->loadPointComplete());
    EXPECT_EQ(load->controlTeam, LogicUnitTeam::Neutral);
    EXPECT_NEAR(load->team1OccupationProgress, 0.99f, 1e-4f) << "one step short of full";
}

TEST_F(ResLoadTest, BothTeamsAtOneHundredAtTheWinnerCheckTeamOneWins) {
    Build();
    GameVT::instance()->team1Score = 100.0f;
    GameVT::instance()->team2Score = 100.0f;
    RunUntil(15.1f);
    const float opens = LogicTime::logicTime() + 15.0f;
    // The command is given before the load point opens, so player 0 is already standing there when
    // capturing becomes possible.
    Enter(0, 3);
    RunUntil(opens + 15.0f);
    ASSERT_NE(GameManager::finishData(), nullptr);
    EXPECT_EQ(GameManager::finishData()->winner, LogicUnitTeam::Team1);
    EXPECT_TRUE(mode->gameSet());
    EXPECT_TRUE(log.Has(engine::LogType::Log, "Team1 Wins"));
}

TEST_F(ResLoadTest, ALoadReachingTheTargetWaitsForOvertime) {
    Build(true);
    GameVT::instance()->team1Score = 90.0f;
    // Team1 needs 10 points, which a full bucket covers. The load opens 15 seconds after this
    // moment and takes 30, so the check at 15 + 32 seconds falls just after it would have reached
    // 100.
    const float closed = RunResourcePhase();
    Enter(0, 3);
    RunUntil(closed + 15.0f + 32.0f);
    EXPECT_TRUE(critical->critical());
    EXPECT_LT(score1(), 100.0f) << "held while overtime refuses";
    Enter(2, 3);  // contested: the countdown restarts on every step
    RunUntil(LogicTime::logicTime() + 20.0f);
    EXPECT_LT(score1(), 100.0f);
    EXPECT_EQ(GameManager::finishData(), nullptr);
    // With the opponent gone the countdown can run out, and the 30 seconds below leave time for
    // that and for the win.
    Leave(2);
    RunUntil(LogicTime::logicTime() + 30.0f);
    ASSERT_NE(GameManager::finishData(), nullptr);
    EXPECT_EQ(GameManager::finishData()->winner, LogicUnitTeam::Team1);
    EXPECT_FALSE(critical->critical()) << "the capture ends overtime";
}

}  // namespace

namespace {

// Adds nothing to the fixture; the derived type gives the teardown test its own suite name.
class ResLoadTeardown : public ResLoadTest {};

TEST_F(ResLoadTeardown, TheFinishListenerMayDestroyTheModeAndAManagerMayGoWithoutLeavingTheTick) {
    Build();
    GameVT::instance()->team1Score = 100.0f;
    GameVT::instance()->team2Score = 100.0f;
    // The listener destroys the mode while the mode is still inside the call that finishes the
    // game. Afterwards mode dangles, so the test reads just the static instance and the load
    // point.
    GlobalGameEvent::AddEventHandler<GameManager_GameFinishedEvent>(
        GameEventHandler::From(this, [this] { engine::Object::DestroyImmediate(&mode->node()); }));
    RunUntil(15.1f);
    Enter(0, 3);
    RunUntil(45.0f);
    ASSERT_NE(GameManager::finishData(), nullptr);
    EXPECT_EQ(ResLoadGameMode::instance(), nullptr);
    // The load point no longer calls into the destroyed mode.
    EXPECT_EQ(load->onPreTakeOver, nullptr);
}

}  // namespace
