/*
 * Drives a PlayerScoreManager through actor messages and checks the per-player records, the team
 * totals and the kill announcements it derives from them. The Start, Damage and Die helpers stand
 * in for combat: they send Actor_ReceiveDamage and Actor_Dead through the victim's own dispatcher,
 * and a global handler copies each PlayerScore_Kill into kills. Start has to come first, because
 * it creates the match, the manager and that handler. The bonus tests skip combat, write record
 * fields directly and call OnGameFinished, so their expected scores depend on those fields and the
 * bonus settings alone.
 */
#include "modes/player_score_manager.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/global_game_event.h"
#include "core/logic_time.h"
#include "modes/mode_hooks.h"
#include "modes/support/mode_scene.h"

namespace {

class ScoreTest : public modestest::ModeScene {
protected:
    // With four players, ids 0 and 1 are Team1 and ids 2 and 3 are Team2; the victims and killers
    // chosen in the tests rely on this split.
    void Start(std::int32_t players) {
        MakeMatch(players);
        scores = MakeBehaviour<PlayerScoreManager>("Scores");
        // Each announcement is stored as a copy, so a test can inspect it after the handler has
        // returned.
        GlobalGameEvent::AddEventHandler<PlayerScore_Kill>(GameEventHandlerWithArgs::From(
            this,
            [this](const GameEventArgs& a) { kills.push_back(*static_cast<PlayerScore_Kill*>(a.message)); }));
        // One tick runs before the test sends messages, so the manager is exercised in a running
        // match.
        Tick();
    }
    // An attacker of -1 sends damage without a sender and leaves LastDamageSender as it was.
    void Damage(std::int32_t victim, std::int32_t attacker, std::int32_t amount) {
        auto* message = GameEvent::Create<Actor_ReceiveDamage>();
        message->sender = attacker >= 0 ? hero(attacker) : nullptr;
        message->damageReceive = amount;
        hero(victim)->dispatcher().SendMessage(message);
        if (attacker >= 0) hero(victim)->LastDamageSender = hero(attacker);
    }
    // Here the message names just the victim; the killer travels in LastDamageSender, which
    // therefore has to be set before the message is sent. A killer of -1 clears it, so an earlier
    // Damage call cannot supply one.
    void Die(std::int32_t victim, std::int32_t killer) {
        hero(victim)->LastDamageSender = killer >= 0 ? hero(killer) : nullptr;
        auto* message = GameEvent::Create<Actor_Dead>();
        message->actor = hero(victim);
        hero(victim)->dispatcher().SendMessage(message);
    }
    // Dereferences without a check, so the id must have a record; ids outside the match give null,
    // as the first test shows.
    PlayerScoreData& record(std::int32_t id) { return *scores->GetPlayerScore(id); }

    PlayerScoreManager* scores = nullptr;
    std::vector<PlayerScore_Kill> kills;
};

TEST_F(ScoreTest, RecordsPerPlayerWithTheirTeams) {
    Start(4);
    ASSERT_EQ(scores->playerScores.size(), 4u);
    EXPECT_EQ(record(1).team, LogicUnitTeam::Team1);
    EXPECT_EQ(record(2).team, LogicUnitTeam::Team2);
    EXPECT_EQ(scores->GetPlayerScore(-1), nullptr);
    EXPECT_EQ(scores->GetPlayerScore(4), nullptr);
}

// Player 0 ends with 3 kills, 2 assists and 1 death. Team1's kill total is 5 because player 1's
// two kills of player 3 count beside player 0's three, and its 2 deaths are both player 0's.
TEST_F(ScoreTest, DamageTotalsAndKdaOfKillsAssistsAndDeaths) {
    Start(4);
    Damage(2, 0, 120);
    EXPECT_EQ(record(0).damageDelt, 120);
    EXPECT_EQ(record(2).damageReceived, 120);
    EXPECT_EQ(scores->team2TotalReceiveDamage, 120);
    for (int i = 0; i < 3; ++i) Die(2, 0);
    for (int i = 0; i < 2; ++i) {
        // The hit is repeated in each round because a victim's queue of hits empties on death, so
        // one hit can earn one assist.
        Damage(3, 0, 10);
        Die(3, 1);
    }
    Die(0, 2);
    EXPECT_EQ(record(0).kill, 3);
    EXPECT_EQ(record(0).assist, 2);
    EXPECT_EQ(record(0).death, 1);
    EXPECT_NEAR(record(0).score, 819.512f, 0.001f);
    // The second death changes nothing else for player 0, so the drop from 819.512 to 800 shows
    // that a death recalculates the score.
    Die(0, 3);
    EXPECT_FLOAT_EQ(record(0).score, 800.0f);
    EXPECT_EQ(scores->team1TotalKill, 5);
    EXPECT_EQ(scores->team1TotalDeath, 2);
}

// The kill falls at 11.0 s, so the ten-second window reaches back to about 1.0 s: the hit at 0.5 s
// is outside, those at 1.1 s are inside. The expected single helper, player 3, rules out both the
// stale hit and the killer's own.
TEST_F(ScoreTest, AssistsCountHitsOfTheLastTenSecondsButNeverTheKiller) {
    Start(4);
    RunUntil(0.5f);
    Damage(2, 1, 5);  // 10.5 s before the kill: too old
    RunUntil(1.1f);
    Damage(2, 0, 5);  // the killer's own hit
    Damage(2, 3, 5);  // 9.9 s before the kill
    RunUntil(11.0f);
    Die(2, 0);
    EXPECT_EQ(record(1).assist, 0) << "10.5 s is too old";
    EXPECT_EQ(record(0).assist, 0) << "the killer never assists";
    EXPECT_EQ(record(3).assist, 1);
    ASSERT_EQ(kills.size(), 1u);
    ASSERT_NE(kills[0].helper, nullptr);
    ASSERT_EQ(kills[0].helper->size(), 1u);
    EXPECT_EQ((*kills[0].helper)[0], hero(3));
    EXPECT_TRUE(scores->hitRecords[2].empty()) << "the victim's queue empties on death";
}

// Damage leaves player 1 as LastDamageSender, but Die with -1 clears it, so the death has no
// killer while the recorded hit still earns player 1 the assist.
TEST_F(ScoreTest, AKillWithoutAKillerStillGivesAssists) {
    Start(4);
    Damage(2, 1, 5);
    Die(2, -1);
    ASSERT_EQ(kills.size(), 1u);
    EXPECT_EQ(kills[0].killer, nullptr);
    EXPECT_EQ(kills[0].killStreak, 0);
    EXPECT_FALSE(kills[0].firstBlood);
    EXPECT_EQ(record(1).assist, 1);
    EXPECT_EQ(record(2).death, 1);
}

TEST_F(ScoreTest, StreaksCapAtSixAndAnnounceFirstBloodTerminationAndTranscendence) {
    Start(4);
    // Seven kills go one past the cap: kills[5] reaches 6 and kills[6] stays there, still flagged
    // transcendent.
    for (int i = 0; i < 7; ++i) Die(2, 0);
    ASSERT_EQ(kills.size(), 7u);
    EXPECT_TRUE(kills[0].firstBlood);
    EXPECT_FALSE(kills[1].firstBlood);
    EXPECT_EQ(kills[5].killStreak, 6);
    EXPECT_TRUE(kills[5].transcendent);
    EXPECT_EQ(kills[6].killStreak, 6);
    EXPECT_TRUE(kills[6].transcendent) << "the seventh kill announces it again";
    EXPECT_EQ(record(0).killStreakRecord, 6);

    struct Case {
        int streak;
        bool terminated;
    };
    // Player 1 builds a streak on player 3 and is then killed by player 2, so kills.back() is
    // player 1's own death. Ending a streak of 2 is no termination, ending one of 3 is. The reset
    // to 0 checked at the end of each round lets the next case count from zero.
    for (const Case c : {Case{2, false}, Case{3, true}}) {
        for (int i = 0; i < c.streak; ++i) Die(3, 1);
        Die(1, 2);
        EXPECT_EQ(kills.back().terminated, c.terminated) << "streak " << c.streak;
        EXPECT_EQ(record(1).killStreak, 0);
    }
}

TEST_F(ScoreTest, KillsOfNonPlayersCountForTheKillerOnly) {
    Start(4);
    // The id is changed after Start, so the manager already has four records but can no longer
    // match this hero to one of them.
    hero(3)->PlayerId = -1;
    Die(3, 0);
    EXPECT_EQ(record(0).kill, 1);
    EXPECT_TRUE(kills.empty()) << "no announcement without a victim record";
}

class ScoreBonusTest : public ScoreTest {
protected:
    void Finish() { scores->OnGameFinished(); }
};

// The first two terms of each expected sum are the team rank bonuses for damage dealt and
// received, 500 for first and 400 for second. Players 2 and 3 have no damage, so both of their
// ties go to the lower id and player 2 takes 500 twice. The remaining terms come from the
// individual bonuses and the streak table.
TEST_F(ScoreBonusTest, TeamRanksIndividualBonusesAndStreakTable) {
    Start(4);
    // Team1: 0 and 1; Team2: 2 and 3.
    record(0).damageDelt = 300;
    record(1).damageDelt = 300;  // tie: the lower player id ranks first
    record(0).damageReceived = 10;
    record(1).damageReceived = 20;
    record(2).kill = 2;
    record(2).killStreakRecord = 3;
    record(3).assist = 1;
    record(0).contestTime = 4.0f;
    record(1).contestTime = 1.0f;
    // The team totals are set by hand next to the players' times and must match their sums: 4 + 1
    // for Team1 and 2 + 2 for Team2.
    scores->team1TotalContestTime = 5.0f;
    record(2).contestTime = 2.0f;
    record(3).contestTime = 2.0f;
    scores->team2TotalContestTime = 4.0f;
    Finish();
    // 0: dealt rank 0 (500) + received rank 1 (400) + contest share + damage dealt + zero-kill ties.
    struct Expect {
        std::int32_t id;
        float score;
    };
    for (const Expect e : {Expect{0, 500 + 400 + 100 + 100}, Expect{1, 400 + 500 + 100 + 100},
                           Expect{2, 500 + 500 + 100 + 200}, Expect{3, 400 + 400 + 100}}) {
        EXPECT_FLOAT_EQ(record(e.id).score, e.score) << "player " << e.id;
    }
}

// With one player per team, both rank first twice and get 500 + 500. The other individual bonuses
// are set to zero, so the extra 100 of player 0 can be traced to the tie at zero assists, which
// player 1 misses for lack of contest time.
TEST_F(ScoreBonusTest, WithoutAssistsInTheMatchEveryContestingPlayerIsTheMostAssisting) {
    Start(2);
    scores->team1TotalContestTime = 1.0f;
    scores->team2TotalContestTime = 0.0f;  // Team2 never stood on a point
    record(0).contestTime = 1.0f;
    scores->mostKillsBonus = scores->bestDamageAbsorberBonus = scores->bestDamageDealerBonus = 0;
    scores->mostEffectiveContestTimeBonus = 0;
    Finish();
    EXPECT_FLOAT_EQ(record(0).score, 500 + 500 + 100);
    EXPECT_FLOAT_EQ(record(1).score, 500 + 500) << "only the team rank bonuses";
}

TEST_F(ScoreBonusTest, BestPlayerIsTheFirstStrictlyHighestElseZero) {
    Start(4);
    // Starting at -1 distinguishes a hook that was not called from one that was handed player 0.
    std::int32_t handed = -1;
    // The hook captures a local by reference; ResetStatics clears ModeHooks in TearDown, before
    // another test could call it.
    ModeHooks::onBestPlayer = [&](std::int32_t id) { handed = id; };
    // With empty rank tables and zeroed bonuses the scores stay as the test sets them, which makes
    // the exact tie at 50 below possible.
    scores->teamDamageDeltBonus.clear();
    scores->teamDamageReceivedBonus.clear();
    scores->mostKillsBonus = scores->mostAssistsBonus = scores->bestDamageAbsorberBonus = 0;
    scores->bestDamageDealerBonus = scores->mostEffectiveContestTimeBonus = 0;
    // A player on neither team must be reported once in the log without stopping the search for
    // the best player.
    record(3).team = LogicUnitTeam::Neutral;
    Finish();
    EXPECT_EQ(handed, 0) << "nobody above 0";
    EXPECT_EQ(log.CountContaining("Find wrong team belonging error during checking bonus score."), 1u);
    record(1).score = 50.0f;
    record(3).score = 50.0f;
    Finish();
    EXPECT_EQ(handed, 1);
}

// Twelve players put ids 0 to 5 in Team1, ranked by damage 100 down to 95. Player 4 is fifth in
// damage dealt and, by the id tie-break, in damage received, which gives 100 + 100; player 5 is
// sixth and gets nothing.
TEST_F(ScoreBonusTest, TeamsOfMoreThanFiveNeverOverrunTheRankLists) {
    Start(12);
    for (std::int32_t i = 0; i < 12; ++i) record(i).damageDelt = 100 - i;
    Finish();
    EXPECT_FLOAT_EQ(record(5).score, 0.0f) << "the sixth of a team has no rank";
    EXPECT_FLOAT_EQ(record(4).score, 100.0f + 100.0f);
}

}  // namespace

namespace {

TEST_F(ScoreTest, AManagerDestroyedByTheEngineNoLongerHearsTheActors) {
    Start(4);
    // After this call scores dangles, so the checks below go through kills and the static
    // instance() instead.
    engine::Object::DestroyImmediate(&scores->node());
    Damage(2, 0, 10);
    Die(2, 0);
    EXPECT_TRUE(kills.empty());
    EXPECT_EQ(PlayerScoreManager::instance(), nullptr);
}

}  // namespace
