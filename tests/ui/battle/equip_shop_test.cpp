#include "ui/battle/equip_shop.h"

#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "ui/battle/support/hud_fixture.h"

namespace {

using engine::Node;
using hud::EquipCategory;

class EquipShopTest : public hudtest::HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        StartDriver();
        Node* canvas = MakeHudCanvas();
        // Offers: a Defense chain of two levels (0 -> 1), a lone Offense offer (2).
        const auto offer = [](std::int32_t id, EquipCategory category, std::int32_t level,
                              std::int32_t maxLevel, std::int32_t nextIndex, std::int32_t cost) {
            hud::EquipOffer o;
            o.equipId = id;
            o.category = category;
            o.level = level;
            o.maxLevel = maxLevel;
            o.nextIndex = nextIndex;
            o.cost = cost;
            return o;
        };
        readings().equip.offers = {offer(101, EquipCategory::Defense, 1, 2, 1, 100),
                                   offer(102, EquipCategory::Defense, 2, 2, -1, 300),
                                   offer(201, EquipCategory::Offense, 1, 1, -1, 150)};
        readings().equip.slots = {-1, -1, -1, -1, -1};
        readings().pp = 1000;
        Node* shopNode = MakeChild(canvas, "Shop", {}, {400, 400}, [&](Node& n) {
            shop = n.AddComponent<EquipMenuUI>();
            shop->cateMenu = MakeChild(&n, "Categories", {}, {10, 10});
            shop->itemMenu = MakeChild(&n, "Items", {}, {10, 10});
            for (int i = 0; i < 3; ++i) {
                MakeChild(shop->itemMenu.get(), "Item" + std::to_string(i), {}, {10, 10}, [&](Node& item) {
                    auto* b = item.AddComponent<EquipItemButtonUI>();
                    b->priceLabel = MakeChild(&item, "Price", {}, {5, 5}, [](Node& p) {
                                        p.AddComponent<ui::Text>();
                                    })->GetComponent<ui::Text>();
                    b->isFullyUpgraded = MakeChild(&item, "Full", {}, {5, 5});
                    b->isUpgrade = MakeChild(&item, "Up", {}, {5, 5});
                });
            }
            Node* slots = MakeChild(&n, "Slots", {}, {10, 10});
            for (int i = 0; i < 6; ++i) {
                MakeChild(slots, "Slot" + std::to_string(i), {}, {10, 10}, [&](Node& slot) {
                    auto* s = slot.AddComponent<EquippedItemButtonUI>();
                    s->onReplace = MakeChild(&slot, "Replace", {}, {5, 5});
                    s->indicator = MakeChild(&slot, "Indicator", {}, {5, 5});
                    s->upgradeIcon = MakeChild(&slot, "UpIcon", {}, {5, 5}, [](Node& u) {
                                         u.AddComponent<EquipIconUI>();
                                     })->GetComponent<EquipIconUI>();
                });
            }
        });
        (void)shopNode;
    }
    std::vector<EquipItemButtonUI*> ShownItems() const {
        std::vector<EquipItemButtonUI*> out;
        for (auto& b : shop->itemButtonUIs)
            if (b->node().activeSelf()) out.push_back(b.get());
        return out;
    }
    EquipMenuUI* shop = nullptr;
};

TEST_F(EquipShopTest, ListingFollowsTheDisplayRuleAndTheOwnedLevel) {
    // The lower level is owned: the manager stops offering it and offers its next level.
    readings().equip.offers[0].ownedChainLevel = 1;
    readings().equip.offers[0].shouldDisplay = false;
    readings().equip.offers[1].ownedChainLevel = 1;
    shop->OnEquipButton();
    EXPECT_TRUE(shop->display());
    EXPECT_TRUE(shop->cateMenu->activeSelf());
    shop->OnCategoryButton(EquipCategory::Defense);
    std::vector<EquipItemButtonUI*> items = ShownItems();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->uiData, 1) << "the next level";
    EXPECT_FALSE(items[0]->purchased());
    EXPECT_TRUE(items[0]->isUpgrade->activeSelf()) << "a level 2 not yet bought";

    // Top level owned: still listed, fully upgraded, no price.
    readings().equip.offers[1].ownedChainLevel = 2;
    shop->OnEquipChanged();
    items = ShownItems();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_TRUE(items[0]->purchased());
    EXPECT_TRUE(items[0]->isFullyUpgraded->activeSelf());
    EXPECT_FALSE(items[0]->priceLabel->node().activeSelf());
    EXPECT_FALSE(items[0]->isUpgrade->activeSelf());
}

TEST_F(EquipShopTest, CommandsOfBuyUpgradeReplaceAndRemove) {
    shop->OnEquipButton();
    shop->OnCategoryButton(EquipCategory::Offense);
    EquipItemButtonUI* sword = ShownItems().at(0);
    sword->Equip();
    EXPECT_EQ(TakeCommands(), std::vector<InputCommand>{InputCommand::Equip(2, -1)})
        << "the manager picks the slot";

    sword->OnButton(true);
    EXPECT_TRUE(shop->selectedAvailable());
    auto& slots = shop->equippedButtonUIs;
    slots[1]->OnReplaceButton();
    EXPECT_EQ(TakeCommands(), std::vector<InputCommand>{InputCommand::Equip(2, 1)})
        << "an empty slot: equip only";

    readings().equip.slots = {0, -1, -1, -1, -1};
    shop->OnEquipChanged();
    sword->OnButton(true);
    slots[0]->OnReplaceButton();
    EXPECT_EQ(TakeCommands(), (std::vector<InputCommand>{InputCommand::Disarm(0), InputCommand::Equip(2, 0)}))
        << "disarm first, in the same frame";

    slots[0]->OnUpgradeButton();
    EXPECT_EQ(TakeCommands(), std::vector<InputCommand>{InputCommand::Equip(1, 0)})
        << "next level into that slot";
    slots[0]->OnDisarmButton();
    EXPECT_EQ(TakeCommands(), std::vector<InputCommand>{InputCommand::Disarm(0)});
}

TEST_F(EquipShopTest, SlotsBeyondTheMaximumAreHiddenAndTheTopLevelHasNoUpgrade) {
    readings().equip.slots = {1, 0, -1, -1, -1};
    shop->OnEquipButton();
    auto& slots = shop->equippedButtonUIs;
    ASSERT_EQ(slots.size(), 6u);
    for (std::size_t i = 0; i < 5; ++i) EXPECT_TRUE(slots[i]->node().activeSelf()) << i;
    EXPECT_FALSE(slots[5]->node().activeSelf()) << "beyond maxEquipCount 5";
    Frame(0.1f);
    EXPECT_FALSE(slots[0]->upgradeIcon->node().activeSelf()) << "top of its chain";
    EXPECT_FALSE(slots[0]->indicator->activeSelf());
    EXPECT_TRUE(slots[1]->upgradeIcon->node().activeSelf());
    EXPECT_TRUE(slots[1]->indicator->activeSelf()) << "the next level is affordable";
    readings().pp = 100;
    Frame(0.1f);
    EXPECT_FALSE(slots[1]->indicator->activeSelf()) << "not while PP falls short";

    shop->OnEquipButton();
    EXPECT_FALSE(shop->display());
    EXPECT_FALSE(shop->cateMenu->activeSelf());
}

}  // namespace
