/*
 * Builds a small combat world for each test and lets the test drive it step by step. SetUp clears
 * the static state, then creates the scene, the logic manager, the physics world and the managers;
 * units and obstacles are added after that. Components are configured first and woken afterwards,
 * since nothing here waits for the engine's own loop. Action machines run on a manual player, so
 * time passes only through explicit updates and logic ticks.
 */
#include "physics/combat/support/combat_fixture.h"

#include "actionplayer/state_data.h"
#include "actionplayer/state_machine.h"
#include "core/global_game_event.h"
#include "core/logic_manager.h"
#include "core/logic_time.h"
#include "core/logic_transform.h"
#include "engine/player_loop.h"
#include "engine/time.h"
#include "match/battle_hooks.h"
#include "physics/combat/combat_registration.h"
#include "physics/combat/hit_test_action.h"
#include "physics/combat/listen_collider_action.h"

namespace combattest {

namespace {

const std::string kStateName = "S";

// Runs both before and after each test, since handlers, tick rate and hit results are static and
// would carry over into the next one.
void ResetStatics() {
    engine::PlayerLoop::Reset();
    GlobalGameEvent::ClearHandlersAndCache();
    BattleHooks::Clear();
    GameManager::onPlayerTeamChange.Clear();
    LogicTime::logicTickRate = 30;
    HitTestAction::hitResult = nullptr;
    HitTestAction::hitTarget = nullptr;
    ListenColliderAction::currentTarget = nullptr;
}

}  // namespace

// The low 8 bits are left free and each team gets 8 bits above them, one per unit type. A team
// value of 1 and a type value of 3 give bit 8 + 8 + 3 = 19, that is 0x00080000.
std::int32_t UnitCategory(LogicUnitTeam team, LogicUnitType type) {
    return 1 << (8 + 8 * static_cast<int>(team) + static_cast<int>(type));
}

// The line is written before onCall runs, so calls that the callback sets off appear after the one
// that caused them.
void JournalTask::Note(const std::string& call) {
    const LogicUnit* target = ListenColliderAction::currentTarget.get();
    m_journal->push_back(call + " " + (target != nullptr ? target->node().name() : std::string("-")));
    if (onCall) onCall(call);
}

void CombatScene::SetUp() {
    RegisterCombatTypes();
    ResetStatics();
    engine::Time::UseManualClock(true);
    scene = &engine::SceneManager::CreateScene("Combat");
    engine::SceneManager::SetActiveScene(*scene);
    LogicManager::Init();
    LogicManager::instance()->logicTimeStep = kTick;
    LogicManager::InitLogic(7);
    world = MakeNode("World")->AddComponent<GPWorld>();
    engine::Node* match = MakeNode("Match");
    // The manager is added while its object is inactive, so activation starts it with the
    // component in place. Unit ids are seeded before any unit is made.
    match->SetActive(false);
    manager = match->AddComponent<TestGameManager>();
    match->SetActive(true);
    manager->SeedUnitIds(4242);
    interaction = MakeNode("Interaction")->AddComponent<InteractionManager>();
    LogicBehaviour::LogicWakeup(interaction);
}

void CombatScene::TearDown() {
    ResetStatics();
}

engine::Node* CombatScene::MakeNode(const std::string& name, engine::Node* parent) {
    return parent != nullptr ? engine::Node::Create(name, parent) : engine::Node::CreateIn(*scene, name);
}

void CombatScene::SetUpUnit(LogicUnit& unit, LogicUnitTeam team, engine::Vector3 position, float radius) {
    engine::Node& node = unit.node();
    auto* pose = node.AddComponent<LogicTransform>();
    pose->set_position(position);
    unit.logicTransform = pose;
    unit.set_team(team);
    auto* body = node.AddComponent<GPBody>();
    body->bodyType = NativeBox2D::BodyType::KINEMATIC_BODY;
    unit.GPBody = body;
    auto* collider = node.AddComponent<GPCollider>();
    collider->colliderType = GPColliderType::Circle;
    collider->radius = radius;
    collider->m_sensor = true;
    collider->m_categoryBits = UnitCategory(team, unit.unitType());
    // The body wakes before the unit that refers to it, and both only after pose, team and
    // collider are set.
    LogicBehaviour::LogicWakeup(body);
    LogicBehaviour::LogicWakeup(&unit);
}

// The collider sits on a child node and the body is not woken again here; callers tick once before
// they query.
GPCollider* CombatScene::AddUnitCollider(LogicUnit& unit, engine::Vector2 offset, float radius) {
    engine::Node* child = MakeNode(unit.node().name() + "_extra", &unit.node());
    auto* collider = child->AddComponent<GPCollider>();
    collider->colliderType = GPColliderType::Circle;
    collider->radius = radius;
    collider->center = offset;
    collider->m_sensor = true;
    collider->m_categoryBits = UnitCategory(unit.team(), unit.unitType());
    return collider;
}

Obstacle* CombatScene::MakeObstacle(const std::string& name, ObstacleType type, std::int32_t category,
                                    engine::Vector3 position, engine::Vector2 size) {
    engine::Node* node = MakeNode(name);
    auto* pose = node->AddComponent<LogicTransform>();
    pose->set_position(position);
    auto* body = node->AddComponent<GPBody>();
    body->bodyType = NativeBox2D::BodyType::STATIC_BODY;
    auto* collider = node->AddComponent<GPCollider>();
    collider->colliderType = GPColliderType::Box;
    collider->size = size;
    collider->m_categoryBits = category;
    collider->m_height = 4.0f;
    collider->m_heightCenter = 2.0f;
    auto* obstacle = node->AddComponent<Obstacle>();
    obstacle->obstacleType = type;
    // Awake is called by hand once the type is set, and before the body wakes.
    obstacle->Awake();
    LogicBehaviour::LogicWakeup(body);
    return obstacle;
}

ActionPlayer::StateMachineData* CombatScene::Machine(
    std::vector<std::unique_ptr<ActionPlayer::BaseActionData>> actions, int frames) {
    auto data = std::make_unique<ActionPlayer::StateMachineData>();
    auto state = std::make_unique<ActionPlayer::StateData>();
    state->stateName = kStateName;
    state->frameCount = frames;
    state->frameRate = 30;
    state->nextType = ActionPlayer::NextType::LoopForever;
    for (auto& action : actions) state->AddAction(std::move(action));
    data->AddState(std::move(state));
    data->ValidateData();
    // The fixture keeps the data, because players hold only its address. The returned pointer
    // stays valid when more machines are added, as each is a separate heap object.
    m_machines.push_back(std::move(data));
    return m_machines.back().get();
}

ActionPlayer::Player* CombatScene::Play(LogicUnit& unit, ActionPlayer::StateMachineData& data) {
    auto* player = unit.node().AddComponent<ActionPlayer::Player>();
    player->data = &data;
    player->userData = &unit;
    // In manual mode the player advances only when a test updates it. ResetPlayer comes last,
    // after data, user data and mode are set.
    player->updateMode = ActionPlayer::PlayMode::Manual;
    unit.ActionPlayer = player;
    player->ResetPlayer();
    return player;
}

void CombatScene::Frame(ActionPlayer::Player& player) {
    // The actions update on the current logic frame before Tick moves on to the next.
    player.stateMachine()->Update(kTick);
    Tick();
}

void CombatScene::Tick(int count) {
    for (int i = 0; i < count; ++i) LogicManager::TickLogic();
}

}  // namespace combattest
