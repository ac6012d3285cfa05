/*
 * Drives the item shop through its static calls, with one scripted potion whose price, cooldown,
 * validity and failure a test can change between calls. A purchase is observed from three sides:
 * the potion's applied counter, the player's purse and the cooldown value, which is 1 when ready
 * and 0 just after a purchase. Refused and failing purchases must leave all three untouched. The
 * last test runs without the fixture, so the static calls find no manager.
 */
#include "units/actor_item_manager.h"

#include <gtest/gtest.h>

#include "engine/exception.h"
#include "units/support/loadout_battle.h"

namespace {

using loadouttest::Purse;
using M = ActorItemManager;

class TestItem : public BaseActorItem {
public:
    int price = 50;
    float cooldown = 10.0f;
    bool valid = true;
    bool fails = false;
    int applied = 0;
    std::int32_t cost() const override { return price; }
    float cd() const override { return cooldown; }
    bool Validate(Actor*) override { return valid; }
    // Throws before counting, so applied holds completed effects only.
    void Apply(Actor*) override {
        if (fails) throw engine::InvalidOperationException("the item broke");
        ++applied;
    }
};

class ActorItemManagerTest : public loadouttest::LoadoutBattle {
protected:
    // The order gives the indices their meaning: player 0 has a hero, player 1 has none. The
    // potion becomes item 0 before Start() runs.
    void SetUp() override {
        LoadoutBattle::SetUp();
        AddPlayer(2);
        AddPlayerWithoutHero(1);
        manager = Add<M>("Items");
        item = engine::Node::Create("Potion")->AddComponent<TestItem>();
        manager->items.emplace_back(item);
        Start();
    }
    M* manager = nullptr;
    TestItem* item = nullptr;
};

// The name implies 30 ticks a second: 10 s * 30 = 300. The first purchase takes 50 from a purse of
// 1000.
TEST_F(ActorItemManagerTest, CooldownOfTenSecondsTakesAboutThreeHundredTicks) {
    EXPECT_FLOAT_EQ(M::GetCDValue(0, 0), 1.0f);
    M::Buy(0, 0);
    ASSERT_EQ(item->applied, 1);
    EXPECT_EQ(Purse::pp[0], 950);
    EXPECT_FLOAT_EQ(M::GetCDValue(0, 0), 0.0f);
    EXPECT_FLOAT_EQ(M::GetCDDuration(0, 0), 10.0f);
    int ticks = 0;
    float last = 0.0f;
    // The limit of 400 ends the loop if the value never reaches 1.
    while (M::GetCDValue(0, 0) < 1.0f && ticks < 400) {
        Tick();
        ++ticks;
        EXPECT_GT(M::GetCDValue(0, 0), last) << "rises every tick";
        last = M::GetCDValue(0, 0);
        if (ticks == 150) {
            EXPECT_NEAR(last, 0.5f, 1e-3f);
        }
        // Stops one tick short of 300, because accumulated float rounding may end the cooldown a
        // tick early and a purchase would then succeed.
        if (ticks < 299) {
            M::Buy(0, 0);
            ASSERT_EQ(item->applied, 1) << "not ready at tick " << ticks;
        }
    }
    EXPECT_NEAR(ticks, 300, 1);
    Tick(5);
    EXPECT_FLOAT_EQ(M::GetCDValue(0, 0), 1.0f) << "stops at 1";
    M::Buy(0, 0);
    EXPECT_EQ(item->applied, 2);
}

TEST_F(ActorItemManagerTest, AffordIgnoresTheCooldownBuyDoesNot) {
    M::Buy(0, 0);
    EXPECT_TRUE(M::Afford(0, 0));
    Purse::pp[0] = 49;
    EXPECT_FALSE(M::Afford(0, 0));
    // Money is no obstacle now, so only the running cooldown can refuse the next purchase.
    Purse::pp[0] = 500;
    M::Buy(0, 0);
    EXPECT_EQ(item->applied, 1);
    EXPECT_EQ(Purse::pp[0], 500);
    EXPECT_EQ(M::GetCost(0, 0), 50);
}

TEST_F(ActorItemManagerTest, RefusedPurchasesChangeNothing) {
    struct Case {
        const char* what;
        int pp;
        bool valid;
    };
    // 49 is one short of the price of 50. Both cases share one manager, which works only because a
    // refusal starts no cooldown.
    for (const Case& c : {Case{"too poor", 49, true}, Case{"not valid for the hero", 1000, false}}) {
        Purse::pp[0] = c.pp;
        item->valid = c.valid;
        M::Buy(0, 0);
        EXPECT_EQ(item->applied, 0) << c.what;
        EXPECT_EQ(Purse::pp[0], c.pp) << c.what;
        EXPECT_FLOAT_EQ(M::GetCDValue(0, 0), 1.0f) << c.what;
    }
}

TEST_F(ActorItemManagerTest, BadCommandsAreRefusedAndLogged) {
    struct Case {
        int player, index;
        const char* logged;
    };
    for (const Case& c : {Case{5, 0, "no player 5"}, Case{-1, 0, "no player -1"}, Case{0, 1, "no item 1"},
                          Case{0, -1, "no item -1"}, Case{1, 0, "the player has no actor"}}) {
        // Cleared per case, so a warning left by an earlier case cannot satisfy this one.
        log.Clear();
        M::Buy(c.player, c.index);
        EXPECT_TRUE(log.Has(engine::LogType::Warning, c.logged)) << c.logged;
    }
    EXPECT_EQ(item->applied, 0);
    EXPECT_EQ(Purse::pp[0], 1000);
    EXPECT_FALSE(M::Afford(0, 3));
    EXPECT_EQ(M::GetCost(7, 0), 0);
}

// Buy() catches the exception itself and logs the hero, the item index and the exception type; the
// purse stays at 1000 and the item stays ready.
TEST_F(ActorItemManagerTest, AFailingEffectCostsNothingAndDoesNotCoolDown) {
    item->fails = true;
    M::Buy(0, 0);
    EXPECT_TRUE(log.Has(engine::LogType::Error, "Hero0 Apply Item 0 Error: InvalidOperationException"));
    EXPECT_EQ(Purse::pp[0], 1000);
    EXPECT_FLOAT_EQ(M::GetCDValue(0, 0), 1.0f);
}

TEST_F(ActorItemManagerTest, ACooldownOfNoLengthIsOverAtOnce) {
    item->cooldown = 0.0f;
    M::Buy(0, 0);
    Tick();
    EXPECT_FLOAT_EQ(M::GetCDValue(0, 0), 1.0f);
}

// The final Buy() has no check: it passes by returning without a crash or an exception.
TEST(ActorItemManagerAbsent, QueriesAnswerNeutrally) {
    EXPECT_FALSE(M::Afford(0, 0));
    EXPECT_EQ(M::GetCost(0, 0), 0);
    EXPECT_EQ(M::GetCDValue(0, 0), 0.0f);
    EXPECT_EQ(M::GetCDDuration(0, 0), 0.0f);
    M::Buy(0, 0);
}

}  // namespace
