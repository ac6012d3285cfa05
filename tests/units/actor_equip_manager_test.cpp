/*
 * Tests buying, upgrading and selling equipment through ActorEquipManager's static commands, and
 * what follows from that: PP and bounty, slots, chain levels, bonuses, effects, events and the
 * shop's display queries. Most tests call StartTwoPlayers first, because it fetches the manager
 * that the helpers read and empties the seen record. The helpers turn equipment ids into the offer
 * indices that the commands take. Results are read back from the manager's per-player data, from
 * the static Purse and from seen, which holds bonus and effect steps in the order they ran.
 */
#include "units/actor_equip_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/global_game_event.h"
#include "units/equipment.h"
#include "units/support/loadout_battle.h"

namespace {

using loadouttest::Purse;
using loadouttest::seen;
using M = ActorEquipManager;

// Reduces the record to its step names, so that a whole sequence can be compared at once.
std::vector<std::string> What() {
    std::vector<std::string> out;
    for (const auto& s : seen) out.push_back(s.what);
    return out;
}

class ActorEquipManagerTest : public loadouttest::LoadoutBattle {
protected:
    void SetUp() override {
        LoadoutBattle::SetUp();
        UseAssets("equip");
    }
    /// Player 0 (local, Avril) and player 1 (Doctor), both offered every hero's equipment.
    void StartTwoPlayers() {
        AddPlayer(2);
        AddPlayer(1);
        Spawn("Prefabs/EquipManager");
        Start();
        manager = M::instance();
        ASSERT_NE(manager, nullptr);
        // Drops whatever was recorded during start-up, so seen[0] is the first step of a test's
        // first purchase.
        seen.clear();
    }
    // Gives 0 for an id that is not offered, which is also the index of the first offer. Buy or
    // Sell with such an id would therefore act on the first equipment instead of failing.
    int Offer(int equipId, int player = 0) const { return manager->GetActorEquipIndexByID(player, equipId); }
    // A slot of -1 leaves the choice of slot to the manager.
    bool Buy(int equipId, int player = 0, int slot = -1) {
        return M::EquipCommand(player, Offer(equipId, player), slot);
    }
    bool Sell(int equipId, int player = 0) { return M::DisarmCommand(player, Offer(equipId, player)); }
    const M::ActorEquipData& Data(int player = 0) const {
        return manager->actorEquipDatas[static_cast<std::size_t>(player)];
    }
    // The cost stored in the slot that holds this equipment, or -1 when no slot holds it. Slots
    // are matched by offer index, not by equipment id.
    int SlotCost(int equipId, int player = 0) const {
        for (const auto& slot : Data(player).equipped)
            if (slot && slot->index == Offer(equipId, player)) return slot->cost;
        return -1;
    }

    M* manager = nullptr;
};

TEST_F(ActorEquipManagerTest, OfferIsEveryHerosEquipmentThenTheHerosOwn) {
    StartTwoPlayers();
    ASSERT_EQ(Data(0).equipments.size(), 14u);
    EXPECT_EQ(Data(0).equipments.back()->equipName, "AvrilGun");
    EXPECT_EQ(Data(1).equipments.size(), 13u) << "Doctor is offered no hero equipment";
    EXPECT_EQ(Data(0).actorId, 2);
    EXPECT_EQ(Offer(11), 0);
    // Avril's own gun follows the 13 shared entries at indices 0 to 12, hence 13.
    EXPECT_EQ(Offer(81), 13);
    EXPECT_EQ(Offer(81, 1), 0) << "not offered: 0";
}

TEST_F(ActorEquipManagerTest, FilledOfferKeepsItsOrderAndEmptiesUnknownAndRepeatedEntries) {
    // 999 does not exist and the second 11 is a repeat. Their places stay in the list as empty
    // entries, so the indices of the others do not shift.
    AddPlayer(2, std::vector<int>{12, 11, 999, 11});
    Spawn("Prefabs/EquipManager");
    Start();
    manager = M::instance();
    const auto& offer = Data(0).equipments;
    ASSERT_EQ(offer.size(), 4u);
    EXPECT_EQ(offer[0]->equipId, 12);
    EXPECT_EQ(offer[1]->equipId, 11);
    EXPECT_FALSE(offer[2]);
    EXPECT_FALSE(offer[3]);
    EXPECT_TRUE(log.Has(engine::LogType::Error, "no equipment 999 at index 2"));
    EXPECT_TRUE(log.Has(engine::LogType::Error, "equipment 11 repeated at index 3"));
    // An emptied place cannot be bought, and the attempt leaves the starting 1000 PP untouched.
    EXPECT_FALSE(M::EquipCommand(0, 3, -1));
    EXPECT_EQ(Purse::pp[0], 1000);
}

TEST_F(ActorEquipManagerTest, UpgradeReplacesTheLowerLevelInItsSlot) {
    StartTwoPlayers();
    EXPECT_FALSE(Buy(12)) << "level 2 needs level 1";
    EXPECT_EQ(Purse::pp[0], 1000);
    ASSERT_TRUE(Buy(11));
    ASSERT_TRUE(Buy(12));
    EXPECT_EQ(Data().equippedCount, 1);
    EXPECT_EQ(SlotCost(12), 250) << "the slot carries both levels' costs";
    EXPECT_EQ(Purse::pp[0], 750);
    EXPECT_EQ(Purse::bounty[0], 250);
    EXPECT_EQ(Data().equipTypeLevel.at(1), 2);
    EXPECT_EQ(Data().addHp, 1) << "the sums count held equipment only";
    // The first purchase applies the bonus and then enters the effect. The upgrade does two such
    // rounds: taking Boots1 out swaps the bonus and exits its effect, then putting Boots2 in swaps
    // the bonus again and enters the new effect.
    EXPECT_EQ(What(), (std::vector<std::string>{"bonus+", "enter:Boots1", "bonus-", "bonus+", "exit:Boots1",
                                                "bonus-", "bonus+", "enter:Boots2"}));
    EXPECT_EQ(seen[1].actor, "Hero0") << "the effect runs on the buyer's hero";
}

TEST_F(ActorEquipManagerTest, DisarmReturnsNoPPAndRestartsTheChain) {
    StartTwoPlayers();
    ASSERT_TRUE(Buy(11));
    ASSERT_TRUE(Buy(12));
    ASSERT_TRUE(Buy(13));
    // The slot cost grows along the chain: 250 after level 2, and level 3 adds 200.
    EXPECT_EQ(SlotCost(13), 450);
    EXPECT_EQ(Purse::bounty[0], 450);
    ASSERT_TRUE(Sell(13));
    // 1000 - 450 = 550, the same as before the sale.
    EXPECT_EQ(Purse::pp[0], 550) << "no PP back";
    EXPECT_EQ(Purse::bounty[0], 0) << "the bounty goes down by the slot cost";
    EXPECT_EQ(Data().equippedCount, 0);
    EXPECT_EQ(Data().addHp, 0);
    EXPECT_EQ(M::GetCurrentLevel(0, Offer(13)), 0);
    EXPECT_FALSE(Buy(12)) << "only level 1 of the chain can follow";
    EXPECT_TRUE(Buy(11));
    EXPECT_FALSE(Sell(21)) << "not held: nothing changes";
}

TEST_F(ActorEquipManagerTest, FiveSlotsBlockANewChainButNotAnUpgrade) {
    StartTwoPlayers();
    // One equipment from each of five chains fills the five slots.
    for (int id : {11, 21, 31, 41, 51}) ASSERT_TRUE(Buy(id)) << id;
    EXPECT_EQ(Data().equippedCount, 5);
    const int pp = Purse::pp[0];
    EXPECT_FALSE(Buy(61));
    EXPECT_EQ(Purse::pp[0], pp);
    // Boots1 leaves its slot before Boots2 needs one, so the count stays at 5 throughout the
    // check.
    EXPECT_TRUE(Buy(12)) << "the upgrade frees its own slot first";
    EXPECT_EQ(Data().equippedCount, 5);
    EXPECT_EQ(M::maxEquipCount(), 5);
}

TEST_F(ActorEquipManagerTest, NegativeTypeIdsNeedNoLevelAndReplaceEachOther) {
    StartTwoPlayers();
    ASSERT_TRUE(Buy(71));
    EXPECT_EQ(Data().equipTypeLevel.count(-1), 0u) << "no level record";
    ASSERT_TRUE(Buy(72));
    EXPECT_EQ(Data().equippedCount, 1);
    EXPECT_EQ(SlotCost(71), -1) << "OrbA left its slot";
    // A replacement carries the earlier cost along just as an upgrade does: 90 + 95 = 185 in one
    // slot.
    EXPECT_EQ(SlotCost(72), 90 + 95);
    EXPECT_TRUE(M::ShouldDisplay(0, Offer(71)));
}

TEST_F(ActorEquipManagerTest, BonusIsOneRunPerPlayerWithTheLevelSumEntries) {
    StartTwoPlayers();
    ASSERT_TRUE(Buy(31));  // adds no levels
    ASSERT_EQ(What(), (std::vector<std::string>{"bonus+", "enter:Charm"}))
        << "no revert precedes the first bonus";
    EXPECT_FLOAT_EQ(seen[0].addHp, 5.0f) << "entry 0 of the hp table";
    EXPECT_FLOAT_EQ(seen[0].addDamageScale, 1.0f);
    ASSERT_TRUE(Buy(11, 1));  // player 1's bonus is a run of its own
    ASSERT_TRUE(Buy(21));
    ASSERT_TRUE(Buy(11));
    ASSERT_GE(seen.size(), 2u);
    // A purchase ends with "bonus+" and then "enter:...", so the latest bonus is the entry before
    // the last.
    const auto& last = seen[seen.size() - 2];
    EXPECT_EQ(last.what, "bonus+");
    EXPECT_EQ(last.actor, "Hero0");
    EXPECT_FLOAT_EQ(last.addHp, 100.0f);
    EXPECT_FLOAT_EQ(last.addDamageScale, 1.1f);
    // Counts bonuses still running for each hero. Hero0 buys three times, so its steps are +1,
    // then -1 +1 twice, which leaves 1; a missing revert would leave more.
    int open0 = 0, open1 = 0;
    for (const auto& s : seen) {
        const int step = s.what == "bonus+" ? 1 : s.what == "bonus-" ? -1 : 0;
        (s.actor == "Hero0" ? open0 : open1) += step;
    }
    EXPECT_EQ(open0, 1);
    EXPECT_EQ(open1, 1);
}

TEST_F(ActorEquipManagerTest, LocalEventsReachTheManagersHandlersOthersOnlyTheGlobalOnes) {
    StartTwoPlayers();
    std::vector<std::string> own, global;
    using Handler = GameEventHandlerWithArgs;
    manager->dispatcher().AddEventHandler<ActorEquip_Equip>(Handler::From(&own, [&](const GameEventArgs& a) {
        own.push_back(static_cast<ActorEquip_Equip*>(a.message)->equip->equipName);
    }));
    GlobalGameEvent::AddEventHandler<ActorEquip_Equip>(Handler::From(&global, [&](const GameEventArgs& a) {
        const auto* message = static_cast<ActorEquip_Equip*>(a.message);
        global.push_back(message->equip->equipName + "@" + message->actor->node().name());
    }));
    GlobalGameEvent::AddEventHandler<ActorEquip_Disarm>(Handler::From(&own, [&](const GameEventArgs& a) {
        global.push_back("-" + static_cast<ActorEquip_Disarm*>(a.message)->equip->equipName);
    }));
    // Player 0 is the local one, so only the first purchase reaches the manager's own handler.
    // Player 1's upgrade raises a disarm for Boots1 before the equip for Boots2, which is why
    // "-Boots1" stands between the two.
    ASSERT_TRUE(Buy(11, 0));
    ASSERT_TRUE(Buy(11, 1));
    ASSERT_TRUE(Buy(12, 1));
    EXPECT_EQ(own, (std::vector<std::string>{"Boots1"}));
    EXPECT_EQ(global, (std::vector<std::string>{"Boots1@Hero0", "Boots1@Hero1", "-Boots1", "Boots2@Hero1"}));
}

TEST_F(ActorEquipManagerTest, ShopShowsTheNextLevelOfEveryChainAndTheOwnedTop) {
    StartTwoPlayers();
    ASSERT_TRUE(Buy(21));
    ASSERT_TRUE(Buy(22));
    ASSERT_TRUE(Buy(31));
    struct Case {
        int equipId;
        bool shown;
        int current, max;
        int next;  // 0: none
    };
    // A chain shows the level after the one owned, or its top once that is owned. With 21 and 22
    // bought, only 91 is shown of that chain. The current level belongs to the player's chain, so
    // 21, 22 and 91 all give 2, whereas next follows the equipment asked about: 21 gives 22
    // although it is already owned. For 71, whose type id is negative, both levels are 0 and next
    // is 71 itself.
    const std::vector<Case> cases = {
        {11, true, 0, 3, 12},  {12, false, 0, 3, 13}, {13, false, 0, 3, 0},  // unowned chain
        {21, false, 2, 3, 22}, {22, false, 2, 3, 91}, {91, true, 2, 3, 0},   // level 2 of 3 owned
        {31, true, 1, 1, 0},                                                 // the owned top
        {71, true, 0, 0, 71},  {101, true, 0, 1, 0},  // a type id below 0 is always shown
    };
    for (const Case& c : cases) {
        const int index = Offer(c.equipId);
        EXPECT_EQ(M::ShouldDisplay(0, index), c.shown) << c.equipId;
        EXPECT_EQ(M::GetCurrentLevel(0, index), c.current) << c.equipId;
        EXPECT_EQ(M::GetMaxLevel(0, index), c.max) << c.equipId;
        const BaseActorEquipSO* next = M::GetNextLevelEquip(0, index);
        EXPECT_EQ(next != nullptr ? next->equipId : 0, c.next) << c.equipId;
        EXPECT_FALSE(M::Conflict(0, index));
    }
}

TEST_F(ActorEquipManagerTest, BadCommandsAreRefusedLoggedAndChangeNothing) {
    AddPlayer(2);
    AddPlayerWithoutHero(1);
    Spawn("Prefabs/EquipManager");
    Start();
    manager = M::instance();
    // Occupies slot 2 for the "occupied slot" case and leaves 1000 - 120 = 880 PP, the amount the
    // refused commands must not change.
    ASSERT_TRUE(Buy(21, 0, 2));
    struct Case {
        const char* what;
        int player, index, slot;
        const char* logged;
    };
    // The rows with a bad slot or no hero use offer index 0, a valid first level, so that the
    // refusal comes from the fault named. Valid slots are 0 to 4, and index 14 is one past Avril's
    // last offer.
    const std::vector<Case> cases = {
        {"unknown player", 2, 0, -1, "no player 2"},
        {"negative player", -1, 0, -1, "no player -1"},
        {"offer index past the end", 0, 14, -1, "no equipment at offer index 14"},
        {"negative offer index", 0, -3, -1, "no equipment at offer index -3"},
        {"slot past the last", 0, 0, 5, "no slot 5"},
        {"occupied slot", 0, 0, 2, "slot 2 is taken"},
        {"player without a hero", 1, 0, -1, "the player has no actor"},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so a message from an earlier row cannot satisfy the check.
        log.Clear();
        EXPECT_FALSE(M::EquipCommand(c.player, c.index, c.slot)) << c.what;
        EXPECT_TRUE(log.Has(engine::LogType::Warning, c.logged)) << c.what;
    }
    EXPECT_EQ(Data().equippedCount, 1);
    EXPECT_EQ(Purse::pp[0], 880);
    EXPECT_TRUE(Buy(11, 0, 3)) << "a free slot is taken as given";
    EXPECT_TRUE(Data().equipped[3].has_value());
    EXPECT_FALSE(M::DisarmCommand(0, 99));
    EXPECT_TRUE(log.Has(engine::LogType::Warning, "no equipment at offer index 99"));
}

TEST_F(ActorEquipManagerTest, FailingEffectRollsThePurchaseBack) {
    StartTwoPlayers();
    ASSERT_TRUE(Buy(21));
    ASSERT_TRUE(Buy(22));
    const int pp = Purse::pp[0];
    const int bounty = Purse::bounty[0];
    // Blade2 is owned, so the level check passes and the purchase gets as far as the effect, which
    // then fails.
    EXPECT_FALSE(Buy(91)) << "Cursed is level 3 of the blade chain and its effect fails";
    EXPECT_TRUE(log.Has(engine::LogType::Error, "Hero0 Apply Equip Cursed Error: InvalidOperationException"));
    EXPECT_EQ(Purse::pp[0], pp) << "no PP spent for nothing";
    EXPECT_EQ(Purse::bounty[0], bounty);
    EXPECT_EQ(SlotCost(22), 300) << "the upgraded level is back in its slot";
    EXPECT_EQ(Data().equipTypeLevel.at(2), 2);
    EXPECT_EQ(Data().addAtk, 2);
    EXPECT_EQ(Data().equippedCount, 1);
    // An upgrade exits the old level's effect before entering the new one, so undoing it has to
    // enter Blade2 again, and that is the last step recorded.
    EXPECT_EQ(What().back(), "enter:Blade2");
}

TEST_F(ActorEquipManagerTest, ChainLevelGapsAreLoggedAtMatchStart) {
    // Replaces the assets chosen in SetUp. It has to come before Start, when the chains are
    // checked.
    UseAssets("equip_bad");
    AddPlayer(2);
    Add<M>("EquipManager");
    Start();
    EXPECT_TRUE(log.Has(engine::LogType::Error, "Equip Type Id 7 level error on equip 6"));
    ASSERT_EQ(M::instance()->equipTypeMaxLevel.at(7).size(), 2u) << "the chain is used as it is";
}

// Uses no fixture, so no manager exists. The static functions must then answer false, 0 or null
// instead of reaching for an instance.
TEST(ActorEquipManagerAbsent, StaticEntriesAnswerNeutrally) {
    EXPECT_FALSE(M::EquipCommand(0, 0, -1));
    EXPECT_FALSE(M::DisarmCommand(0, 0));
    EXPECT_FALSE(M::ShouldDisplay(0, 0));
    EXPECT_EQ(M::GetCurrentLevel(0, 0), 0);
    EXPECT_EQ(M::GetMaxLevel(0, 0), 0);
    EXPECT_EQ(M::GetNextLevelEquip(0, 0), nullptr);
    EXPECT_EQ(M::maxEquipCount(), 0);
}

}  // namespace
