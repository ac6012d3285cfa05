// Spawning and respawning heroes: a spawner per team slot places its player's hero when the match
// starts and brings it back after each death, after a respawn time that grows from 5 s to 20 s
// over the first 15 minutes; a battle item can revive a dead hero at once where it last stood.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "core/game_event.h"
#include "core/game_event_dispatcher.h"
#include "core/logic_behaviour.h"
#include "core/logic_coroutine.h"
#include "core/singleton_logic_behaviour.h"
#include "engine/ref.h"
#include "units/actor_item_manager.h"
#include "variables/logic_unit_team.h"

class Actor;
class PlayerInfo;

/// A dead hero has disappeared and its countdown starts; `timeToRespawn` is the planned logic time.
class SpawnPlayer_Respawn : public GameEventOf<SpawnPlayer_Respawn> {
public:
    std::int32_t playerId = 0;
    Actor* actor = nullptr;
    float timeToRespawn = 0.0f;
};
/// A countdown was cut short by an immediate respawn.
class SpawnPlayer_Interrupt : public GameEventOf<SpawnPlayer_Interrupt> {
public:
    std::int32_t playerId = 0;
    Actor* actor = nullptr;
};

class SpawnPlayer : public LogicBehaviour {
public:
    LogicUnitTeam team = LogicUnitTeam::Neutral;
    /// The slot within the team.
    std::int32_t playerIndex = 0;
    float respawnTime = 0.0f;
    engine::Ref<Actor> playerActor;
    std::int32_t playerId = -1;

    bool counting() const { return m_spawnCoroutine != nullptr && !m_spawnCoroutine->finished(); }
    /// Places the slot's preloaded hero and registers the spawner (the match-start handler's work).
    void OnGameStart();
    /// One talent of the player's setup, looked up in the talent catalogue (the match start applies
    /// the five in order); a missing or failing talent is logged and skipped.
    static void ApplyTalent(std::int32_t talentId, Actor& hero);
    /// The hero has disappeared: announce and start the countdown.
    void OnHeroDisappear();
    /// Revives the hero now, where it last stood on the ground; only while counting down.
    void ImmediateRespawn();
    /// Sets the hero's body (or pose) at once and lets it be born.
    static void SpawnAt(Actor& hero, engine::Vector3 position, float heading);

    void LogicAwake() override;
    void OnLogicDestroy() override;
    /// Destroyed by the engine without leaving the tick first: the same unsubscription.
    void OnDestroy() override { OnLogicDestroy(); }
    void VisitFields(engine::FieldVisitor& v) override;

private:
    void OnGameStartEvent();
    void OnDisappearEvent(const GameEventArgs& args);
    LogicRoutine Countdown();

    std::shared_ptr<LogicCoroutine> m_spawnCoroutine;
    bool m_subscribed = false;
};

class PlayerRespawnManager : public SingletonLogicBehaviour<PlayerRespawnManager> {
public:
    static constexpr float DEFAULT_RESPAWN_TIME = 5.0f;
    float initialRespawnTime = 5.0f;
    float finalRespawnTime = 20.0f;
    float shiftDuration = 900.0f;

    /// The current respawn time in whole seconds (DEFAULT_RESPAWN_TIME without a manager).
    static float GetRespawnTime();
    /// Keeps the first spawner of a player; a second is refused with an error.
    static void RegisterPlayerSpawner(std::int32_t playerId, SpawnPlayer* spawner);
    static void ImmediateRespawn(std::int32_t playerId);
    static SpawnPlayer* GetSpawner(std::int32_t playerId);

    void VisitFields(engine::FieldVisitor& v) override;
    /// The countdowns of the registered spawners, by player id.
    void VisitSimulatedState(engine::FieldVisitor& v);

private:
    std::map<std::int32_t, engine::Ref<SpawnPlayer>> m_playerSpawnIndex;
};

/// The revive item, a battle item of the level's item manager: cost and cool-down follow curves
/// over the match (t = logic time / tweenDuration, clamped to 0..1).
class RespawnItem : public BaseActorItem {
public:
    std::int32_t costInit = 300;
    std::int32_t costFinal = 1000;
    float cdInit = 60.0f;
    float cdFinal = 120.0f;
    float tweenDuration = 600.0f;

    /// trunc(lerp(costInit, costFinal, t)), down to a whole hundred.
    std::int32_t cost() const override;
    /// trunc(lerp(cdInit, cdFinal, t)) whole seconds.
    float cd() const override;
    /// True while the hero is not alive.
    bool Validate(Actor* hero) override;
    /// Revives the hero now through its spawner.
    void Apply(Actor* hero) override;
    void VisitFields(engine::FieldVisitor& v) override;
};

/// The gate of a team's home: closed to its own heroes until the homes open, then open for good.
class TeamHomeController : public LogicBehaviour {
public:
    LogicUnitTeam team = LogicUnitTeam::Neutral;
    LogicUnitTeam teamOf() const { return team; }

    void Awake() override;
    void LogicStart() override;
    void OnLogicDestroy() override;
    void OnDestroy() override { OnLogicDestroy(); }
    void VisitFields(engine::FieldVisitor& v) override;
    /// The homes-open handler's work: the gate lets its own team's actors through.
    void OpenGate();

private:
    engine::Ref<class GPCollider> m_gpcollider;
    bool m_subscribed = false;
};
