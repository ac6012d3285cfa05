/*
 * Runs input commands through a real CommandExecutor and checks who receives them. Recording
 * subclasses of the equipment manager, the item manager and the actor stand at the receiving ends
 * and only note what arrives. The fixture builds a match of two players in which player 1 alone
 * has an actor, so the tests can tell a valid player without an actor from an id outside the
 * match.
 */
#include "match/command_executor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "match/support/match_fixture.h"
#include "units/actor.h"
#include "units/actor_equip_manager.h"
#include "units/actor_item_manager.h"

namespace {

using namespace matchtest;
using Type = InputCommand::CommandType;

// Overrides the steps behind the static EquipCommand and DisarmCommand. Both return true, so a
// false result from those calls shows that the request was turned down before it got here.
class RecordingEquipManager : public ActorEquipManager {
public:
    std::vector<std::string> calls;

protected:
    bool Equip(std::int32_t player, std::int32_t index, std::int32_t slot) override {
        calls.push_back("equip " + std::to_string(player) + " " + std::to_string(index) + " " +
                        std::to_string(slot));
        return true;
    }
    bool Disarm(std::int32_t player, std::int32_t index) override {
        calls.push_back("disarm " + std::to_string(player) + " " + std::to_string(index));
        return true;
    }
};

class RecordingItemManager : public ActorItemManager {
public:
    std::vector<std::string> calls;

protected:
    void BuyItem(std::int32_t player, std::int32_t index) override {
        calls.push_back("buy " + std::to_string(player) + " " + std::to_string(index));
    }
};

class RecordingActor : public Actor {
public:
    std::vector<InputCommand> applied;
    void OnApplyCommand(const InputCommand& command) override { applied.push_back(command); }
};

class CommandExecutorTest : public BattleScene {
protected:
    void SetUp() override {
        BattleScene::SetUp();
        manager = MakeManager();
        manager->SeedUnitIds(1);
        // Two clients make 0 and 1 the valid player ids; 2 is the first one outside.
        GameManager::SetClientData(Clients(2));
        executor = MakeNode("Executor")->AddComponent<CommandExecutor>();
        equip = MakeNode("Equip")->AddComponent<RecordingEquipManager>();
        items = MakeNode("Items")->AddComponent<RecordingItemManager>();
        hero = MakeUnit<RecordingActor>("Hero");
        // The owner is player 1. Player 0 stays without an actor, which the refused purchase and
        // the dropped move rely on.
        hero->PlayerId = 1;
        GameManager::RegisterUnit(hero);
    }

    TestGameManager* manager = nullptr;
    CommandExecutor* executor = nullptr;
    RecordingEquipManager* equip = nullptr;
    RecordingItemManager* items = nullptr;
    RecordingActor* hero = nullptr;
};

TEST_F(CommandExecutorTest, EquipmentCommandsGoToTheEquipmentManagerOnly) {
    executor->Execute(1, InputCommand::Equip(4, 2));
    executor->Execute(1, InputCommand::Disarm(4));
    // This has the fields of an equip command but the type Drag. It must be ignored as a whole:
    // the manager's list stays at two calls and the actor sees nothing.
    InputCommand drag = InputCommand::Equip(4, 2);
    drag.cmd = Type::Drag;
    executor->Execute(1, drag);
    EXPECT_EQ(equip->calls, (std::vector<std::string>{"equip 1 4 2", "disarm 1 4"}));
    EXPECT_TRUE(hero->applied.empty()) << "an equip command never reaches the actor";
}

TEST_F(CommandExecutorTest, ItemBuysThenReachesTheActor) {
    executor->Execute(1, InputCommand::Item(3));
    EXPECT_EQ(items->calls, (std::vector<std::string>{"buy 1 3"}));
    // The size is asserted first because the next line reads element 0.
    ASSERT_EQ(hero->applied.size(), 1u);
    EXPECT_EQ(hero->applied[0], InputCommand::Item(3));
}

TEST_F(CommandExecutorTest, PurchaseWithoutARegisteredActorIsRefused) {
    executor->Execute(0, InputCommand::Item(3));
    EXPECT_TRUE(items->calls.empty());
    EXPECT_TRUE(log.Has(engine::LogType::Warning, "Item 3 for player 0 refused"));
}

TEST_F(CommandExecutorTest, OtherCommandsReachThePlayersActorOrAreDropped) {
    const InputCommand move = InputCommand::Move(Type::Drag, {0.5f, 0.5f}, 0);
    executor->Execute(1, move);
    executor->Execute(0, move);  // player 0 has no actor: dropped
    ASSERT_EQ(hero->applied.size(), 1u);
    EXPECT_EQ(hero->applied[0], move);
    EXPECT_FALSE(log.Has(engine::LogType::Error));
}

TEST_F(CommandExecutorTest, PlayerIdsOutsideTheMatchAreRefused) {
    // The values cover one below the range, the first id above it and a large one. The log is
    // cleared in each round, so the count of 2 means one error for each of the two commands.
    for (std::int32_t bad : {-1, 2, 255}) {
        SCOPED_TRACE(bad);
        log.Clear();
        executor->Execute(bad, InputCommand::Item(1));
        executor->Execute(bad, InputCommand::Equip(1, 0));
        EXPECT_EQ(log.Count(engine::LogType::Error), 2u);
    }
    EXPECT_TRUE(items->calls.empty());
    EXPECT_TRUE(equip->calls.empty());
    EXPECT_TRUE(hero->applied.empty());
}

TEST_F(CommandExecutorTest, ManagersRefusePlayersOutsideTheMatchOnTheirOwn) {
    // These calls bypass the executor, so its own check of the player id cannot be what stops
    // them.
    EXPECT_FALSE(ActorEquipManager::EquipCommand(5, 1, 0));
    EXPECT_FALSE(ActorEquipManager::DisarmCommand(-1, 1));
    ActorItemManager::Buy(7, 1);
    EXPECT_TRUE(equip->calls.empty());
    EXPECT_TRUE(items->calls.empty());
}

}  // namespace
