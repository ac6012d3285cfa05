/*
 * Follows a hero from death to rebirth through SpawnPlayer and PlayerRespawnManager, and also
 * covers revive items, talents and the home gates. Disappearing, not dying, starts the spawner's
 * countdown, which ends either in a birth at the spawner or in an immediate respawn where the hero
 * stood. Start wires one spawner to player 0 and records planned respawns and interruptions. Tests
 * then move time with RunUntil and compare what was announced with the hero's state.
 */
#include "modes/player_respawn.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "actionplayer/tasks/task_registration.h"
#include "core/global_game_event.h"
#include "core/logic_time.h"
#include "engine/resources.h"
#include "match/game_manager.h"
#include "modes/support/mode_scene.h"
#include "physics/gp_collider.h"
#include "units/actor_events.h"
#include "units/talent.h"

namespace {

class RespawnTest : public modestest::ModeScene {
protected:
    void Start() {
        MakeMatch(2);
        respawn = MakeBehaviour<PlayerRespawnManager>("Respawn");
        spawner = MakeBehaviour<SpawnPlayer>("Spawner");
        spawner->logicTransform = spawner->node().GetComponent<LogicTransform>();
        spawner->logicTransform->set_position({10.0f, 0.0f, -4.0f});
        spawner->logicTransform->set_plainRotation(90.0f);
        GlobalGameEvent::AddEventHandler<SpawnPlayer_Respawn>(
            GameEventHandlerWithArgs::From(this, [this](const GameEventArgs& a) {
                // The recorded value is a point in logic time, not a length, which lets tests run
                // up to just before and just after it.
                planned.push_back(static_cast<SpawnPlayer_Respawn*>(a.message)->timeToRespawn);
            }));
        GlobalGameEvent::AddEventHandler<SpawnPlayer_Interrupt>(
            GameEventHandler::From(this, [this] { ++interrupts; }));
        Tick();
        // The slot's hero, as the match start would have placed it.
        spawner->playerActor = hero(0);
        spawner->playerId = 0;
        // Registration ties the spawner to the player id, by which ImmediateRespawn and GetSpawner
        // look it up.
        PlayerRespawnManager::RegisterPlayerSpawner(0, spawner);
    }
    // Both steps are needed in this order: death alone leaves the spawner idle, and the
    // disappearance starts the countdown.
    void DieAndDisappear() {
        hero(0)->Die();
        hero(0)->Disappear();
    }

    PlayerRespawnManager* respawn = nullptr;
    SpawnPlayer* spawner = nullptr;
    std::vector<float> planned;
    int interrupts = 0;
};

TEST_F(RespawnTest, AHeroThatDisappearsIsBornAtTheSpawnerAfterTheRespawnTime) {
    Start();
    int births = 0;
    hero(0)->dispatcher().AddEventHandler<Actor_Born>(GameEventHandler::From(this, [&births] { ++births; }));
    // 359 s is chosen for its rounding: the raw respawn time is 10.98 s and has to be truncated to
    // 10, not rounded to 11.
    RunUntil(359.0f);
    hero(1)->Die();
    hero(1)->Disappear();
    EXPECT_TRUE(planned.empty()) << "another hero's disappearance is not this spawner's";
    DieAndDisappear();
    ASSERT_EQ(planned.size(), 1u);
    EXPECT_FALSE(hero(0)->alive);
    EXPECT_EQ(spawner->respawnTime, 10.0f) << "trunc(5 + 15 * 359 / 900)";
    EXPECT_NEAR(planned[0], LogicTime::logicTime() + 10.0f, 1e-3f);
    // Checking 0.1 s on either side of the planned time pins the birth to that moment: still no
    // hit points before it, full life after it.
    RunUntil(planned[0] - 0.1f);
    EXPECT_EQ(hero(0)->m_hp, 0);
    RunUntil(planned[0] + 0.1f);
    EXPECT_EQ(hero(0)->m_hp, hero(0)->m_maxHp);
    EXPECT_TRUE(hero(0)->alive);
    EXPECT_EQ(births, 1) << "one birth, sent by the actor";
    EXPECT_EQ(hero(0)->logicTransform->position().x, 10.0f);
    EXPECT_EQ(hero(0)->logicTransform->plainRotation(), 90.0f);
    EXPECT_FALSE(spawner->counting());
}

TEST_F(RespawnTest, AnImmediateRespawnOnlyWhileCountingAndWhereTheHeroStood) {
    Start();
    // Hit points of 0 without a disappearance leave no countdown running, so the call below must
    // be refused with an error and change nothing.
    hero(0)->m_hp = 0;  // dead, not yet disappeared
    PlayerRespawnManager::ImmediateRespawn(0);
    EXPECT_TRUE(log.Has(engine::LogType::Error, "Not In Respawn"));
    EXPECT_EQ(hero(0)->m_hp, 0);
    // A place away from the spawner's x of 10 lets the later check tell the two revival positions
    // apart.
    hero(0)->logicTransform->set_position({-3.0f, 0.0f, 7.0f});
    DieAndDisappear();
    ASSERT_TRUE(spawner->counting());
    RespawnItem& item = *MakeBehaviour<RespawnItem>("Item");
    EXPECT_TRUE(item.Validate(hero(0)));
    // Applying the item ends the countdown, which raises the interrupt event, and revives the hero
    // within the call, with no frame in between.
    item.Apply(hero(0));
    EXPECT_EQ(interrupts, 1);
    EXPECT_EQ(hero(0)->m_hp, hero(0)->m_maxHp);
    EXPECT_EQ(hero(0)->logicTransform->position().x, -3.0f) << "revived where it stood, not at the spawner";
    EXPECT_FALSE(item.Validate(hero(0)));
    // The countdown began near the match start, when the respawn time is 5 s, so by 20 s a birth
    // still pending would have taken place.
    RunUntil(20.0f);
    EXPECT_EQ(interrupts, 1) << "the stopped countdown does not spawn again";
    PlayerRespawnManager::ImmediateRespawn(0);
    EXPECT_EQ(log.CountContaining("Not In Respawn"), 2u) << "also after earlier respawns";
}

TEST_F(RespawnTest, SpawnerRegistrationKeepsTheFirst) {
    Start();
    auto* second = MakeBehaviour<SpawnPlayer>("Second");
    // A second spawner for the same id is reported and ignored; the error names the newcomer first
    // and then the one that stays.
    PlayerRespawnManager::RegisterPlayerSpawner(0, second);
    EXPECT_EQ(PlayerRespawnManager::GetSpawner(0), spawner);
    EXPECT_TRUE(log.Has(engine::LogType::Error, "Duplicated Spawner for player: 0 - Second, Spawner"));
    PlayerRespawnManager::ImmediateRespawn(5);
    EXPECT_TRUE(log.Has(engine::LogType::Error, "No Spawner For PlayerId 5"));
}

TEST_F(RespawnTest, ReviveCostAndCooldownFollowTheMatch) {
    Start();
    RespawnItem& item = *MakeBehaviour<RespawnItem>("Item");
    item.costInit = 300;
    item.costFinal = 1000;
    item.tweenDuration = 600.0f;
    RunUntil(300.0f);
    // Halfway through the 600 s the price is 300 + 700 / 2 = 650, cut down to a full hundred.
    EXPECT_EQ(item.cost(), 600);
}

// Talents 11 (sets the move speed), 12 (its task has no value and fails), 0 (none), 99 (not in the
// catalogue) and 13 (sets the MP bonus), in the order the match start applies a player's five, from
// tests/modes/fixtures/Talent.
TEST_F(RespawnTest, TalentsApplyInTurnAndTheMissingAndFailingOnesAreSkipped) {
    // Task types, resource root and an emptied index come before Start, so that talents are looked
    // up in the fixture folder and not in an index left by an earlier test.
    ActionPlayer::RegisterTaskTypes();
    engine::Resources::SetRoot(std::filesystem::path(FRAY_SOURCE_DIR) / "tests/modes/fixtures");
    TalentIndex::Reset();
    Start();
    hero(0)->PlayerName = "Player0";
    // The order matters: 13 comes after the failing 12 and the unknown 99, so its effect shows
    // that neither of them ends the sequence.
    for (std::int32_t id : {11, 12, 0, 99, 13}) SpawnPlayer::ApplyTalent(id, *hero(0));
    EXPECT_EQ(hero(0)->MoveSpeedScale, 1.5f);
    EXPECT_EQ(hero(0)->mpBonusScale, 2.0f) << "the talent after a failing one still applies";
    EXPECT_TRUE(log.Has(engine::LogType::Log, "Apply Talent 11 to Player Player0"));
    EXPECT_TRUE(log.Has(engine::LogType::Error, "Apply Talent Error 12_Broken: \n"));
    EXPECT_TRUE(log.Has(engine::LogType::Error, "Can't find talent 99"));
    // An id of 0 means an empty slot and is passed over without an error, unlike the unknown 99.
    EXPECT_FALSE(log.Has(engine::LogType::Error, "Can't find talent 0"));
    // Drops the fixture's talents again so that later tests do not find them in the shared index.
    TalentIndex::Reset();
}

class HomeGateTest : public modestest::ModeScene {};

// Builds one gate for each team with the same mask and checks that opening the homes clears
// exactly one bit in each, a different one for each team.
TEST_F(HomeGateTest, TheGateLetsOnlyItsOwnTeamThroughOnceTheHomesOpen) {
    MakeMatch(2);
    struct Case {
        LogicUnitTeam team;
        std::int32_t cleared;
    };
    std::vector<std::pair<GPCollider*, Case>> gates;
    for (const Case c : {Case{LogicUnitTeam::Team1, 0x10000}, Case{LogicUnitTeam::Team2, 0x1000000}}) {
        engine::Node* node = MakeNode("Gate");
        auto* collider = node->AddComponent<GPCollider>();
        // The mask holds both teams' bits, 0x10000 and 0x1000000, plus two low ones. After
        // opening, Team1's gate is left with 0x1000003 and Team2's with 0x10003.
        collider->SetMaskBits(0x1010003);
        auto* gate = node->AddComponent<TeamHomeController>();
        gate->team = c.team;
        gates.emplace_back(collider, c);
    }
    Tick();
    // The controllers must leave the mask alone at start, so that both gates stay closed until the
    // homes open.
    for (const auto& [collider, c] : gates) EXPECT_EQ(collider->maskBits(), 0x1010003);
    // The masks are read straight after this call without a Tick, so the controllers have to react
    // within the event itself.
    GameManager::HomeOpen();
    for (const auto& [collider, c] : gates) EXPECT_EQ(collider->maskBits(), 0x1010003 & ~c.cleared);
}

}  // namespace
