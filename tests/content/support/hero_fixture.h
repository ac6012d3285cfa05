// A small battle scene for driving one authored hero template: the physics world, the match
// manager, the interaction and delayed-task managers, and heroes cloned from assets/ and born at the
// next tick. Tests walk a hero's machine by commands, strikes and forced transits and read the
// state it ends in.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "actionplayer/player.h"
#include "actionplayer/state.h"
#include "actionplayer/state_machine.h"
#include "actionplayer/tasks/delayed_task_manager.h"
#include "core/global_game_event.h"
#include "core/logic_manager.h"
#include "core/logic_time.h"
#include "engine/node.h"
#include "engine/player_loop.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "match/battle_hooks.h"
#include "match/game_manager.h"
#include "physics/gp_world.h"
#include "physics/logic_collider_mask.h"
#include "units/interaction_manager.h"
#include "units/player_actor.h"

namespace content_test {

class SeededGameManager : public GameManager {
public:
    void SeedUnitIds(std::int32_t seed) { m_random.emplace(seed); }
};

using Cmd = InputCommand::CommandType;

class HeroScene : public ::testing::Test {
protected:
    void SetUp() override {
        ResetStatics();
        engine::Time::UseManualClock(true);
        scene = &engine::SceneManager::CreateScene("HeroScene");
        engine::SceneManager::SetActiveScene(*scene);
        LogicManager::Init();
        LogicTime::logicTickRate = 30;
        LogicManager::instance()->logicTimeStep = 1.0f / 30.0f;
        LogicManager::InitLogic(1);
        engine::Node::CreateIn(*scene, "World")->AddComponent<GPWorld>();
        engine::Node* match = engine::Node::CreateIn(*scene, "Match");
        match->SetActive(false);
        auto* manager = match->AddComponent<SeededGameManager>();
        match->SetActive(true);
        manager->SeedUnitIds(1);
        Wake(engine::Node::CreateIn(*scene, "Interaction")->AddComponent<InteractionManager>());
        Wake(engine::Node::CreateIn(*scene, "Delayed")->AddComponent<ActionPlayer::DelayedTaskManager>());
    }

    void TearDown() override { ResetStatics(); }

    /// A clone of `Prefabs/Actor/{name}/Logic/{name}_Logic` for `player`, woken (born at the next
    /// tick); null when the template is missing or holds no player actor.
    static BasePlayerActor* SpawnHero(const std::string& name, std::int32_t player, LogicUnitTeam team,
                                      engine::Vector3 position) {
        engine::Node* prefab =
            engine::Resources::Load<engine::Node>("Prefabs/Actor/" + name + "/Logic/" + name + "_Logic");
        if (prefab == nullptr) return nullptr;
        engine::Node* clone = engine::Object::Instantiate(*prefab);
        auto* hero = clone != nullptr ? clone->GetComponent<BasePlayerActor>() : nullptr;
        if (hero == nullptr) return nullptr;
        // Templates made before the collider mask was a data type lack it; hit tests find heroes
        // by team only through it.
        if (clone->GetComponent<LogicColliderMask>() == nullptr) clone->AddComponent<LogicColliderMask>();
        hero->PlayerId = player;
        hero->set_team(team);
        hero->LogicTransform()->set_position(position);
        for (LogicBehaviour* behaviour : clone->GetComponentsInChildren<LogicBehaviour>()) Wake(behaviour);
        return hero;
    }

    static void ResetStatics() {
        engine::PlayerLoop::Reset();
        GlobalGameEvent::ClearHandlersAndCache();
        BattleHooks::Clear();
        LogicTime::logicTickRate = 30;
    }
    static void Wake(LogicBehaviour* behaviour) { LogicBehaviour::LogicWakeup(behaviour); }
    static void Tick(int count) {
        for (int i = 0; i < count; ++i) LogicManager::TickLogic();
    }

    /// The state `unit`'s machine is in; "(none)" without a player, a machine or a current state.
    static std::string StateName(const LogicUnit& unit) {
        ActionPlayer::Player* player = unit.ActionPlayer.get();
        ActionPlayer::StateMachine* machine = player != nullptr ? player->stateMachine() : nullptr;
        if (machine == nullptr || machine->currentState == nullptr) return "(none)";
        return machine->currentState->stateName();
    }

public:
    /// A bot's tap on `hero`: press and release of a button in one frame, aimed along +z.
    static void Tap(BasePlayerActor& hero, InputCommand (*build)(Cmd, engine::Vector2, std::int32_t),
                    std::int32_t index = 0) {
        hero.ApplyCommand(build(Cmd::Press, {0.0f, 1.0f}, index));
        hero.ApplyCommand(build(Cmd::Release, {0.0f, 1.0f}, index));
    }

protected:
    engine::Scene* scene = nullptr;
};

}  // namespace content_test
