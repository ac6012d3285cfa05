// One visibility pass over ten actors (five per team, each with a sight mask) among a few walls and
// fog occluders: microseconds per pass and heap allocations per pass (goal 0).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "core/global_game_event.h"
#include "core/logic_manager.h"
#include "core/logic_time.h"
#include "core/logic_transform.h"
#include "engine/node.h"
#include "engine/player_loop.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "match/game_manager.h"
#include "physics/combat/combat_registration.h"
#include "physics/combat/gp_sight_mask_mesh.h"
#include "physics/combat/obstacle.h"
#include "physics/gp_body.h"
#include "physics/gp_collider.h"
#include "physics/gp_filter_data.h"
#include "physics/gp_world.h"
#include "units/player_actor.h"
#include "units/sight_controller.h"
#include "units/visibility_manager.h"

namespace {

// Counts the calls of the replaced operator new below, from the whole program and not just the
// measured loop, so a measurement is the difference of two readings. Its initial value is a
// constant, so allocations during other units' static initialisation already find it ready.
std::atomic<std::size_t> g_allocations{0};

class BenchGameManager : public GameManager {
public:
    void Seed(std::int32_t seed) { m_random.emplace(seed); }
};

// The scene matters for a root node only; once a parent is given, the scene argument is ignored.
engine::Node* Node(engine::Scene& scene, const std::string& name, engine::Node* parent = nullptr) {
    return parent != nullptr ? engine::Node::Create(name, parent) : engine::Node::CreateIn(scene, name);
}

void Occluder(engine::Scene& scene, std::int32_t category, engine::Vector3 at) {
    engine::Node* node = Node(scene, "Occluder");
    node->AddComponent<LogicTransform>()->set_position(at);
    auto* body = node->AddComponent<GPBody>();
    auto* collider = node->AddComponent<GPCollider>();
    collider->colliderType = GPColliderType::Box;
    collider->size = {0.5f, 3.0f};
    collider->m_categoryBits = category;
    body->userData = node->AddComponent<Obstacle>();
    LogicBehaviour::LogicWakeup(body);
}

// The node stays inactive until its pose, body, collider and hero are attached and linked, so
// activation meets a complete hero. The wake-ups come after it, body first and sight controller
// last.
BasePlayerActor* Hero(engine::Scene& scene, LogicUnitTeam team, engine::Vector3 at) {
    engine::Node* node = Node(scene, "Hero");
    node->SetActive(false);
    auto* pose = node->AddComponent<LogicTransform>();
    pose->set_position(at);
    auto* body = node->AddComponent<GPBody>();
    body->bodyType = NativeBox2D::BodyType::KINEMATIC_BODY;
    auto* collider = node->AddComponent<GPCollider>();
    collider->colliderType = GPColliderType::Circle;
    // Each team gets its own category bit, eight apart: a team value of 1 gives bit 16, a value of
    // 2 bit 24. A value of 3 would shift by 32, past the width of an int, so team values must stay
    // within 0 to 2.
    collider->m_categoryBits = 1 << (8 + 8 * static_cast<int>(team));
    auto* hero = node->AddComponent<BasePlayerActor>();
    hero->logicTransform = pose;
    hero->GPBody = body;
    hero->set_team(team);
    hero->Const_SightRadius = 8.0f;
    body->userData = hero;
    engine::Node* sightNode = Node(scene, "Sight", node);
    auto* sight = sightNode->AddComponent<GPSightMaskMesh>();
    auto* controller = sightNode->AddComponent<ActorSightController>();
    node->SetActive(true);
    LogicBehaviour::LogicWakeup(body);
    LogicBehaviour::LogicWakeup(hero);
    LogicBehaviour::LogicWakeup(sight);
    LogicBehaviour::LogicWakeup(controller);
    return hero;
}

// The library may call this function several times while it settles the iteration count, so every
// call resets the player loop and the event handlers and builds its world anew.
void BM_VisibilityPass10Actors(benchmark::State& state) {
    RegisterCombatTypes();
    engine::PlayerLoop::Reset();
    GlobalGameEvent::ClearHandlersAndCache();
    engine::Time::UseManualClock(true);
    engine::Scene& scene = engine::SceneManager::CreateScene("Bench");
    engine::SceneManager::SetActiveScene(scene);
    LogicTime::logicTickRate = 30;
    LogicManager::Init();
    LogicManager::instance()->logicTimeStep = 1.0f / 30.0f;
    LogicManager::InitLogic(7);
    Node(scene, "World")->AddComponent<GPWorld>();
    engine::Node* match = Node(scene, "Match");
    match->SetActive(false);
    auto* manager = match->AddComponent<BenchGameManager>();
    match->SetActive(true);
    // Replaces whatever generator the manager holds by now with one of fixed seed, before the
    // heroes are made.
    manager->Seed(99);
    auto* visibility = Node(scene, "Visibility")->AddComponent<VisibilityManager>();
    LogicBehaviour::LogicWakeup(visibility);
    for (int i = 0; i < 4; ++i) {
        Occluder(scene, GPFilterData::OCCLUDER, {2.0f * static_cast<float>(i), 0.0f, 1.0f});
        Occluder(scene, GPFilterData::OCCLUDER_FOG, {2.0f * static_cast<float>(i), 0.0f, -1.0f});
    }
    std::vector<BasePlayerActor*> heroes;
    // The teams stand in rows at z 3 and -3 with the walls and fog between them. Heroes face each
    // other 6 apart, and at an x offset of 4.5 the distance is 7.5, still inside the sight radius
    // of 8; only the two corner-to-corner pairings, at about 8.5, lie beyond it.
    for (int i = 0; i < 5; ++i) {
        const float x = 1.5f * static_cast<float>(i);
        heroes.push_back(Hero(scene, LogicUnitTeam::Team1, {x, 0.0f, 3.0f}));
        heroes.push_back(Hero(scene, LogicUnitTeam::Team2, {x, 0.0f, -3.0f}));
    }
    LogicManager::TickLogic();
    for (BasePlayerActor* hero : heroes) hero->Born();
    LogicManager::TickLogic();
    visibility->UpdateVisibility();  // warm up the physics layer's result lists

    // Read after the set-up and the warm-up pass, so that their allocations stay out of the
    // result.
    const std::size_t before = g_allocations.load();
    for (auto _ : state) visibility->UpdateVisibility();
    state.counters["allocs/pass"] = benchmark::Counter(static_cast<double>(g_allocations.load() - before) /
                                                       static_cast<double>(state.iterations()));
    // Heroes marked visible after the last pass, 0 to 10: it shows what the timed scene produced,
    // and a change hints that two runs did not do the same work.
    int seen = 0;
    for (const BasePlayerActor* hero : heroes) seen += hero->visibleToEnemy ? 1 : 0;
    state.counters["visible"] = seen;
    engine::PlayerLoop::Reset();
    GlobalGameEvent::ClearHandlersAndCache();
}
BENCHMARK(BM_VisibilityPass10Actors)->Unit(benchmark::kMicrosecond);

}  // namespace

// The default array and nothrow forms end up here and are counted too; over-aligned allocations
// are not. A size of zero asks for one byte, because malloc(0) may return null, which would be
// taken for exhausted memory.
void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
// Memory from the operator new above comes from malloc, so both delete forms have to hand it to
// free.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
