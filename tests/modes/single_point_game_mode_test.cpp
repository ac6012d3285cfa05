/*
 * Plays the single-point mode on its arena: the point opens after 30 seconds, its owner scores on
 * every sixth logic frame, and a score that would pass 100 is held back while overtime lasts.
 * Build loads the arena and makes the point place 0 for Enter. Several tests set the owner and the
 * scores directly instead of playing a capture, then measure one step with NextStepGain or run the
 * clock. The mode keeps the scores itself and publishes them to GameVT, so both sides are checked.
 */
#include "modes/single_point_game_mode.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/global_game_event.h"
#include "core/logic_time.h"
#include "match/game_manager.h"
#include "match/game_manager_events.h"
#include "modes/control_point.h"
#include "modes/critical_time.h"
#include "modes/support/mode_scene.h"
#include "variables/game_vt.h"

namespace {

using modestest::ModeHero;

class SinglePointTest : public modestest::ModeScene {
protected:
    /// The arena of tests/modes/fixtures/Modes/SinglePointArena.prefab.json.
    void Build() {
        // Six players give ids 0 to 2 to Team1 and 3 to 5 to Team2, enough for three on the point
        // from either side.
        MakeMatch(6);
        engine::Node* arena = LoadPiece("Modes/SinglePointArena");
        ASSERT_NE(arena, nullptr);
        point = Find<ControlPoint>(*arena, "Point");
        critical = Find<CriticalTime>(*arena, "Critical");
        mode = Find<SinglePointGameMode>(*arena, "Mode");
        ASSERT_TRUE(point && critical && mode);
        ModeHero::places.push_back(&point->presence);
        GlobalGameEvent::AddEventHandler<GameManager_HomeOpenEvent>(
            GameEventHandler::From(this, [this] { ++homeOpens; }));
        Tick();
    }
    /// Runs until the next step of the point; the owner's score change in that step.
    float NextStepGain(LogicUnitTeam owner) {
        const float before = owner == LogicUnitTeam::Team1 ? mode->team1Score : mode->team2Score;
        // The point steps on frames that are multiples of 6; run through the next one.
        Tick((6 - LogicTime::logicFrame() % 6) % 6 + 1);
        return (owner == LogicUnitTeam::Team1 ? mode->team1Score : mode->team2Score) - before;
    }

    ControlPoint* point = nullptr;
    CriticalTime* critical = nullptr;
    SinglePointGameMode* mode = nullptr;
    int homeOpens = 0;
};

TEST_F(SinglePointTest, ThePointActivatesAfterThirtySecondsAndOpensTheHomes) {
    Build();
    RunUntil(29.9f);
    EXPECT_FALSE(point->active());
    EXPECT_FLOAT_EQ(mode->remainTimeToActivateControlPoint(), 30.0f - LogicTime::logicTime());
    EXPECT_EQ(homeOpens, 0);
    RunUntil(30.1f);
    EXPECT_TRUE(point->active());
    EXPECT_EQ(homeOpens, 1) << "the mode opens the homes, so its bots act";
}

TEST_F(SinglePointTest, TheOwnerScoresAThirdAStepAloneAndMoreWithThreeOnThePoint) {
    Build();
    RunUntil(30.1f);
    point->controlTeam = LogicUnitTeam::Team1;
    // This first call brings the clock into line with the steps, so that the next one measures a
    // single full step.
    NextStepGain(LogicUnitTeam::Team1);
    EXPECT_NEAR(NextStepGain(LogicUnitTeam::Team1), 0.333f, 0.001f) << "nobody on the point";
    for (std::int32_t p : {0, 1, 2}) Enter(p, 0);
    // The commands of Enter take effect while ticks run, so one step is let pass before the gain
    // with three players is measured.
    NextStepGain(LogicUnitTeam::Team1);
    EXPECT_NEAR(NextStepGain(LogicUnitTeam::Team1), 0.467f, 0.001f);
    EXPECT_EQ(GameVT::instance()->team1Score, mode->team1Score);
}

TEST_F(SinglePointTest, ANeutralPointScoresNothingButStillPublishesTheScores) {
    Build();
    // Written to the mode and read back from GameVT, which shows that publishing does not depend
    // on a team scoring.
    mode->team2Score = 12.0f;
    RunUntil(31.0f);
    EXPECT_EQ(mode->team1Score, 0.0f);
    EXPECT_EQ(GameVT::instance()->team2Score, 12.0f);
}

TEST_F(SinglePointTest, AScoreThatWouldPassTheTargetWaitsAtNinetyNineAndAHalf) {
    Build();
    RunUntil(30.1f);
    point->controlTeam = LogicUnitTeam::Team1;
    // One step of 0.333 would make 100.233, so the score is set back to 99.5 and overtime begins.
    mode->team1Score = 99.9f;
    NextStepGain(LogicUnitTeam::Team1);
    EXPECT_EQ(mode->team1Score, 99.5f) << "set back while overtime refuses";
    EXPECT_TRUE(critical->critical());
    Enter(0, 0);
    Enter(3, 0);  // an enemy beside the owner keeps restarting the countdown
    RunUntil(60.0f);
    // While overtime lasts the score moves between 99.5 and the target: 99.5 + 0.333 = 99.833
    // stands, and the next step would pass 100 and falls back again.
    EXPECT_GE(mode->team1Score, 99.5f);
    EXPECT_LT(mode->team1Score, 100.0f);
    EXPECT_TRUE(critical->critical());
    EXPECT_EQ(GameManager::finishData(), nullptr);
    Leave(3);
    RunUntil(80.0f);
    ASSERT_NE(GameManager::finishData(), nullptr);
    EXPECT_EQ(GameManager::finishData()->winner, LogicUnitTeam::Team1);
    EXPECT_EQ(mode->team1Score, 100.0f);
    EXPECT_FALSE(critical->critical());
    EXPECT_TRUE(log.Has(engine::LogType::Log, "Team1 Wins"));
}

TEST_F(SinglePointTest, AChangeOfOwnerEndsOvertimeAndTheNewOwnerKeepsItsScore) {
    Build();
    RunUntil(30.1f);
    point->controlTeam = LogicUnitTeam::Team1;
    mode->team1Score = 99.9f;
    mode->team2Score = 40.0f;
    RunUntil(31.0f);
    ASSERT_TRUE(critical->critical());
    // Three Team2 players take the point with no defender on it; the guard bounds the wait at 3000
    // ticks, 100 seconds at 30 ticks per second.
    for (std::int32_t p : {3, 4, 5}) Enter(p, 0);
    for (int guard = 0; guard < 3000 && point->controlTeam == LogicUnitTeam::Team1; ++guard) Tick();
    // The point may pass to neutral before it goes to Team2, so the test asks only that Team1 has
    // lost it and that GameVT agrees with the point.
    EXPECT_NE(point->controlTeam, LogicUnitTeam::Team1);
    EXPECT_FALSE(critical->critical()) << "the take-over ends overtime";
    EXPECT_EQ(GameVT::instance()->controlTeam, point->controlTeam);
    EXPECT_GE(mode->team1Score, 99.5f) << "the old owner's score stays where it was";
    EXPECT_LT(mode->team1Score, 100.0f);
    EXPECT_GE(mode->team2Score, 40.0f);
}

}  // namespace
