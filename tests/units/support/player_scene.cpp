/*
 * Builds the battle that player actor tests run in and lets them drive it by hand. SetUp clears
 * static state, creates the scene and starts the logic manager before it adds the physics world
 * and the match manager, and the builders put their nodes into that scene. Heroes, sight masks and
 * soft-push sensors are assembled on inactive nodes, which are then activated and their behaviours
 * passed to LogicWakeup. After that the battle moves on only through Tick, so a test decides how
 * many logic steps pass.
 */
#include "units/support/player_scene.h"

#include <nlohmann/json.hpp>

#include "core/global_game_event.h"
#include "core/logic_manager.h"
#include "core/logic_time.h"
#include "core/logic_transform.h"
#include "engine/player_loop.h"
#include "engine/serializer.h"
#include "engine/time.h"
#include "match/battle_hooks.h"
#include "physics/combat/combat_registration.h"
#include "physics/combat/obstacle.h"
#include "physics/gp_body.h"
#include "physics/gp_filter_data.h"

namespace playertest {

namespace {

// Static state outlives a fixture, so handlers left by one test could otherwise be called in the
// next. The rate goes back to 30 because a test may have changed it through SetRate.
void ResetStatics() {
    engine::PlayerLoop::Reset();
    GlobalGameEvent::ClearHandlersAndCache();
    BattleHooks::Clear();
    GameManager::onPlayerTeamChange.Clear();
    LogicTime::logicTickRate = 30;
}

// Gives each team a bit of its own, eight places from the next: a team value of 0 yields 1 << 8 =
// 256 and a value of 1 yields 1 << 16 = 65536. Values must stay below 3, which would shift by 32,
// the full width of the int.
std::int32_t ActorCategory(LogicUnitTeam team) {
    return 1 << (8 + 8 * static_cast<int>(team));
}

}  // namespace

void PlayerScene::SetUp() {
    RegisterCombatTypes();
    ResetStatics();
    engine::Time::UseManualClock(true);
    scene = &engine::SceneManager::CreateScene("Players");
    engine::SceneManager::SetActiveScene(*scene);
    LogicManager::Init();
    // SetRate writes through LogicManager::instance(), so it has to come after Init.
    SetRate(30);
    LogicManager::InitLogic(7);
    world = MakeNode("World")->AddComponent<GPWorld>();
    engine::Node* match = MakeNode("Match");
    match->SetActive(false);
    manager = match->AddComponent<TestGameManager>();
    match->SetActive(true);
    manager->SeedUnitIds(4242);
}

void PlayerScene::TearDown() {
    ResetStatics();
}

// The rate and the step change together so that tick counts and elapsed time agree: a rate of 60
// gives a step of about 0.0167. The rate is the divisor and must be positive.
void PlayerScene::SetRate(std::int32_t rate) {
    LogicTime::logicTickRate = rate;
    LogicManager::instance()->logicTimeStep = 1.0f / static_cast<float>(rate);
}

engine::Node* PlayerScene::MakeNode(const std::string& name, engine::Node* parent) {
    return parent != nullptr ? engine::Node::Create(name, parent) : engine::Node::CreateIn(*scene, name);
}

BasePlayerActor* PlayerScene::MakeHero(const std::string& name, LogicUnitTeam team, engine::Vector3 position,
                                       const std::string& fieldsJson) {
    engine::Node* node = MakeNode(name);
    node->SetActive(false);
    auto* pose = node->AddComponent<LogicTransform>();
    pose->set_position(position);
    auto* body = node->AddComponent<GPBody>();
    body->bodyType = NativeBox2D::BodyType::DYNAMIC_BODY;
    body->m_gravityScale = 0.0f;
    body->m_linearDamping = 0.0f;
    auto* collider = node->AddComponent<GPCollider>();
    collider->colliderType = GPColliderType::Circle;
    collider->radius = 0.5f;
    collider->m_categoryBits = ActorCategory(team);
    collider->m_maskBits = 0;  // heroes do not collide here; only their sensors meet
    auto* hero = node->AddComponent<BasePlayerActor>();
    // Malformed JSON makes parse throw here, while the node is still inactive and before the hero
    // is woken.
    engine::ReadFields(*hero, nlohmann::json::parse(fieldsJson), name + ".json", "");
    // The links to this node's own components and the team are written after the JSON is read, so
    // the arguments have the last word over the authored fields.
    hero->logicTransform = pose;
    hero->GPBody = body;
    hero->set_team(team);
    body->userData = hero;
    node->SetActive(true);
    // The body is woken before the hero that refers to it.
    LogicBehaviour::LogicWakeup(body);
    LogicBehaviour::LogicWakeup(hero);
    return hero;
}

GPSightMaskMesh* PlayerScene::AddSight(BasePlayerActor& hero) {
    engine::Node* node = MakeNode(hero.node().name() + "_Sight", &hero.node());
    node->SetActive(false);
    auto* sight = node->AddComponent<GPSightMaskMesh>();
    node->AddComponent<ActorSightController>();
    node->SetActive(true);
    LogicBehaviour::LogicWakeup(sight);
    LogicBehaviour::LogicWakeup(node->GetComponent<ActorSightController>());
    return sight;
}

ActorSoftPush* PlayerScene::AddSoftPush(BasePlayerActor& hero) {
    engine::Node* node = MakeNode(hero.node().name() + "_SoftPush", &hero.node());
    node->SetActive(false);
    auto* sensor = node->AddComponent<GPCollider>();
    sensor->colliderType = GPColliderType::Circle;
    sensor->m_categoryBits = 1;
    auto* push = node->AddComponent<ActorSoftPush>();
    node->SetActive(true);
    LogicBehaviour::LogicWakeup(push);
    return push;
}

void PlayerScene::MakeOccluder(const std::string& name, std::int32_t category, engine::Vector3 position,
                               engine::Vector2 size, bool withOwner) {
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
    if (withOwner) {
        // Walls and fog are obstacles in a level: the obstacle owns the body.
        auto* obstacle = node->AddComponent<Obstacle>();
        // Only the fog category gives a fog obstacle; 16 or any other value gives a wall.
        obstacle->obstacleType =
            category == GPFilterData::OCCLUDER_FOG ? ObstacleType::Fog : ObstacleType::Wall;
        body->userData = obstacle;
    }
    LogicBehaviour::LogicWakeup(body);
}

VisibilityManager* PlayerScene::MakeVisibility() {
    auto* visibility = MakeNode("Visibility")->AddComponent<VisibilityManager>();
    LogicBehaviour::LogicWakeup(visibility);
    return visibility;
}

void PlayerScene::Tick(int count) {
    for (int i = 0; i < count; ++i) LogicManager::TickLogic();
}

}  // namespace playertest
