/*
 * Times three presentation costs: whole frames of a crowd of animated units, updates of many audio
 * instances, and the round trip of one effect through the pools. The cases share the engine's
 * static state, so each resets the player loop before it builds its nodes and again when it is
 * done. Setup stays outside the timed loops, and time moves by fixed steps passed in by the
 * benchmark, not by the wall clock.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "actionplayer/player.h"
#include "actionplayer/state_data.h"
#include "actionplayer/state_machine_data.h"
#include "engine/audio.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/player_loop.h"
#include "engine/renderer.h"
#include "engine/time.h"
#include "presentation/animation_actions.h"
#include "presentation/effect_attach.h"
#include "presentation/effect_player.h"
#include "presentation/registration.h"
#include "services/go_pool.h"
#include "variables/builtin_variables.h"
#include "variables/variable_table.h"

namespace {

using namespace ActionPlayer;

// What a Player is given as userData: it offers the node's name, no mod table, and the runtime
// that Crowd stores in it before the node is activated.
class Unit : public engine::Component, public IVariableTable, public IAnimatorRuntimeHolder {
public:
    engine::Ref<AnimatorRuntime> runtime;
    std::string name() const override { return node().name(); }
    NumericModTable* modTable() override { return nullptr; }
    AnimatorRuntime* animatorRuntime() override { return runtime.get(); }
};

// Neither state names MovingSpeed, so writing it each frame exercises the parameter path without
// selecting another state. The caller must keep the result alive, since the animators hold a plain
// pointer to it.
std::unique_ptr<engine::AnimatorController> Controller() {
    auto c = std::make_unique<engine::AnimatorController>();
    c->parameters = {{"RunSpeed", engine::AnimatorControllerParameterType::Float, 1.0f},
                     {"MovingSpeed", engine::AnimatorControllerParameterType::Float}};
    engine::AnimatorLayerDefinition base;
    base.states = {{"Run", 1.0f, 1.0f, "RunSpeed", true, {}}};
    engine::AnimatorLayerDefinition upper;
    upper.states = {{"Wave", 1.0f, 1.0f, "", false, {}}};
    c->layers = {base, upper};
    return c;
}

// `units` units, each looping "Run" with a smoothed parameter write every frame.
struct Crowd {
    // One controller and one state machine are built first and shared by all units; only nodes and
    // components are made per unit.
    explicit Crowd(int units, bool visible)
        : controller(Controller()), data(std::make_unique<StateMachineData>()) {
        engine::Debug::SetStderrSink(false);
        engine::PlayerLoop::Reset();
        engine::Time::UseManualClock(true);
        RegisterPresentationTypes();
        auto state = std::make_unique<StateData>();
        state->stateName = "Move";
        // 64 frames at 32 a second make a loop of 2 s, and each RunFrame(1/32) covers one of those
        // frames.
        state->frameCount = 64;
        state->frameRate = 32;
        state->nextType = NextType::LoopForever;
        auto loop = std::make_unique<AnimatorLoopActionData>();
        loop->animeState = "Run";
        loop->endless = true;
        state->AddAction(std::move(loop));
        data->AddState(std::move(state));
        data->ValidateData();
        for (int i = 0; i < units; ++i) {
            engine::Node* node = engine::Node::Create("Unit");
            // Inactive while components are added and wired, so that the Player has its data,
            // userData and runtime by the time the node is activated below.
            node->SetActive(false);
            auto* unit = node->AddComponent<Unit>();
            engine::Node* model = engine::Node::Create("Model", node);
            auto* animator = model->AddComponent<engine::Animator>();
            animator->controller = controller.get();
            auto* runtime = model->AddComponent<AnimatorRuntime>();
            runtime->animator = animator;
            runtime->SaveData();
            model->AddComponent<engine::SkinnedMeshRenderer>()->SetVisibleInView(visible);
            unit->runtime = runtime;
            auto* player = node->AddComponent<Player>();
            player->data = data.get();
            player->userData = unit;
            node->SetActive(true);
            runtimes.push_back(runtime);
        }
        // One untimed frame takes the first-frame work of the new units out of the measurement.
        engine::PlayerLoop::RunFrame(1.0f / 32);
    }
    // The destructor body runs before the members are destroyed, so the loop is reset while the
    // controller and data that animators and players point to still exist.
    ~Crowd() { engine::PlayerLoop::Reset(); }

    std::unique_ptr<engine::AnimatorController> controller;
    std::unique_ptr<StateMachineData> data;
    // Not owned: these belong to their nodes and must not be used after a reset.
    std::vector<AnimatorRuntime*> runtimes;
};

void BM_AnimatedUnitsFrame(benchmark::State& state) {
    Crowd crowd(static_cast<int>(state.range(0)), state.range(1) != 0);
    float speed = 0.0f;
    for (auto _ : state) {
        // Gives 0.5, 1.0 and so on up to 5.5, then 0: a cycle of 12 values, so no frame writes the
        // same value as the one before.
        speed = speed > 5.0f ? 0.0f : speed + 0.5f;
        for (AnimatorRuntime* runtime : crowd.runtimes)
            runtime->SetValue("MovingSpeed", Numeric(speed), 0.1f);
        engine::PlayerLoop::RunFrame(1.0f / 32);
    }
    // One item is one unit for one frame, which makes the 100 and 1000 unit cases comparable.
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetLabel(state.range(1) ? "seen" : "off screen");
}
BENCHMARK(BM_AnimatedUnitsFrame)->Args({100, 1})->Args({100, 0})->Args({1000, 1})->Args({1000, 0});

void BM_AudioUpdate(benchmark::State& state) {
    engine::Debug::SetStderrSink(false);
    engine::PlayerLoop::Reset();
    engine::AudioBank bank;
    engine::AudioEventDefinition hum;
    hum.path = "event:/Hum";
    // Instances are started once, before the timed loop, so the event is not a one-shot that could
    // end partway through it.
    hum.oneShot = false;
    hum.is3D = true;
    hum.bus = "bus:/SFX/Units";
    hum.parameters = {{"Rpm", 0.0f, 1.0f, 0.0f, engine::AudioParameterTarget::Pitch, 1.0f, 2.0f}};
    bank.events = {hum};
    // The bank has to be added before GetEvent below looks the event up by its path.
    engine::AudioSystem::AddBank(bank);
    engine::Node* node = engine::Node::Create("Speaker");
    std::vector<engine::AudioEventInstance> instances(static_cast<std::size_t>(state.range(0)));
    for (auto& instance : instances) {
        engine::AudioSystem::GetEvent("event:/Hum").createInstance(instance);
        engine::AudioSystem::AttachInstanceToNode(instance, node);
        instance.start();
    }
    for (auto _ : state) engine::AudioSystem::Update(1.0f / 60);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    engine::PlayerLoop::Reset();
}
BENCHMARK(BM_AudioUpdate)->Arg(64)->Arg(512);

void BM_EffectThroughThePools(benchmark::State& state) {
    engine::Debug::SetStderrSink(false);
    engine::PlayerLoop::Reset();
    engine::Node* prefab = engine::Node::Create("Spark");
    prefab->SetActive(false);
    prefab->AddComponent<EffectPlayer>();
    // The loop has no despawn of its own. The clone is handed to the follower, and Release is the
    // one call that gives anything back, so effectPlayer must be assigned before it.
    for (auto _ : state) {
        EffectAttach* follower = EffectAttach::Get();
        engine::Node* clone = Quillfen::GOPool::EngineObjectPool::Spawn(prefab, &follower->transform(), true);
        clone->GetComponent<EffectPlayer>()->Play();
        follower->effectPlayer = clone;
        follower->Release();
    }
    // The pool is static and outlives this case, so it is emptied before the reset and keeps no
    // clones for the next one.
    Quillfen::GOPool::EngineObjectPool::Clear();
    engine::PlayerLoop::Reset();
}
BENCHMARK(BM_EffectThroughThePools);

}  // namespace
