/*
 * Checks how units enter and leave the match registry, how their 16-bit ids are drawn, and how
 * repeated hits are limited. The registry belongs to the manager, so a test that needs a fresh one
 * destroys the manager's node and makes another. Ids come from a seeded generator, which has to be
 * seeded before the first registration. The hit tests build on the same units and use the logic
 * frame as their clock.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "core/logic_manager.h"
#include "core/logic_time.h"
#include "match/game_manager.h"
#include "match/support/match_fixture.h"
#include "units/actor.h"
#include "units/building.h"

namespace {

using namespace matchtest;

class RegistryTest : public BattleScene {
protected:
    void SetUp() override {
        BattleScene::SetUp();
        manager = MakeManager();
        // A fixed seed makes the drawn ids repeatable from run to run; without a seed,
        // registration is refused.
        manager->SeedUnitIds(20260101);
        GameManager::SetClientData(Clients(2));
    }
    // Returns the ids in registration order, which lets two runs be compared draw by draw.
    std::vector<std::uint16_t> RegisterMany(int count) {
        std::vector<std::uint16_t> ids;
        for (int i = 0; i < count; ++i) {
            auto* unit = MakeUnit<Building>("B" + std::to_string(i));
            GameManager::RegisterUnit(unit);
            ids.push_back(unit->id);
        }
        return ids;
    }
    // Lists the ids as the index enumerates them, by slot and not by the time of registration.
    std::vector<std::uint16_t> UnitOrder() const {
        std::vector<std::uint16_t> order;
        manager->unitIndex().ForEach([&order](std::uint16_t id, const auto&) { order.push_back(id); });
        return order;
    }
    TestGameManager* manager = nullptr;
};

TEST_F(RegistryTest, SameSeedAndOrderGiveTheSameIdsAndNeverZero) {
    const std::vector<std::uint16_t> first = RegisterMany(200);
    // The new manager starts with an empty registry and a generator back at its first draw, so
    // only seed and order can shape the second list.
    engine::Object::DestroyImmediate(&manager->node());
    manager = MakeManager();
    manager->SeedUnitIds(20260101);
    EXPECT_EQ(RegisterMany(200), first);
    // A set drops duplicates, so equal sizes prove that the 200 ids differ. Zero is kept out
    // because it marks a unit that is not registered.
    const std::set<std::uint16_t> distinct(first.begin(), first.end());
    EXPECT_EQ(distinct.size(), first.size());
    EXPECT_EQ(distinct.count(0), 0u);

    engine::Object::DestroyImmediate(&manager->node());
    manager = MakeManager();
    manager->SeedUnitIds(20260102);
    EXPECT_NE(RegisterMany(200), first) << "the seed reaches the ids";
}

TEST_F(RegistryTest, ReRegisteringGivesAFreshIdListedOnce) {
    auto* unit = MakeUnit<Building>("Tower");
    GameManager::RegisterUnit(unit);
    const std::uint16_t firstId = unit->id;
    GameManager::RegisterUnit(unit);  // again while registered: refused
    EXPECT_TRUE(
        log.Has(engine::LogType::Error, "Register Unit " + std::to_string(firstId) + " Again - Tower"));
    EXPECT_EQ(unit->id, firstId);

    // Unregistering sets the id to zero, which is what makes the next registration draw again
    // instead of reporting a repeat.
    GameManager::UnregisterUnit(unit);
    EXPECT_EQ(unit->id, 0);
    EXPECT_EQ(manager->unitIndex().Count(), 0);
    GameManager::RegisterUnit(unit);
    EXPECT_NE(unit->id, 0);
    EXPECT_NE(unit->id, firstId);
    EXPECT_EQ(manager->unitIndex().Count(), 1);
}

// Freed slots are handed out last in, first out. Units 2 and 3 keep slots 2 and 3, so the two
// newcomers are enumerated ahead of them although they registered later.
TEST_F(RegistryTest, EnumerationReusesTheMostRecentlyFreedSlot) {
    std::vector<Building*> units;
    for (int i = 0; i < 4; ++i) {
        units.push_back(MakeUnit<Building>("U" + std::to_string(i)));
        GameManager::RegisterUnit(units.back());
    }
    const std::uint16_t id0 = units[0]->id, id1 = units[1]->id, id2 = units[2]->id, id3 = units[3]->id;
    GameManager::UnregisterUnit(units[1]);
    GameManager::UnregisterUnit(units[0]);
    auto* late = MakeUnit<Building>("Late");
    auto* later = MakeUnit<Building>("Later");
    GameManager::RegisterUnit(late);   // takes slot 0, the last freed
    GameManager::RegisterUnit(later);  // then slot 1
    EXPECT_EQ(UnitOrder(), (std::vector<std::uint16_t>{late->id, later->id, id2, id3}));
    (void)id0;
    (void)id1;
}

TEST_F(RegistryTest, ActorsEnterTheActorAndPlayerIndexes) {
    auto* hero = MakeUnit<Actor>("Hero");
    hero->PlayerId = 1;
    auto* summon = MakeUnit<Actor>("Summon");  // PlayerId -1: no player's actor
    GameManager::RegisterUnit(hero);
    GameManager::RegisterUnit(summon);
    // Both are actors of the match, but only the hero, with a player id of 1, also gets an entry
    // by player.
    EXPECT_EQ(manager->actorIndex().Count(), 2);
    EXPECT_EQ(manager->playerActorIndex().Count(), 1);
    EXPECT_EQ(GameManager::GetPlayerActor(1), hero);

    GameManager::UnregisterUnit(summon);
    EXPECT_EQ(manager->actorIndex().Count(), 1);
    GameManager::UnregisterUnit(hero);
    EXPECT_EQ(manager->actorIndex().Count(), 0);
    EXPECT_EQ(GameManager::GetPlayerActor(1), nullptr);
}

// The player index keeps its first entry: the second registration logs an error there but still
// succeeds for units and actors.
TEST_F(RegistryTest, ASecondActorOfAPlayerDoesNotReplaceTheFirst) {
    auto* first = MakeUnit<Actor>("First");
    auto* second = MakeUnit<Actor>("Second");
    first->PlayerId = second->PlayerId = 1;
    GameManager::RegisterUnit(first);
    GameManager::RegisterUnit(second);
    EXPECT_TRUE(log.Has(engine::LogType::Error, "Actor PlayerId Duplicated 1"));
    EXPECT_EQ(GameManager::GetPlayerActor(1), first);
    EXPECT_EQ(manager->actorIndex().Count(), 2) << "the second is still an actor of the match";
    GameManager::UnregisterUnit(second);  // not the player's actor: the player keeps the first
    EXPECT_EQ(GameManager::GetPlayerActor(1), first);
}

TEST_F(RegistryTest, UnregisteringAStrangerTouchesNoEntry) {
    auto* member = MakeUnit<Building>("Member");
    GameManager::RegisterUnit(member);
    auto* stranger = MakeUnit<Building>("Stranger");
    stranger->id = member->id;  // a stale id: not this unit's entry
    // Removal has to compare the stored unit and not just the id, or the stranger would push out
    // the member. The stranger's own stale id is cleared all the same.
    GameManager::UnregisterUnit(stranger);
    EXPECT_EQ(stranger->id, 0);
    EXPECT_EQ(manager->unitIndex().Count(), 1);
}

TEST_F(RegistryTest, NoIdIsDrawnBeforeTheMatchHasItsGenerator) {
    // SetUp has already seeded the first manager, so it is replaced by one that has no generator
    // yet.
    engine::Object::DestroyImmediate(&manager->node());
    manager = MakeManager();
    auto* unit = MakeUnit<Building>("Early");
    GameManager::RegisterUnit(unit);
    EXPECT_EQ(unit->id, 0);
    EXPECT_EQ(manager->unitIndex().Count(), 0);
    EXPECT_TRUE(log.Has(engine::LogType::Error, "Register Unit Early: the match has not started"));
}

TEST_F(RegistryTest, AFullRegistryRefusesInsteadOfDrawingForever) {
    engine::Node* crowd = MakeNode("Crowd");
    std::vector<std::uint16_t> ids;
    // Sixteen bits give 65536 values, of which 65534 can be handed out. Drawing at random until a
    // free id turns up would never end once all are taken, so a full registry has to be noticed
    // before the draw. The units share one node, which spares the test a node for each.
    for (int i = 0; i < 65534; ++i) {
        auto* unit = crowd->AddComponent<Building>();
        GameManager::RegisterUnit(unit);
        ids.push_back(unit->id);
    }
    EXPECT_EQ(std::set<std::uint16_t>(ids.begin(), ids.end()).size(), 65534u);
    // Clears what the crowd may have logged, so the error found below belongs to the extra unit.
    log.Clear();
    auto* extra = MakeUnit<Building>("Extra");
    GameManager::RegisterUnit(extra);
    EXPECT_EQ(extra->id, 0);
    EXPECT_TRUE(log.Has(engine::LogType::Error, "all 65534 unit ids are in use"));
}

TEST_F(RegistryTest, UnitsJoinWhenTheTickStartsThemAndLeaveWhenDestroyed) {
    LogicManager::Init();
    LogicManager::InitLogic(1);
    auto* unit = MakeUnit<Building>("Tower");
    // Waking and destroying only take effect at the next tick, so the id is still zero here and is
    // cleared only by the second tick.
    LogicBehaviour::LogicWakeup(unit);
    EXPECT_EQ(unit->id, 0);
    LogicManager::TickLogic();
    EXPECT_NE(unit->id, 0);
    LogicBehaviour::LogicDestroy(unit);
    LogicManager::TickLogic();
    EXPECT_EQ(unit->id, 0);
    EXPECT_EQ(manager->unitIndex().Count(), 0);
}

// One attack hits a target at most once per interval.
TEST_F(RegistryTest, ValidateHitFollowsTheInterval) {
    LogicManager::Init();
    LogicManager::InitLogic(1);
    auto* sender = MakeUnit<Building>("Sender");
    auto* receiver = MakeUnit<Building>("Receiver");
    GameManager::RegisterUnit(sender);
    GameManager::RegisterUnit(receiver);
    struct Case {
        std::int32_t rate;
        std::int32_t interval;
        std::int32_t framesToRehit;  // -1: never within the window
    };
    // The interval counts frames at 30 Hz and is scaled to the tick rate: 5 at 60 Hz becomes 5 *
    // 60 / 30 = 10 ticks. Zero or a negative interval allows a single strike per entry of the
    // attack.
    const Case cases[] = {{30, 5, 5}, {60, 5, 10}, {30, 0, -1}, {30, -3, -1}, {30, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, interval " << c.interval);
        LogicTime::logicTickRate = c.rate;
        std::uint32_t hitId = 0;
        int evaluations = 0;
        // The interval is passed as a callable and counted, to show that it is evaluated only once
        // an earlier strike has to be weighed.
        auto interval = [&] {
            ++evaluations;
            return c.interval;
        };
        const std::int32_t start = LogicTime::logicFrame();
        // The id goes in by reference: zero means the attack has none yet, and the call fills it
        // in.
        EXPECT_TRUE(GameManager::ValidateHit(sender, receiver, hitId, interval, start))
            << "a new hit gets an id";
        EXPECT_NE(hitId, 0u);
        EXPECT_EQ(evaluations, 0);
        EXPECT_TRUE(GameManager::ValidateHit(sender, receiver, hitId, interval, start)) << "not struck yet";
        // Only this call records a strike; validating alone, as done twice above, uses nothing up.
        GameManager::RegisterHit(sender, receiver, hitId);
        int waited = 0;
        // Validation comes before each tick, so the count is the number of ticks from the strike
        // to the next allowed one. Reaching 30 stands for never.
        while (!GameManager::ValidateHit(sender, receiver, hitId, interval, start) && waited < 30) {
            LogicManager::TickLogic();
            ++waited;
        }
        EXPECT_EQ(waited == 30 ? -1 : waited, c.framesToRehit);
        EXPECT_GT(evaluations, 0);
        // A new entry of the attack (a later start frame) may strike at once.
        EXPECT_TRUE(GameManager::ValidateHit(sender, receiver, hitId, interval, LogicTime::logicFrame() + 1));
    }
}

TEST_F(RegistryTest, HitIdsCountFromOneAndKeysPackSenderReceiverAndId) {
    auto* a = MakeUnit<Building>("A");
    auto* b = MakeUnit<Building>("B");
    std::uint32_t first = 0, second = 0;
    // Registering a hit with id zero draws one too, from the same counter that validation uses,
    // hence 1 and then 2.
    GameManager::RegisterHit(a, b, first);
    EXPECT_TRUE(GameManager::ValidateHit(
        a, b, second, [] { return 0; }, 0));
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(second, 2u);
    // The sender fills the top 16 bits, the receiver the next 16 and the hit id the low 32, so no
    // two triples share a key.
    EXPECT_EQ(GameManager::GetHashKey(0x01020304u, 0xAABB, 0xCCDD), 0xAABBCCDD01020304ull);
    EXPECT_FALSE(GameManager::ValidateHit(
        nullptr, b, second, [] { return 0; }, 0));
}

}  // namespace
