/*
 * Checks how a wish list turns into purchases. The buyer translates the current entry through the
 * offer into an index, looks up that index's cost, and sends one Equip command when the points
 * suffice. Update answers true only for a call that bought something.
 */
#include "bots/equip_buyer.h"

#include "bots/support/fake_world.h"

namespace {

using botstest::FakeWorld;

class EquipBuyerTest : public botstest::BotTest {
protected:
    void SetUp() override {
        BotTest::SetUp();
        // The two tables chain: entry 101 becomes index 4, which costs 250.
        world.offer = {{101, 4}, {102, 7}};
        world.costs = {{4, 250}, {7, 400}};
    }
    FakeWorld world;
    bots::EquipBuyer buyer;
};

TEST_F(EquipBuyerTest, BuysWhenAffordableThenLooksUpTheNext) {
    buyer.Reset({101, 102});
    world.pp = 300;
    EXPECT_TRUE(buyer.Update(world));
    ASSERT_EQ(world.commands.size(), 1u);
    EXPECT_EQ(world.commands[0], InputCommand::Equip(4, -1));
    EXPECT_EQ(buyer.equipOrder(), 1);
    EXPECT_EQ(buyer.equipNextIndex(), 7);
    EXPECT_EQ(buyer.equipNextCost(), 400);
    EXPECT_FALSE(buyer.Update(world));  // 300 < 400
    world.pp = 400;
    EXPECT_TRUE(buyer.Update(world));
    EXPECT_FALSE(buyer.Update(world));  // list done
    EXPECT_EQ(world.commands.size(), 2u);
}

TEST_F(EquipBuyerTest, TooLittlePPBuysNothingAndAsksAgain) {
    buyer.Reset({101});
    world.pp = 200;
    EXPECT_FALSE(buyer.Update(world));
    // A refusal does not use up the entry; the order stays 0 until the points reach 250, where
    // equality is enough.
    EXPECT_FALSE(buyer.Update(world));
    EXPECT_EQ(buyer.equipOrder(), 0);
    world.pp = 250;
    EXPECT_TRUE(buyer.Update(world));
}

TEST_F(EquipBuyerTest, AnEntryTheOfferLacksIsSkippedNotBoughtAsOfferZero) {
    // Index 0 is given a low price so that a missing entry misread as 0 would be bought and show
    // up as a command.
    world.offer[103] = 0;
    world.costs[0] = 10;
    buyer.Reset({999, 101});
    world.pp = 1000;
    EXPECT_TRUE(buyer.Update(world));
    ASSERT_EQ(world.commands.size(), 1u);
    EXPECT_EQ(world.commands[0].index, 4);
    buyer.Reset({999});
    world.commands.clear();
    EXPECT_FALSE(buyer.Update(world));
    EXPECT_TRUE(world.commands.empty());
}

}  // namespace
