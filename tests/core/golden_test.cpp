// The tick's golden hash: a seeded scene of pooled units whose updates, logic routines and events
// draw from LogicRandom, spawn and despawn each other, and move their logic poses; every tick's
// state is folded into one hash. The same seed must give the same bits under every compiler and
// optimisation level (scripts/check-determinism.sh runs this test in those builds).
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "common/log_capture.h"
#include "core/game_event.h"
#include "core/game_event_dispatcher.h"
#include "core/global_game_event.h"
#include "core/logic_coroutine.h"
#include "core/logic_manager.h"
#include "core/logic_pool.h"
#include "core/logic_random.h"
#include "core/logic_time.h"
#include "core/logic_transform.h"
#include "engine/node.h"
#include "engine/player_loop.h"
#include "engine/type_registry.h"

namespace {

// An FNV-1a hash: each byte is xored in before the multiplication, so the result depends on the
// order in which values are added as well as on the values.
struct Fnv64 {
    std::uint64_t value = 0xcbf29ce484222325ull;
    void Add(std::uint64_t word) {
        for (int i = 0; i < 8; ++i) {
            // Takes the bytes by shifting, lowest first, so the result does not depend on the byte
            // order of the machine.
            value ^= (word >> (8 * i)) & 0xffu;
            value *= 0x100000001b3ull;
        }
    }
    // Hashes the bit pattern, not the numeric value, so a difference in the last bit shows, and so
    // does 0.0 against -0.0.
    void Add(float f) { Add(static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(f))); }
    // Goes through the unsigned 32-bit type to avoid sign extension: -1 is added as
    // 0x00000000ffffffff.
    void Add(std::int32_t i) { Add(static_cast<std::uint64_t>(static_cast<std::uint32_t>(i))); }
};

struct HitEvent : GameEventOf<HitEvent> {
    std::int32_t damage = 0;
    // Hits are pooled, so the damage of the previous use has to be cleared here.
    void Init() override { damage = 0; }
};

class GoldenBullet;

struct Scene {
    LogicBehaviour* bulletTemplate = nullptr;
    std::int32_t hits = 0;
    std::int32_t spawnFailures = 0;
    std::int64_t damageTotal = 0;
};
// Points at a local of RunGoldenScene and is valid only during a run. The walkers' routines use it
// to reach the bullet template and the failure count.
Scene* g_scene = nullptr;

// Flies straight for a drawn number of ticks, then despawns itself and tells its walker.
class GoldenBullet : public LogicBehaviour {
public:
    std::int32_t life = 0;
    float speed = 0.0f;
    GameEventDispatcher* target = nullptr;

    void LogicAwake() override {
        // The order of the two draws is part of the golden result. Swapping them would give each
        // field a different random value and change the hash.
        life = LogicRandom::Range(3, 20);
        speed = LogicRandom::Range(0.5f, 2.0f);
    }
    void LogicUpdate() override {
        const engine::Vector3 f = logicTransform->forward();
        logicTransform->set_position(logicTransform->position() + f * (speed * LogicTime::logicDeltaTime()));
        // The bullet moves first and counts afterwards, so with a life of 3 it moves on three
        // updates and despawns at the end of the third.
        if (--life > 0) return;
        if (target != nullptr) {
            auto* hit = GameEvent::Create<HitEvent>();
            // Must be set before the send, after which the message may already be back in its
            // pool.
            hit->damage = LogicRandom::Range(1, 100);
            target->SendMessage(hit);
        }
        // Kept as the last step because the bullet belongs to the pool from here on and may be
        // handed out again.
        LogicPoolExtension::Despawn(this);
    }
};
FRAY_REGISTER_TYPE(GoldenBullet, "CoreGolden.Bullet", "");

// Wanders on a random heading, fires pooled bullets from a logic routine, and turns when hit.
class GoldenWalker : public LogicBehaviour {
public:
    // Bullets in flight keep a pointer to this dispatcher, so a walker has to outlive the bullets
    // it fired.
    GameEventDispatcher events{std::string("walker")};
    std::int32_t shots = 0;
    std::int32_t hitsTaken = 0;

    void LogicStart() override {
        logicTransform->set_plainRotation(LogicRandom::Range(0.0f, 360.0f));
        events.AddEventHandler<HitEvent>(GameEventHandler::From(this, [this] {
            ++hitsTaken;
            logicTransform->set_plainRotation(logicTransform->plainRotation() + 37.0f);
        }));
        StartLogicCoroutine(Fire());
    }
    void LogicUpdate() override {
        // The second draw happens only when the first gives 0, so the number of draws varies from
        // tick to tick. One differing result shifts every later draw in the scene, which makes the
        // hash sensitive to small deviations.
        if (LogicRandom::Range(0, 10) == 0)
            logicTransform->set_plainRotation(logicTransform->plainRotation() +
                                              LogicRandom::Range(-45.0f, 45.0f));
        const engine::Vector3 f = logicTransform->forward();
        logicTransform->set_position(logicTransform->position() + f * (1.5f * LogicTime::logicDeltaTime()));
    }

private:
    LogicRoutine Fire() {
        // One wait object serves the whole routine; Set gives it a new duration before each yield.
        WaitForLogicTime wait(0.0f);
        for (;;) {
            wait.Set(LogicRandom::Range(0.1f, 0.6f));
            co_yield wait;
            auto* bullet = LogicPoolExtension::Spawn<GoldenBullet>(
                g_scene->bulletTemplate, logicTransform->position(), logicTransform->euler());
            if (bullet == nullptr) {
                // Spawn returns null when the pool has no bullet left. The failure is counted and
                // the loop goes back to draw a new wait, so a failed shot also affects the random
                // sequence.
                ++g_scene->spawnFailures;
                continue;
            }
            // Assigned anew at every spawn, because a reused bullet still carries the target of
            // the walker that fired it before.
            bullet->target = &events;
            ++shots;
            co_yield WaitForLogicFrame(LogicRandom::Range(1, 4));
        }
    }
};
FRAY_REGISTER_TYPE(GoldenWalker, "CoreGolden.Walker", "");

struct GoldenRun {
    std::uint64_t hash = 0;
    std::int32_t shots = 0;
    std::int32_t hits = 0;
    std::int32_t spawnFailures = 0;
};

GoldenRun RunGoldenScene(std::int32_t seed, int ticks) {
    testsupport::LogCapture quiet;  // the pool running dry is part of the scene
    // These resets let several runs follow each other in one process. Anything left over from the
    // previous run would make equal seeds give different hashes.
    engine::PlayerLoop::Reset();
    GlobalGameEvent::ClearHandlersAndCache();
    LogicManager::Init();
    // Seeds the generator before any unit wakes, as units draw from it as soon as they start.
    LogicManager::InitLogic(seed);
    LogicManager* manager = LogicManager::instance();
    manager->logicTimeStep = 1.0f / 30.0f;

    Scene scene;
    g_scene = &scene;
    engine::Node::Create("Pool")->AddComponent<LogicPool>();
    engine::Node* bulletNode = engine::Node::Create("Bullet");
    // Switched off before the component is added, so that the template itself does not take part
    // in the scene.
    bulletNode->SetActive(false);
    auto* bulletTemplate = bulletNode->AddComponent<GoldenBullet>();
    bulletTemplate->logicTransform = bulletNode->AddComponent<LogicTransform>();
    scene.bulletTemplate = bulletTemplate;
    // The pool holds 8 bullets for six walkers, few enough to run dry. The limits in the test
    // below are built on this 8.
    LogicPoolExtension::Prespawn(bulletTemplate, 8);

    GlobalGameEvent::AddEventHandler<HitEvent>(GameEventHandler::From(&scene, [&scene] {
        ++scene.hits;
        // A plain handler gets no arguments, so the message is read from instance(). The cast
        // holds because this handler is registered for HitEvent only.
        scene.damageTotal += static_cast<HitEvent*>(GameEvent::instance())->damage;
    }));

    std::vector<GoldenWalker*> walkers;
    for (int i = 0; i < 6; ++i) {
        engine::Node* node = engine::Node::Create("Walker" + std::to_string(i));
        auto* walker = node->AddComponent<GoldenWalker>();
        walker->logicTransform = node->AddComponent<LogicTransform>();
        walker->logicTransform->set_position({static_cast<float>(i), 0.0f, 0.0f});
        // Called once the transform is attached and placed, because LogicStart already turns it.
        LogicBehaviour::LogicWakeup(walker);
        walkers.push_back(walker);
    }

    Fnv64 hash;
    for (int t = 0; t < ticks; ++t) {
        manager->Tick();
        hash.Add(LogicTime::logicFrame());
        hash.Add(LogicTime::logicTime());
        for (const GoldenWalker* w : walkers) {
            const engine::Vector3 p = w->logicTransform->position();
            hash.Add(p.x);
            hash.Add(p.z);
            hash.Add(w->logicTransform->plainRotation());
            hash.Add(w->shots);
            hash.Add(w->hitsTaken);
        }
        hash.Add(scene.hits);
        hash.Add(scene.spawnFailures);
        hash.Add(static_cast<std::uint64_t>(scene.damageTotal));
        hash.Add(LogicPoolExtension::GetPool(bulletTemplate).remain());
    }
    // One last draw brings the generator's own state into the hash, so a run that drew one number
    // more or fewer is noticed even if no unit shows it.
    hash.Add(LogicRandom::Next());

    GoldenRun run;
    run.hash = hash.value;
    for (const GoldenWalker* w : walkers) run.shots += w->shots;
    run.hits = scene.hits;
    run.spawnFailures = scene.spawnFailures;
    // The global handler captures the local scene by reference and must be gone before this
    // function returns.
    GlobalGameEvent::ClearHandlersAndCache();
    engine::PlayerLoop::Reset();
    g_scene = nullptr;
    return run;
}

TEST(CoreGoldenTest, SeededTickOfUnitsRoutinesEventsAndPoolReproducesItsHash) {
    const GoldenRun first = RunGoldenScene(20260101, 600);
    // The scene exercises what it is meant to: the pool is reused many times over and runs dry
    // now and then, and the bullets' events reach both the unit and the global channel.
    EXPECT_GT(first.shots, 10 * 8);
    EXPECT_GT(first.spawnFailures, 0);
    EXPECT_LE(first.hits, first.shots);
    // No more than 8 bullets can be out at once, so at most 8 shots have not yet reported a hit.
    EXPECT_GE(first.hits, first.shots - 8) << "every bullet but those still in flight has reported once";
    // Repeating the run in the same process also catches state that leaks from one run into the
    // next.
    EXPECT_EQ(first.hash, RunGoldenScene(20260101, 600).hash) << "the same seed must give the same run";
    EXPECT_NE(first.hash, RunGoldenScene(20260102, 600).hash) << "the seed must reach the run";
    // The fixed value is what compares one build with another; the checks above only compare runs
    // within a single build. Any change to the scene, the order of draws or the hashed fields
    // changes it.
    EXPECT_EQ(first.hash, 0x5a91b98a50aae82cull) << std::hex << "got 0x" << first.hash;
}

}  // namespace
