/*
 * Sets up a battle from JSON templates and offers the steps unit tests share: spawning fighters
 * and walls, ticking, and giving a unit a state machine to play. The constructor resets static
 * state, points the resource root at the test assets and starts the logic manager before it adds
 * the physics world and the managers. Spawning clones a template and wakes the copy, and Tick then
 * advances it. UnitScene holds the world as a member, so the battle already exists when a derived
 * fixture's SetUp runs.
 */
#include "units/support/unit_scene.h"

#include <memory>

#include "actionplayer/state_data.h"
#include "actionplayer/tasks/delayed_task_manager.h"
#include "core/global_game_event.h"
#include "core/logic_manager.h"
#include "core/logic_pool.h"
#include "core/logic_time.h"
#include "core/logic_transform.h"
#include "engine/node.h"
#include "engine/player_loop.h"
#include "engine/resources.h"
#include "engine/time.h"
#include "match/battle_hooks.h"
#include "physics/combat/combat_registration.h"
#include "physics/combat/obstacle.h"

#ifndef FRAY_SOURCE_DIR
#error "FRAY_SOURCE_DIR names the checkout"
#endif

namespace unittest {

namespace {

void ResetStatics() {
    engine::PlayerLoop::Reset();
    GlobalGameEvent::ClearHandlersAndCache();
    BattleHooks::Clear();
    GameManager::onPlayerTeamChange.Clear();
    LogicTime::logicTickRate = 30;
}

// Places the copy under a holder node of its own, named after it with "_root" added. A missing
// template throws with its path, so a wrong name fails at the spawn and not later as a null
// pointer. A template without a LogicTransform is still cloned, but the position is then ignored.
engine::Node* Clone(engine::Scene& scene, const std::string& templatePath, const std::string& name,
                    engine::Vector3 position) {
    engine::Node* prefab = engine::Resources::Load<engine::Node>(templatePath);
    if (prefab == nullptr) throw std::runtime_error("missing template " + templatePath);
    engine::Node* holder = engine::Node::CreateIn(scene, name + "_root");
    engine::Node* node = engine::Object::Instantiate(*prefab, holder);
    node->set_name(name);
    if (auto* pose = node->GetComponent<LogicTransform>()) pose->set_position(position);
    return node;
}

}  // namespace

UnitWorld::UnitWorld() {
    RegisterCombatTypes();
    ResetStatics();
    // The root must be set before the first spawn, because Clone loads templates by paths such as
    // "Prefabs/UnitsTest/Wall".
    engine::Resources::SetRoot(std::string(FRAY_SOURCE_DIR) + "/tests/units/support/assets");
    engine::Time::UseManualClock(true);
    scene = &engine::SceneManager::CreateScene("Units");
    engine::SceneManager::SetActiveScene(*scene);
    LogicManager::Init();
    LogicManager::instance()->logicTimeStep = kTick;
    LogicManager::InitLogic(7);
    world = engine::Node::CreateIn(*scene, "World")->AddComponent<GPWorld>();
    world->gravity = -10.0f;
    engine::Node* match = engine::Node::CreateIn(*scene, "Match");
    // The match manager is added while its node is inactive, and the node is switched on once the
    // component is in place.
    match->SetActive(false);
    manager = match->AddComponent<SeededGameManager>();
    match->SetActive(true);
    manager->SeedUnitIds(4242);
    engine::Node::CreateIn(*scene, "Pool")->AddComponent<LogicPool>();
    interaction = engine::Node::CreateIn(*scene, "Interaction")->AddComponent<InteractionManager>();
    LogicBehaviour::LogicWakeup(interaction);
    delayedTasks =
        engine::Node::CreateIn(*scene, "DelayedTasks")->AddComponent<ActionPlayer::DelayedTaskManager>();
    LogicBehaviour::LogicWakeup(delayedTasks);
}

UnitWorld::~UnitWorld() {
    ResetStatics();
    // Cached templates are dropped while the root still points at the assets they came from.
    engine::Resources::UnloadAll();
    engine::Resources::SetRoot({});
}

// The template must carry an Actor with its body linked, as both are used without a check. The
// team is set before either is woken, and the body is woken ahead of the actor.
Actor* UnitWorld::SpawnFighter(const std::string& name, LogicUnitTeam team, engine::Vector3 position,
                               const std::string& templateName) {
    engine::Node* node = Clone(*scene, "Prefabs/UnitsTest/" + templateName, name, position);
    auto* actor = node->GetComponent<Actor>();
    actor->set_team(team);
    LogicBehaviour::LogicWakeup(actor->GPBody.get());
    LogicBehaviour::LogicWakeup(actor);
    return actor;
}

Obstacle* UnitWorld::SpawnWall(const std::string& name, engine::Vector3 position) {
    engine::Node* node = Clone(*scene, "Prefabs/UnitsTest/Wall", name, position);
    auto* wall = node->GetComponent<Obstacle>();
    LogicBehaviour::LogicWakeup(wall->body.get());
    return wall;
}

std::vector<Actor*> UnitWorld::SpawnTenFighters(const std::string& templateName) {
    std::vector<Actor*> actors;
    for (int i = 0; i < 10; ++i) {
        const bool first = i < 5;
        // Each team stands in a row along x, two units apart, with the rows three units apart in
        // z. Fighter7 has 7 % 5 = 2, so it stands at x = 4, z = 3 in Team2.
        const float x = static_cast<float>(i % 5) * 2.0f;
        actors.push_back(SpawnFighter("Fighter" + std::to_string(i),
                                      first ? LogicUnitTeam::Team1 : LogicUnitTeam::Team2,
                                      {x, 0.0f, first ? 0.0f : 3.0f}, templateName));
        // The player number is assigned before the tick below, so it is in place when the fighter
        // starts.
        actors.back()->PlayerId = i;
    }
    Tick();
    return actors;
}

void UnitWorld::Tick(int count) {
    for (int i = 0; i < count; ++i) LogicManager::TickLogic();
}

ActionPlayer::StateMachineData* UnitWorld::Machine(std::vector<StateSpec> states) {
    // Reachable until the process ends, so no player outlives its data.
    static auto* kept = new std::vector<std::unique_ptr<ActionPlayer::StateMachineData>>();
    auto data = std::make_unique<ActionPlayer::StateMachineData>();
    for (StateSpec& spec : states) {
        auto state = std::make_unique<ActionPlayer::StateData>();
        state->stateName = spec.name;
        state->frameCount = spec.frames;
        state->frameRate = 30;
        state->nextType =
            spec.loops ? ActionPlayer::NextType::LoopForever : ActionPlayer::NextType::DefaultState;
        // Actions are moved out of the spec, which is why Machine takes its states by value.
        for (auto& action : spec.actions) state->AddAction(std::move(action));
        data->AddState(std::move(state));
    }
    // Validation waits until every state has been added.
    data->ValidateData();
    // The vector may move its pointers when it grows, but the machines themselves stay put, so
    // addresses returned by earlier calls remain valid.
    kept->push_back(std::move(data));
    return kept->back().get();
}

ActionPlayer::Player* UnitWorld::Play(LogicUnit& unit, ActionPlayer::StateMachineData& data) {
    auto* player = unit.node().AddComponent<ActionPlayer::Player>();
    // The data, the table and the manual mode are all set before ResetPlayer, which starts the
    // player from them.
    player->data = &data;
    player->userData = &unit;
    player->updateMode = ActionPlayer::PlayMode::Manual;
    unit.ActionPlayer = player;
    player->ResetPlayer();
    return player;
}

}  // namespace unittest
