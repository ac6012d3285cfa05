// The adapter takes what the HUD reads from the battle's own managers: every player's score
// record and PP total, the local player's PP, the resource mode's values and its points, and the
// flags of the heroes; nothing lingers from a previous frame.
#include <gtest/gtest.h>

#include "modes/control_point.h"
#include "modes/player_pp_manager.h"
#include "modes/player_score_manager.h"
#include "modes/res_load_game_mode.h"
#include "ui/battle/battle_readings.h"
#include "ui/battle/support/hud_fixture.h"

namespace {

class ReadingsAdapter : public hudtest::HudTest {};

TEST_F(ReadingsAdapter, TakesScoresPPAndTheModeFromTheirManagers) {
    StartDriver();
    auto* scores = MakeUnit<PlayerScoreManager>("Scores");
    PlayerScoreData alice;
    alice.playerId = 0;
    alice.kill = 3;
    alice.death = 2;
    alice.assist = 1;
    PlayerScoreData bob;
    bob.playerId = 5;
    bob.kill = 1;
    scores->playerScores = {alice, bob};
    auto* pp = MakeUnit<PlayerPPManager>("PP");
    PlayerPPManager::PlayerPPData mine;
    mine.playerId = 0;
    mine.pp = 340;
    mine.totalPP = 900;
    PlayerPPManager::PlayerPPData theirs;
    theirs.playerId = 5;
    theirs.pp = 10;
    theirs.totalPP = 1200;
    pp->playerPPData = {mine, theirs};
    auto* mode = MakeUnit<ResLoadGameMode>("Mode");
    mode->team1BucketScore = 12.5f;
    mode->team2BucketScore = 30.0f;
    mode->team2BucketScoreSpeed = 2;
    mode->isResPointOpen = true;
    auto* point = MakeUnit<ControlPoint>("Point");
    point->controlPointName = "ResPoint_N";
    point->controlTeam = LogicUnitTeam::Team2;
    point->occupationProgress = -0.25f;
    mode->resPoints = {engine::Ref<ControlPoint>(point)};

    hud::BattleReadings r;
    r.scores[42] = hud::ScoreRecord{42, 9, 9, 9};  // a stale row from an earlier frame
    hud::FillReadingsFromBattle(r);

    ASSERT_EQ(r.scores.size(), 2u);
    EXPECT_EQ(r.scores.at(0).kill, 3);
    EXPECT_EQ(r.scores.at(0).death, 2);
    EXPECT_EQ(r.scores.at(0).assist, 1);
    EXPECT_EQ(r.scores.at(5).kill, 1);
    EXPECT_EQ(r.ppTotal.at(0), 900);
    EXPECT_EQ(r.ppTotal.at(5), 1200);
    EXPECT_TRUE(r.mode.hasResLoadMode);
    EXPECT_FLOAT_EQ(r.mode.team1BucketScore, 12.5f);
    EXPECT_FLOAT_EQ(r.mode.team2BucketScore, 30.0f);
    EXPECT_FLOAT_EQ(r.mode.team2BucketScoreSpeed, 2.0f);
    EXPECT_TRUE(r.mode.isResPointOpen);
    EXPECT_FLOAT_EQ(r.mode.resBucketSize, mode->resBucketSize);
    const hud::PointState p = r.PointOf(point);
    EXPECT_EQ(p.controlPointName, "ResPoint_N");
    EXPECT_EQ(p.controlTeam, LogicUnitTeam::Team2);
    EXPECT_FLOAT_EQ(p.occupationProgress, -0.25f);
}

TEST_F(ReadingsAdapter, WithoutManagersEverythingKeepsItsDefault) {
    hud::BattleReadings r;
    r.pp = 77;
    r.ppTotal[1] = 5;
    r.mode.hasResLoadMode = true;
    hud::FillReadingsFromBattle(r);
    EXPECT_EQ(r.pp, 0);
    EXPECT_TRUE(r.ppTotal.empty());
    EXPECT_TRUE(r.scores.empty());
    EXPECT_TRUE(r.items.empty());
    EXPECT_TRUE(r.points.empty());
    EXPECT_FALSE(r.mode.hasResLoadMode);
    EXPECT_FALSE(r.hasFollowTarget);
}

}  // namespace
