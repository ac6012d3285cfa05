// The battle catalogues as authored in assets/: the equipment, talent and bot purchase lists load
// and agree with each other, and the level's loadout managers (the equipment manager with its bonus
// task, the item manager with the revive item) work on the Doctor's real template with the real PP
// rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "bots/ai_equip_list.h"
#include "common/log_capture.h"
#include "content/support/hero_fixture.h"
#include "core/logic_pool.h"
#include "core/logic_time.h"
#include "engine/resources.h"
#include "modes/player_pp_manager.h"
#include "modes/player_respawn.h"
#include "units/actor_equip_manager.h"
#include "units/actor_item_manager.h"
#include "units/equipment.h"
#include "units/equipment_catalogue.h"
#include "units/loadout_hooks.h"
#include "units/talent.h"

namespace {

// Both indexes are static, so they are reset before and after each test. A test then builds its
// own lists while the log capture is listening, and no other test inherits them. The capture is a
// member, which gtest constructs before SetUp runs.
class Catalogues : public ::testing::Test {
protected:
    void SetUp() override {
        ActorEquipIndex::Reset();
        TalentIndex::Reset();
    }
    void TearDown() override {
        ActorEquipIndex::Reset();
        TalentIndex::Reset();
    }
    testsupport::LogCapture log;
};

// Keeps the order and any duplicates, so comparing the result with a literal list also checks the
// sorting and that no id appears twice.
std::vector<std::int32_t> Ids(const std::vector<BaseActorEquipSO*>& list) {
    std::vector<std::int32_t> ids;
    for (const BaseActorEquipSO* equip : list) ids.push_back(equip->equipId);
    return ids;
}

// Index 0 stands for the common list. A hero's own list holds just the one exclusive, 20 + hero,
// without the common pieces, so hero 3 gets {23}.
TEST_F(Catalogues, EquipmentLoadsEveryIdOnceWithItsHeroLists) {
    EXPECT_EQ(Ids(ActorEquipIndex::equipList()),
              (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 21, 22, 23, 24, 25}));
    EXPECT_EQ(Ids(ActorEquipIndex::GetActorIndexEquipList(0)),
              (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    for (std::int32_t hero = 1; hero <= 5; ++hero)
        EXPECT_EQ(Ids(ActorEquipIndex::GetActorIndexEquipList(hero)), std::vector<std::int32_t>{20 + hero})
            << "hero " << hero;
    // Checked last, once the calls above have made the index load, because a load error could not
    // be in the log any earlier.
    EXPECT_FALSE(log.Has(engine::LogType::Error, "Load Equip"));
}

// Levels are collected in catalogue order, so a gap, a duplicate or a level listed out of turn
// breaks the comparison. Of the sixteen pieces eight belong to chains: 3 + 3 + 2. The other eight
// have a type id of 0 or below and are skipped.
TEST_F(Catalogues, EveryChainRunsFromLevelOneWithoutGaps) {
    std::map<std::int32_t, std::vector<std::int32_t>> levels;
    for (const BaseActorEquipSO* equip : ActorEquipIndex::equipList())
        if (equip->equipTypeId > 0) levels[equip->equipTypeId].push_back(equip->equipTypeLevel);
    const std::map<std::int32_t, std::vector<std::int32_t>> expected{
        {1, {1, 2, 3}}, {2, {1, 2, 3}}, {3, {1, 2}}};
    EXPECT_EQ(levels, expected);
    // The two that replace each other share a chain below 0; each exclusive has its own.
    EXPECT_EQ(ActorEquipIndex::GetEquip(10)->equipTypeId, ActorEquipIndex::GetEquip(11)->equipTypeId);
    // The chain id of an exclusive is its negated equip id, so hero 3 has equip 23 in chain -23.
    // Being negative, it stays out of the level map above, and being unique, it shares a chain
    // with no other piece.
    for (std::int32_t hero = 1; hero <= 5; ++hero) {
        const BaseActorEquipSO* exclusive = ActorEquipIndex::GetEquip(20 + hero);
        ASSERT_NE(exclusive, nullptr);
        EXPECT_EQ(exclusive->equipTypeId, -(20 + hero));
        EXPECT_EQ(exclusive->actorTypeId, hero);
        EXPECT_EQ(exclusive->category, ActorEquipCategory::Exclusive);
    }
}

TEST_F(Catalogues, TalentsElevenToFifteenLoad) {
    std::vector<std::int32_t> ids;
    for (const BaseTalent* talent : TalentIndex::talentList()) {
        ids.push_back(talent->talentId);
        // The cast comes first because the task is a field of CommonTalent, so a talent of another
        // type stops the test here.
        const auto* common = dynamic_cast<const CommonTalent*>(talent);
        ASSERT_NE(common, nullptr);
        EXPECT_NE(common->task, nullptr) << talent->talentName;
    }
    EXPECT_EQ(ids, (std::vector<std::int32_t>{11, 12, 13, 14, 15}));
    EXPECT_FALSE(log.Has(engine::LogType::Error, "Load Talent"));
}

TEST_F(Catalogues, EveryBotListNamesOnlyEquipmentItsHeroIsOffered) {
    const auto* lists = engine::Resources::Load<bots::AIEquipList>(bots::AIEquipList::RESOURCE_PATH);
    ASSERT_NE(lists, nullptr);
    // Hero 0 stands for any other hero: it is offered the common list only.
    for (std::int32_t hero = 0; hero <= 5; ++hero) {
        // The two lists don't overlap, so what a hero is offered is their union: for hero 2 that
        // is ids 1 to 11 plus 22.
        std::set<std::int32_t> offered;
        for (std::int32_t id : Ids(ActorEquipIndex::GetActorIndexEquipList(0))) offered.insert(id);
        if (hero > 0) {
            for (std::int32_t id : Ids(ActorEquipIndex::GetActorIndexEquipList(hero))) offered.insert(id);
        }
        const std::vector<std::int32_t>& list = lists->EquipListForActor(hero);
        EXPECT_FALSE(list.empty()) << "hero " << hero;
        for (std::int32_t id : list) EXPECT_TRUE(offered.count(id)) << "hero " << hero << " equip " << id;
        // A bot list must also contain its hero's exclusive. Hero 0 has none, so this is asked
        // from hero 1 on.
        if (hero > 0) {
            EXPECT_NE(std::find(list.begin(), list.end(), 20 + hero), list.end()) << "hero " << hero;
        }
    }
}

// The Doctor's template in a battle with the PP rules and the level's loadout managers.
class LoadoutOnDoctor : public content_test::HeroScene {
protected:
    // The order matters. The base fixture makes the scene, the pool must be there before the hero
    // spawns, and the player is registered before the PP manager wakes. A fatal failure in here
    // skips the test body, but TearDown still runs.
    void SetUp() override {
        HeroScene::SetUp();
        // The Doctor's machine prespawns its smoke bombs into the battle's pool.
        engine::Node::CreateIn(*scene, "Pool")->AddComponent<LogicPool>();
        ActorEquipIndex::Reset();
        TalentIndex::Reset();
        LoadoutHooks::Clear();
        auto* manager = dynamic_cast<GameManager*>(MTLS::GameManager::instance());
        ASSERT_NE(manager, nullptr);
        PlayerInfo player;
        player.id = 0;
        player.playerName = "Bot 0";
        player.team = LogicUnitTeam::Team1;
        // Matches the Doctor spawned below, and makes equip 21 the exclusive this player can buy.
        player.playerData.actorId = 1;
        manager->playerInfos.push_back(player);
        pp = engine::Node::CreateIn(*scene, "PP")->AddComponent<PlayerPPManager>();
        // Set between adding the component and waking it, so that the player starts with 300 PP.
        pp->startBaseValue = 300;
        Wake(pp);
        equips = Level("Prefabs/Level/Items/ActorEquipManager")->GetComponent<ActorEquipManager>();
        items = Level("Prefabs/Level/Items/ActorItemManager")->GetComponent<ActorItemManager>();
        ASSERT_NE(equips, nullptr);
        ASSERT_NE(items, nullptr);
        hero = SpawnHero("Doctor", 0, LogicUnitTeam::Team1, {0.0f, 0.0f, 0.0f});
        ASSERT_NE(hero, nullptr);
        Tick(1);
    }
    // The hooks and indexes outlive a single test, so they are emptied here, before the base
    // fixture takes the scene down.
    void TearDown() override {
        LoadoutHooks::Clear();
        ActorEquipIndex::Reset();
        TalentIndex::Reset();
        HeroScene::TearDown();
    }

    // Works on an instance, so the loaded prefab stays as authored, and wakes each logic behaviour
    // in it by hand, children included. A missing prefab fails the expectation and yields null.
    engine::Node* Level(const std::string& path) {
        const auto* original = engine::Resources::Load<engine::Node>(path);
        EXPECT_NE(original, nullptr) << path;
        if (original == nullptr) return nullptr;
        engine::Node* copy = engine::Object::Instantiate(*original);
        for (LogicBehaviour* behaviour : copy->GetComponentsInChildren<LogicBehaviour>()) Wake(behaviour);
        return copy;
    }
    // The command takes a position in the player's offered list, not an equip id, so the id is
    // translated first. Most callers ignore the result and check the effect instead.
    bool Buy(std::int32_t equipId) {
        return ActorEquipManager::EquipCommand(0, equips->GetActorEquipIndexByID(0, equipId), -1);
    }
    std::int32_t PP() const { return pp->playerPPData.at(0).pp; }

    testsupport::LogCapture log;
    PlayerPPManager* pp = nullptr;
    ActorEquipManager* equips = nullptr;
    ActorItemManager* items = nullptr;
    BasePlayerActor* hero = nullptr;
};

TEST_F(LoadoutOnDoctor, ArmorOneForThreeHundredPPAddsItsHitPoints) {
    ASSERT_EQ(PP(), 300);
    ASSERT_EQ(hero->maxHp(), 2200);
    EXPECT_FALSE(Buy(4) && equips->actorEquipDatas[0].equippedCount > 0) << "Blade I costs 350";
    EXPECT_EQ(equips->actorEquipDatas[0].equippedCount, 0);
    Buy(1);
    EXPECT_EQ(equips->actorEquipDatas[0].equippedCount, 1);
    EXPECT_EQ(PP(), 0);
    EXPECT_EQ(hero->maxHp(), 2200 + 150);
    // Current hit points rise together with the maximum, from 2200 to 2350, so the bonus doesn't
    // leave a gap to heal.
    EXPECT_EQ(hero->hp(), 2200 + 150) << "a full hero stays full";
    EXPECT_EQ(hero->damageScale, 1.0f) << "no attack levels";
    ActorEquipManager::DisarmCommand(0, equips->GetActorEquipIndexByID(0, 1));
    EXPECT_EQ(hero->maxHp(), 2200);
    EXPECT_EQ(PP(), 0) << "a disarm returns nothing";
}

TEST_F(LoadoutOnDoctor, BladeLevelsRaiseTheDamageScaleByTheBonusTable) {
    // Exactly the three full prices, 1850 PP. Ending at 0 proves that an upgrade gives no credit
    // for the level it replaces.
    pp->playerPPData.at(0).pp = 350 + 600 + 900;
    Buy(4);
    EXPECT_FLOAT_EQ(hero->damageScale, 1.08f);
    Buy(5);
    EXPECT_FLOAT_EQ(hero->damageScale, 1.16f) << "level 2 replaces level 1: two attack levels";
    Buy(6);
    // Three attack levels at 0.08 each give 1.24. Were the levels added up instead of replaced,
    // six of them would count.
    EXPECT_FLOAT_EQ(hero->damageScale, 1.24f);
    EXPECT_EQ(equips->actorEquipDatas[0].equippedCount, 1);
    EXPECT_EQ(PP(), 0);
}

// One number read from the hero stands for each effect, with flags mapped to 0 or 1. The before
// value is expected again after the disarm.
struct EffectCase {
    std::int32_t equipId;
    std::string what;
    std::function<float(const BasePlayerActor&)> read;
    float before;
    float held;
};

// The cooldown row reads the hero while the table is built, before anything is bought, so its
// expected value is 0.8 of the authored duration whatever that is.
TEST_F(LoadoutOnDoctor, EachEffectOnTheDoctorHoldsWhileEquippedAndEndsAtTheDisarm) {
    const std::vector<EffectCase> cases{
        {7, "Boots I move speed", [](const BasePlayerActor& h) { return h.MoveSpeedScale; }, 1.0f, 1.08f},
        {9, "Charm MP bonus", [](const BasePlayerActor& h) { return h.mpBonusScale; }, 1.0f, 1.2f},
        {10, "Scope hit damage", [](const BasePlayerActor& h) { return h.HitDamageScale; }, 1.0f, 1.15f},
        {11, "Visor sight through cover",
         [](const BasePlayerActor& h) { return h.CanSeeThrough ? 1.0f : 0.0f; }, 0.0f, 1.0f},
        {21, "Doctor's jump cooldown", [](const BasePlayerActor& h) { return h.Skill0_CDDuration; },
         hero->Skill0_CDDuration, hero->Skill0_CDDuration * 0.8f},
    };
    for (const EffectCase& c : cases) {
        // Topped up in each round so that no purchase fails for its price. The disarm at the end
        // of the round leaves the next case a bare hero.
        pp->playerPPData.at(0).pp = 1000;
        EXPECT_FLOAT_EQ(c.read(*hero), c.before) << c.what;
        Buy(c.equipId);
        EXPECT_FLOAT_EQ(c.read(*hero), c.held) << c.what;
        ActorEquipManager::DisarmCommand(0, equips->GetActorEquipIndexByID(0, c.equipId));
        EXPECT_FLOAT_EQ(c.read(*hero), c.before) << c.what;
    }
    EXPECT_FALSE(log.Has(engine::LogType::Error, "Error"));
}

TEST_F(LoadoutOnDoctor, ScopeAndVisorReplaceEachOther) {
    pp->playerPPData.at(0).pp = 1000;
    Buy(10);
    // Both share a chain, so the second purchase pushes out the first: one piece stays equipped
    // and the hit damage falls from 1.15 back to 1.
    Buy(11);
    EXPECT_EQ(equips->actorEquipDatas[0].equippedCount, 1);
    EXPECT_FLOAT_EQ(hero->HitDamageScale, 1.0f) << "the Scope left";
    EXPECT_TRUE(hero->CanSeeThrough);
}

TEST_F(LoadoutOnDoctor, TalentsSetTheirVariablesAndSurviveTheHerosReset) {
    for (std::int32_t id = 11; id <= 15; ++id) {
        BaseTalent* talent = TalentIndex::GetTalent(id);
        ASSERT_NE(talent, nullptr) << id;
        talent->Apply(hero);
    }
    // Everything is read after the reset on purpose. A talent that wrote to a value the reset
    // restores would pass before this call and fail after it.
    hero->ResetActor();
    EXPECT_EQ(hero->hpRecover, 20);
    EXPECT_FLOAT_EQ(hero->hpRecoverDelay, 5.0f);
    EXPECT_FLOAT_EQ(hero->SightRadius, 24.0f) << "the reset reads the sight from its constant";
    EXPECT_FLOAT_EQ(hero->MoveSpeedScale, 1.05f);
    EXPECT_FLOAT_EQ(hero->mpBonusScale, 1.25f);
    EXPECT_FLOAT_EQ(hero->LethalProtectionRatio, 0.5f);
    EXPECT_FLOAT_EQ(hero->LethalProtectionDuration, 2.0f);
    EXPECT_FLOAT_EQ(hero->LethalProtectionCDDuration, 60.0f);
}

TEST_F(LoadoutOnDoctor, TheReviveItemIsItemZeroAndItsCostFollowsTheMatch) {
    ASSERT_EQ(items->items.size(), 1u);
    auto* revive = dynamic_cast<RespawnItem*>(items->items[0].get());
    ASSERT_NE(revive, nullptr);
    struct At {
        float seconds;
        std::int32_t cost;
        float cd;
    };
    // Time is never rewound, so the rows must be in ascending order, and each later one ticks
    // through another 300 s of battle. The loop stops on the first frame at or past the mark,
    // where the new price must already apply.
    for (const At& at : {At{0.0f, 300, 30.0f}, At{300.0f, 600, 45.0f}, At{600.0f, 1000, 60.0f}}) {
        while (LogicTime::logicTime() < at.seconds) Tick(1);
        EXPECT_EQ(ActorItemManager::GetCost(0, 0), at.cost) << at.seconds << " s";
        EXPECT_EQ(revive->cd(), at.cd) << at.seconds << " s";
    }
}

// The 1000 PP would cover the opening price of 300, so only the hero being alive can explain the
// refusal. It takes no PP, and the cooldown value stays at 1, so no cooldown has begun.
TEST_F(LoadoutOnDoctor, TheReviveItemRefusesALivingHero) {
    pp->playerPPData.at(0).pp = 1000;
    ActorItemManager::Buy(0, 0);
    EXPECT_EQ(PP(), 1000);
    EXPECT_EQ(ActorItemManager::GetCDValue(0, 0), 1.0f);
}

}  // namespace
