/*
 * Exercises the PP economy: starting balances, spending, kill and assist payments, bounty growth
 * and timed income. Tests call PayKill directly with killer, victim and helpers, then compare the
 * stored data with the announcements collected by the fixture. The static entries reach the
 * manager through its current instance, so they are also tried when none exists and after it has
 * been destroyed in the middle of a payment.
 */
#include "modes/player_pp_manager.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/global_game_event.h"
#include "core/logic_time.h"
#include "match/game_manager.h"
#include "modes/control_point.h"
#include "modes/support/mode_scene.h"
#include "variables/game_vt.h"

namespace {

class PPTest : public modestest::ModeScene {
protected:
    void Start(std::int32_t players) {
        MakeMatch(players);
        pp = MakeBehaviour<PlayerPPManager>("PP");
        GlobalGameEvent::AddEventHandler<PPManager_KillAssitPP>(
            GameEventHandlerWithArgs::From(this, [this](const GameEventArgs& a) {
                // The message is copied by value, because the tests read it after the event has
                // been handled.
                payments.push_back(*static_cast<PPManager_KillAssitPP*>(a.message));
            }));
        Tick();
    }
    // Dereferences the lookup without a check, so the id must belong to a player of the match.
    PlayerPPManager::PlayerPPData& data(std::int32_t id) { return *pp->Find(id); }

    PlayerPPManager* pp = nullptr;
    std::vector<PPManager_KillAssitPP> payments;
};

TEST_F(PPTest, EveryPlayerStartsWithFiveHundredAndABountyOfAHundred) {
    Start(4);
    for (std::int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(data(i).pp, 500);
        EXPECT_EQ(data(i).totalPP, 500);
        EXPECT_EQ(data(i).bounty(), 100);
    }
    EXPECT_TRUE(PlayerPPManager::ValidatePP(0, 500));
    EXPECT_FALSE(PlayerPPManager::ValidatePP(0, 501));
    EXPECT_FALSE(PlayerPPManager::ValidatePP(4, 0)) << "not a player";
    // Spending lowers the balance and counts as consumption but leaves the total alone: Team1's
    // two players still add up to 1000 at the end of this test.
    PlayerPPManager::ConsumePP(0, 200);
    EXPECT_EQ(data(0).pp, 300);
    EXPECT_EQ(data(0).totalPPConsume, 200);
    // A fifth of the 333, truncated to 66, is added to the starting base of 100.
    PlayerPPManager::AddBaseBounty(0, 333);
    EXPECT_EQ(data(0).baseBounty, 166);
    EXPECT_EQ(PlayerPPManager::GetAllTotalPP(LogicUnitTeam::Team1), 1000);
}

TEST_F(PPTest, KillOfABountyOfAHundredInTeamsOfFive) {
    Start(10);
    // The killer is paid the victim's bounty of 100 before it rises by 10. The other payments use
    // the new 110: the helper gets half, 55, and players 7 to 9 get 110 * 0.5 / 4 = 13.75 each,
    // rounded to 14. The helper takes no team share on top.
    pp->PayKill(5, 0, {6});  // Team2's player 5 kills Team1's player 0, helped by 6
    EXPECT_EQ(data(5).pp, 600);
    EXPECT_EQ(data(5).bonusBounty, 50);
    EXPECT_EQ(data(0).bonusBounty, 10);
    EXPECT_EQ(data(0).bounty(), 110);
    EXPECT_EQ(data(6).pp, 555);
    EXPECT_EQ(data(6).bonusBounty, 10);
    for (std::int32_t other : {7, 8, 9}) EXPECT_EQ(data(other).pp, 514) << "player " << other;
    for (std::int32_t teammate : {1, 2, 3, 4}) EXPECT_EQ(data(teammate).pp, 500);
    // One announcement for the killer, one for the helper and one for each of the other three
    // teammates.
    ASSERT_EQ(payments.size(), 5u);
    EXPECT_TRUE(payments[0].isKill);
    EXPECT_EQ(payments[0].addPP, 100);
}

TEST_F(PPTest, ADeathWithoutAKillerPaysTheWholeOtherTeamItsShare) {
    Start(4);
    // A killer id of -1 stands for no killer, so the team share is divided by both players instead
    // of by the killer's teammates.
    pp->PayKill(-1, 0, {});
    EXPECT_EQ(data(0).bonusBounty, 10);
    // 110 * 0.5 / 2 = 27.5, to the even neighbour.
    EXPECT_EQ(data(2).pp, 528);
    EXPECT_EQ(data(3).pp, 528);
}

TEST_F(PPTest, AKillerAloneInItsTeamDividesByNobody) {
    Start(2);
    pp->PayKill(1, 0, {});
    EXPECT_EQ(data(1).pp, 600);
    EXPECT_EQ(payments.size(), 1u) << "no team share and no division by zero";
}

TEST_F(PPTest, TheScaleRaisesPaymentsButTheAnnouncementKeepsTheBaseAmount) {
    Start(10);
    PlayerPPManager::SetPPScale(6, 1.5f);
    pp->PayKill(5, 0, {6});
    // 55 * 1.5 = 82.5 is paid as 83, while the announcement checked below still says 55.
    EXPECT_EQ(data(6).pp, 500 + 83);
    EXPECT_EQ(payments[1].playerId, 6);
    EXPECT_EQ(payments[1].addPP, 55);
}

TEST_F(PPTest, TheBonusBountyStopsAtTheTop) {
    Start(4);
    pp->topBounty = 120;
    data(2).bonusBounty = 100;
    std::vector<std::int32_t> rises;
    GlobalGameEvent::AddEventHandler<PPManager_AddBounty>(
        GameEventHandlerWithArgs::From(this, [&](const GameEventArgs& a) {
            rises.push_back(static_cast<PPManager_AddBounty*>(a.message)->addBounty);
        }));
    pp->PayKill(2, 0, {});
    pp->PayKill(2, 1, {});
    EXPECT_EQ(data(2).bonusBounty, 120);
    // The first kill would add 50 but has room for only 20. The second adds nothing and is
    // announced all the same. The victims' own rises do not appear in this list.
    EXPECT_EQ(rises, (std::vector<std::int32_t>{20, 0}));
}

TEST_F(PPTest, TimerPaysFifteenSecondsAfterTheHomesOpenWithPointsOwned) {
    Start(4);
    auto* owned = MakeBehaviour<ControlPoint>("Owned");
    owned->controlTeam = LogicUnitTeam::Team2;
    // Timed income looks for owned points in the GameVT slots, so the point has to be entered
    // there.
    GameVT::instance()->controlPoint2 = owned;
    RunUntil(20.0f);
    EXPECT_EQ(data(0).pp, 500) << "nothing before the homes open";
    GameManager::HomeOpen();
    // The 15 s are counted from the opening and not from the match start, so later times are
    // measured from here.
    const float opened = LogicTime::logicTime();
    RunUntil(opened + 14.9f);
    EXPECT_EQ(data(0).pp, 500);
    RunUntil(opened + 15.1f);
    EXPECT_EQ(data(0).pp, 515);
    EXPECT_EQ(data(2).pp, 520) << "five more for the point Team2 owns";
    RunUntil(opened + 30.1f);
    // A second payment of 15 shows that the timer repeats.
    EXPECT_EQ(data(0).pp, 530);
}

// Start is not called, so no manager exists: checks fail even for a price of 0, sums are 0 and the
// scale is a neutral 1.
TEST_F(PPTest, StaticEntriesWithoutAManager) {
    EXPECT_FALSE(PlayerPPManager::ValidatePP(0, 0));
    EXPECT_EQ(PlayerPPManager::GetTotalPP(0), 0);
    EXPECT_EQ(PlayerPPManager::GetPPScale(0), 1.0f);
    PlayerPPManager::ConsumePP(0, 10);  // ignored
}

}  // namespace

namespace {

TEST_F(PPTest, AListenerMayDestroyTheManagerInTheMiddleOfAPayment) {
    Start(10);
    int announced = 0;
    GlobalGameEvent::AddEventHandler<PPManager_AddPP>(GameEventHandler::From(this, [&] {
        // The second announcement destroys the manager while its PayKill is still on the call
        // stack. PayKill has to notice this after announcing and leave without touching its
        // members or paying anyone else.
        if (++announced == 2) engine::Object::DestroyImmediate(&pp->node());
    }));
    // PayKill runs on a component that is gone by the time it returns, so afterwards only the
    // static entries are used.
    PlayerPPManager* manager = pp;
    manager->PayKill(5, 0, {6});
    EXPECT_EQ(announced, 2) << "nothing more after the manager went";
    EXPECT_EQ(PlayerPPManager::instance(), nullptr);
    EXPECT_FALSE(PlayerPPManager::ValidatePP(5, 0));
}

}  // namespace
