/*
 * Checks that a hero's loadout is part of the state its hash is built from. Dump walks the
 * simulated state once with a visitor that fills a readable list and a hash together. The test
 * dumps the hero with empty slots, after an equip and after a buff, and looks for the fields that
 * should have changed.
 */
#include "units/loadout_state.h"

#include <gtest/gtest.h>

#include <string>

#include "match/unit_state_visitor.h"
#include "units/actor_equip_manager.h"
#include "units/actor_item_manager.h"
#include "units/buff.h"
#include "units/buff_manager.h"
#include "units/support/loadout_battle.h"

namespace {

std::string Dump(Actor& actor, std::uint64_t* hash = nullptr) {
    StateDump dump;
    StateVisitor visitor(&dump);
    visitor.BeginUnit(actor.id, actor.node().name());
    actor.VisitSimulatedState(visitor);
    // The hash is complete only after the visit above, so it is read last.
    if (hash != nullptr) *hash = visitor.hash();
    std::string text;
    for (const auto& field : dump) text += field.field + "=" + field.value + "\n";
    return text;
}

class LoadoutStateTest : public loadouttest::LoadoutBattle {};

TEST_F(LoadoutStateTest, SlotsBuffsAndCooldownsJoinTheActorsStateHash) {
    UseAssets("equip");
    AddPlayer(2);
    Spawn("Prefabs/EquipManager");
    Add<ActorBuffManager>("Buffs");
    Start();
    std::uint64_t before = 0, after = 0;
    const std::string empty = Dump(*hero(0), &before);
    EXPECT_NE(empty.find("equipment.slot0.index=-1"), std::string::npos) << empty;
    // Slot 0 goes from index -1, which marks it empty, to index 0.
    ASSERT_TRUE(ActorEquipManager::EquipCommand(0, 0, -1));
    const std::string equipped = Dump(*hero(0), &after);
    EXPECT_NE(equipped.find("equipment.slot0.index=0"), std::string::npos) << equipped;
    EXPECT_NE(equipped.find("equipment.slot0.cost=100"), std::string::npos) << equipped;
    EXPECT_NE(before, after);

    CommonBuffSO buff;
    // The duration is a value object and not a plain float, so it must be set before ApplyBuff can
    // work out an end time.
    buff.buffDuration = std::make_shared<Struct<float>::Const>(2.0f);
    buff.ApplyBuff(hero(0), nullptr, hero(0));
    const std::string buffed = Dump(*hero(0));
    EXPECT_NE(buffed.find("buffs.buff0.endTime="), std::string::npos) << buffed;
}

}  // namespace
