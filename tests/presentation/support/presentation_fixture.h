// A unit for presentation tests: a player driven by the frame loop, its variable table (which holds
// the animator runtime), and a model with a recording animator, the runtime and a skinned renderer.
// Machines are built in code; every engine call of the animator and every audio-layer operation is
// recorded in order.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "actionplayer/player.h"
#include "actionplayer/state_data.h"
#include "actionplayer/state_machine_data.h"
#include "common/log_capture.h"
#include "engine/animator.h"
#include "engine/renderer.h"
#include "presentation/animator_runtime.h"
#include "variables/builtin_variables.h"
#include "variables/variable_table.h"

namespace prestest {

using namespace ActionPlayer;

/// The name of a state or parameter hash of the test controller, else the number.
std::string Name(int hash);
/// A float with up to three decimals ("0.25", "1", "0.033").
std::string Num(float value);

/// An animator that records every call of the engine interface the runtime uses.
class RecordingAnimator : public engine::Animator {
public:
    using engine::Animator::Update;
    void Update(float deltaTime) override;
    void Play(int stateHash, int layer, float normalizedTime) override;
    void CrossFade(int stateHash, float duration, int layer, float offset) override;
    void SetLayerWeight(int layer, float weight) override;
    void SetFloat(int id, float value) override;
    void SetInteger(int id, int value) override;
    void SetBool(int id, bool value) override;
    void SetTrigger(int id) override;

    std::vector<std::string> calls;
};

/// A unit's variable table: it holds the model's animator runtime.
class TestUnit : public engine::Component, public IVariableTable, public IAnimatorRuntimeHolder {
public:
    engine::Ref<AnimatorRuntime> runtime;
    float speed = 1.0f;  // read by test sources

    std::string name() const override { return node().name(); }
    NumericModTable* modTable() override { return nullptr; }
    AnimatorRuntime* animatorRuntime() override { return runtime.get(); }
};

struct StateSpec {
    StateSpec(std::string n, int f = 64, int r = 32, NextType t = NextType::LoopForever, std::string to = {})
        : name(std::move(n)), frames(f), rate(r), next(t), nextName(std::move(to)) {}
    std::string name;
    int frames;
    int rate;
    NextType next;
    std::string nextName;
};

/// Layers: 0 Base (Idle 2 s loop, Attack 2 s, Run 1 s loop; each with its speed parameter),
/// 1 Upper (Wave 1 s), 2 Face (Blink 0.5 s). Parameters: IdleSpeed, AttackSpeed, RunSpeed,
/// MovingSpeed (floats), Combo (int), Grounded (bool), Hit (trigger).
std::unique_ptr<engine::AnimatorController> MakeController();

inline constexpr float kFrame = 1.0f / 32.0f;

class PresentationTest : public ::testing::Test {
public:
    void SetUp() override;
    void TearDown() override;

    StateData& AddState(const StateSpec& spec);
    template <class T>
    T& AddAction(StateData& state, std::unique_ptr<T> action) {
        T& ref = *action;
        state.AddAction(std::move(action));
        return ref;
    }
    /// Validates the machine and makes the unit (the player starts on the first frame).
    void Build();
    /// One engine frame of `delta` seconds. States run at 32 frames a second by default, so a frame
    /// of 1/32 s (exact in binary) walks exactly one state frame.
    void Frame(float delta = kFrame);
    void Frames(int count, float delta = kFrame);
    /// The animator calls since the last take, runs of equal calls folded into "<call> xN".
    std::vector<std::string> TakeCalls();
    StateMachine* machine() const { return player->stateMachine(); }

    std::unique_ptr<engine::AnimatorController> controller;
    std::unique_ptr<StateMachineData> data;
    engine::Node* unit = nullptr;
    TestUnit* table = nullptr;
    Player* player = nullptr;
    engine::Node* model = nullptr;
    engine::Node* hand = nullptr;
    RecordingAnimator* animator = nullptr;
    AnimatorRuntime* runtime = nullptr;
    engine::SkinnedMeshRenderer* renderer = nullptr;
    std::unique_ptr<testsupport::LogCapture> log;

private:
    std::vector<std::pair<StateData*, std::string>> m_next;
};

}  // namespace prestest
