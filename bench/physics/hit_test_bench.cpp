// Hit tests at battle scale: 200 hit tests per logic tick against 20 units (two teams in a 16 x 16
// arena with a few walls), each test a circle of radius 4.5 from one unit's body; items are tests, so
// the time per item is the cost of one test (query, validation, re-hit records, blocking ray).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "core/logic_manager.h"
#include "core/logic_time.h"
#include "core/logic_transform.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/player_loop.h"
#include "engine/scene.h"
#include "match/game_manager.h"
#include "physics/combat/combat_registration.h"
#include "physics/combat/hit_test.h"
#include "physics/gp_body.h"
#include "physics/gp_collider.h"
#include "physics/gp_filter_data.h"
#include "physics/gp_world.h"
#include "units/actor.h"

namespace {

constexpr int kUnits = 20;
// Ten tests for each unit, since RunTick deals them out by index modulo kUnits.
constexpr int kTestsPerTick = 200;

// Derives from GameManager to reach m_random, so the arena can put in a generator with a fixed
// seed.
class BenchGameManager : public GameManager {
public:
    void SeedUnitIds(std::int32_t seed) { m_random.emplace(seed); }
};

// Wraps a plain value as the shared constant object that the shape and test parameters take.
template <class T>
ValuePtr<T> Const(T value) {
    return std::make_shared<typename Struct<T>::Const>(value);
}

// The scene's nodes hold the actors, so the pointers in units are good only until the destructor
// resets the loop. The tests live as long as the arena and are reused every tick.
struct Arena {
    std::vector<Actor*> units;
    std::vector<HitTest> tests;

    explicit Arena(bool blockingRays) {
        RegisterCombatTypes();
        engine::Debug::SetStderrSink(false);
        engine::PlayerLoop::Reset();
        LogicTime::logicTickRate = 30;
        engine::Scene& scene = engine::SceneManager::CreateScene("HitBench");
        engine::SceneManager::SetActiveScene(scene);
        LogicManager::Init();
        // The step must agree with the tick rate of 30 set above, and Init has to come before
        // instance() is used.
        LogicManager::instance()->logicTimeStep = 1.0f / 30.0f;
        LogicManager::InitLogic(11);
        engine::Node::CreateIn(scene, "World")->AddComponent<GPWorld>();
        engine::Node* match = engine::Node::CreateIn(scene, "Match");
        match->SetActive(false);
        auto* manager = match->AddComponent<BenchGameManager>();
        match->SetActive(true);
        // Seeded before any unit is woken, so each run starts the units from the same generator
        // state.
        manager->SeedUnitIds(99);
        for (int i = 0; i < kUnits; ++i) {
            const auto team = i % 2 == 0 ? LogicUnitTeam::Team1 : LogicUnitTeam::Team2;
            // Five columns 4 apart and four rows 16/3 apart. Unit 7, for example, is in column 2
            // and row 1, so it stands at x = 0, z = -2.67, and being odd it joins Team2.
            const float x = -8.0f + 16.0f * static_cast<float>(i % 5) / 4.0f;
            const float z = -8.0f + 16.0f * static_cast<float>(i / 5) / 3.0f;
            engine::Node* node = engine::Node::CreateIn(scene, "Unit" + std::to_string(i));
            auto* pose = node->AddComponent<LogicTransform>();
            pose->set_position({x, 0.0f, z});
            auto* unit = node->AddComponent<Actor>();
            unit->logicTransform = pose;
            unit->set_team(team);
            auto* body = node->AddComponent<GPBody>();
            body->bodyType = NativeBox2D::BodyType::KINEMATIC_BODY;
            unit->GPBody = body;
            auto* collider = node->AddComponent<GPCollider>();
            collider->colliderType = GPColliderType::Circle;
            collider->radius = 0.5f;
            collider->m_sensor = true;
            // Each step in the team's number moves the category bit up eight places: 0 gives bit
            // 8, 1 gives bit 16.
            collider->m_categoryBits = 1 << (8 + 8 * static_cast<int>(team));
            // Pose, team and collider settings are all in place before these calls, and the body
            // is woken before the unit that refers to it.
            LogicBehaviour::LogicWakeup(body);
            LogicBehaviour::LogicWakeup(unit);
            units.push_back(unit);
        }
        // The walls stand at x = -6, -2, 2 and 6, midway between the unit columns, on the line z =
        // 0 between the two middle rows.
        for (int w = 0; w < 4; ++w) {
            engine::Node* node = engine::Node::CreateIn(scene, "Wall" + std::to_string(w));
            node->AddComponent<LogicTransform>()->set_position(
                {-6.0f + 4.0f * static_cast<float>(w), 0.0f, 0.0f});
            auto* body = node->AddComponent<GPBody>();
            auto* collider = node->AddComponent<GPCollider>();
            collider->size = {0.4f, 2.0f};
            collider->m_categoryBits = GPFilterData::WALL;
            collider->m_height = 4.0f;
            collider->m_heightCenter = 2.0f;
            LogicBehaviour::LogicWakeup(body);
        }
        // One tick runs here, outside the timing, so the first measured tests query a world that
        // has already been ticked.
        LogicManager::TickLogic();
        for (int i = 0; i < kTestsPerTick; ++i) {
            HitTest test;
            QueryShapeData circle(GPQueryShapeType::Circle);
            // Reaches the neighbours 4 away in the same row, which are on the other team, but not
            // the next row: 5.33 is more than 4.5 plus the unit radius of 0.5.
            circle.radius = Const(4.5f);
            circle.height = Const(2.0f);
            circle.Rebuild();
            test.shapes = {circle};
            // The only setting that differs between the two benchmarks.
            test.blockByObstacle = Const(blockingRays);
            tests.push_back(std::move(test));
        }
    }
    ~Arena() {
        engine::PlayerLoop::Reset();
        engine::Debug::SetStderrSink(true);
    }

    // One tick's tests: each entered afresh this frame, so every target is validated in full.
    std::size_t RunTick() {
        std::size_t hits = 0;
        // Read once before the tick at the end, so all the tests of this call carry the same frame
        // number.
        const std::int32_t frame = LogicTime::logicFrame();
        for (int i = 0; i < kTestsPerTick; ++i) {
            // Tests 0, 20, 40 and so on belong to unit 0. A test keeps the same owner in every
            // tick, so whatever it records stays with one unit.
            Actor* owner = units[static_cast<std::size_t>(i % kUnits)];
            const GPBody* body = owner->GPBody.get();
            hits += tests[static_cast<std::size_t>(i)]
                        .Test(owner, -1, body->position(), body->rotation(), owner, frame)
                        ->size();
        }
        // This tick falls inside the timed loop, so the time per item also includes a 200th of a
        // logic tick.
        LogicManager::TickLogic();
        return hits;
    }
};

void HitTests(benchmark::State& state, bool blockingRays) {
    // Built before the loop, so setting up the scene is not timed.
    Arena arena(blockingRays);
    std::size_t hits = 0;
    for (auto _ : state) hits += arena.RunTick();
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kTestsPerTick);
    // An average over the whole run: 320 hits in a tick of 200 tests would read 1.6.
    state.counters["hits/test"] = benchmark::Counter(static_cast<double>(hits) /
                                                     static_cast<double>(state.iterations() * kTestsPerTick));
}

void BM_HitTests200PerTick20Units(benchmark::State& state) {
    HitTests(state, true);
}
void BM_HitTests200PerTick20UnitsNoRays(benchmark::State& state) {
    HitTests(state, false);
}

}  // namespace

// The printed time is for a whole tick, not one test: 300 microseconds would mean 1.5 per test.
BENCHMARK(BM_HitTests200PerTick20Units)->Unit(benchmark::kMicrosecond);
// Set against the benchmark above, the difference shows what the blocking option costs.
BENCHMARK(BM_HitTests200PerTick20UnitsNoRays)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
