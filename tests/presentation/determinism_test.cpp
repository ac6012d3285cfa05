// Presentation never feeds the simulation: the action player's golden machine gives the same state
// times and frames, bit for bit, with animation, effect and sound actions in its states, while those
// actions drive a real animator, effects and sounds on every rendered frame in between.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include "actionplayer/state_machine.h"
#include "actionplayer/tasks/task_actions.h"
#include "actionplayer/tweak_actions.h"
#include "engine/audio.h"
#include "engine/node.h"
#include "engine/player_loop.h"
#include "presentation/animation_actions.h"
#include "presentation/animator_parameter_tasks.h"
#include "presentation/effect_action.h"
#include "presentation/sound_event_action.h"
#include "presentation/support/presentation_fixture.h"
#include "services/go_pool.h"
#include "variables/value_sources.h"

namespace {

using namespace prestest;

// The action player's golden hash of this machine (tests/actionplayer/determinism_test.cpp).
constexpr std::uint64_t kGoldenHash = 12940178159435673427ull;

// Folds the four bytes of value into the hash, lowest byte first. Taking them by shifts makes the
// result independent of the machine's byte order, so one golden number can serve for all. The XOR
// must come before the multiply, and the order of the calls counts as much as the values do.
std::uint64_t Mix(std::uint64_t hash, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        hash ^= (value >> (8 * i)) & 0xFFu;
        hash *= 1099511628211ull;  // FNV-1a
    }
    return hash;
}

// Takes the float's exact bit pattern, so the hash changes on a difference in the last bit, and
// even 0.0f and -0.0f count as different. The copy through memcpy avoids the undefined behaviour
// of reading a float through an integer pointer.
std::uint32_t Bits(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

class PresentationDeterminism : public PresentationTest {
protected:
    // The object pools are static and would carry their clones into the next test, so they are
    // emptied here, before the base fixture takes down the rest.
    void TearDown() override {
        Quillfen::GOPool::EngineObjectPool::Clear();
        PresentationTest::TearDown();
    }

    // Gives Run four actions (animation, effect, hum, integer parameter) and Hit five (loop, layer
    // weight, effect, step sound, float parameter). Must run before Build. The ASSERT inside
    // returns from this method alone: on a failed bank RunGolden still carries on, with the test
    // already marked as failed.
    void AddPresentation(StateData& run, StateData& hit) {
        engine::AudioBank bank;
        engine::AudioEventDefinition step;
        step.path = "event:/Step";
        engine::AudioEventDefinition hum;
        hum.path = "event:/Hum";
        // Unlike the step, the hum is a sustained 3D event with a fade, so the two sounds take
        // different routes through the audio side.
        hum.oneShot = false;
        hum.is3D = true;
        hum.fadeOut = 0.1f;
        bank.events = {step, hum};
        ASSERT_TRUE(engine::AudioSystem::AddBank(bank));
        engine::Node* sounds = engine::Node::Create("Sounds");
        prefab = engine::Node::Create("Spark");
        prefab->SetActive(false);
        auto* fx = prefab->AddComponent<EffectPlayer>();
        fx->duration = 0.2f;

        auto play = std::make_unique<AnimatorPlayActionData>();
        play->animeState = "Attack";
        play->animeStart = 0.1f;
        play->animeEnd = 0.9f;
        play->actionData.end = 30;
        AddAction(run, std::move(play));
        auto effect = std::make_unique<EffectActionData>();
        // Both effect actions, this one and the flash in Hit, point at the same template, so their
        // clones come from the one pool that the last test looks up by prefab.
        effect->effectPrefab = std::make_shared<Class<EffectPlayer*>::Const>(fx);
        effect->needEnd = true;
        effect->attach = true;
        effect->attachBone = "Hand_R";
        effect->actionData.start = 3;
        effect->actionData.end = 20;
        AddAction(run, std::move(effect));
        auto hum_ = std::make_unique<SoundEventActionData>();
        hum_->soundContainer = sounds->AddComponent<SoundEventContainer>();
        hum_->soundContainer->Event = "event:/Hum";
        hum_->keep = true;
        hum_->interruptFrame = 12;
        hum_->actionData.end = 25;
        AddAction(run, std::move(hum_));

        auto loop = std::make_unique<AnimatorLoopActionData>();
        loop->animeState = "Run";
        loop->endless = true;
        AddAction(hit, std::move(loop));
        auto weight = std::make_unique<SetLayerWeightActionData>();
        weight->layer = 1;
        weight->keep = true;
        weight->actionData.start = 1;
        weight->actionData.end = 10;
        AddAction(hit, std::move(weight));
        auto flash = std::make_unique<EffectActionData>();
        flash->effectPrefab = std::make_shared<Class<EffectPlayer*>::Const>(fx);
        flash->actionData.start = 4;
        AddAction(hit, std::move(flash));
        auto tap = std::make_unique<SoundEventActionData>();
        tap->soundContainer = sounds->AddComponent<SoundEventContainer>();
        tap->soundContainer->Event = "event:/Step";
        tap->actionData.start = 2;
        AddAction(hit, std::move(tap));
        auto keep = std::make_shared<AnimatorKeepFloat>();
        keep->parameterName = std::make_shared<Class<std::string>::Const>(std::string("RunSpeed"));
        keep->value = MakeConstSource(1.5f);
        auto keepAction = std::make_unique<DurationalTaskActionData>();
        keepAction->task = keep;
        keepAction->actionData.start = 3;
        keepAction->actionData.end = 15;
        AddAction(hit, std::move(keepAction));
        auto combo = std::make_shared<AnimatorSetInt>();
        combo->parameterName = std::make_shared<Class<std::string>::Const>(std::string("Combo"));
        combo->value = MakeConstSource<std::int32_t>(2);
        auto comboAction = std::make_unique<InstantTaskActionData>();
        comboAction->task = combo;
        comboAction->actionData.start = 6;
        AddAction(run, std::move(comboAction));
    }

    // Builds the two-state machine, steps it 600 times and returns a hash of what it went through.
    // The presentation actions go in before the two tweak actions, which therefore sit at other
    // indexes in their states than in the plain run; the hash must not notice. Both state
    // references are used after the second AddState, so they have to stay valid across it.
    std::uint64_t RunGolden(bool withPresentation) {
        StateData& run = AddState({"Run", 30, 30, NextType::ToState, "Hit"});
        StateData& hit = AddState({"Hit", 20, 24, NextType::ToState, "Run"});
        if (withPresentation) AddPresentation(run, hit);
        auto slow = std::make_unique<TweakSpeedActionData>();
        slow->actionData.start = 5;
        slow->actionData.end = 17;
        slow->speed = MakeFloatConst(0.7f);
        AddAction(run, std::move(slow));
        auto stretch = std::make_unique<TweakDurationActionData>();
        stretch->actionData.start = 2;
        stretch->actionData.end = 11;
        stretch->tweakDuration = MakeFloatConst(0.45f);
        AddAction(hit, std::move(stretch));
        hit.overrideDuration = MakeFloatConst(0.9f);
        Build();
        // With automatic updates the Frame call in the loop would advance the machine a second
        // time for the same delta.
        player->updateMode = PlayMode::Manual;  // stepped below, as units are
        player->ResetPlayer();
        StateMachine& machine = *player->stateMachine();
        machine.playSpeed = 1.3f;

        std::uint64_t hash = 14695981039346656037ull;
        for (int step = 0; step < 600; ++step) {
            // Every seventh step, from step 0 on, is a long one: 86 steps of 0.05 s and 514 of
            // 1/30 s, about 21.4 s in all. The uneven deltas keep frame boundaries from lining up
            // with the steps.
            const float delta = step % 7 == 0 ? 0.05f : 1.0f / 30;
            // The machine moves first and the presentation side follows with the same delta. The
            // values are hashed after both, so anything the presentation wrote back into the
            // machine would show in this very step.
            machine.Update(delta);
            Frame(delta);  // the presentation side: runtime, effects, followers, audio
            const State& state = *machine.currentState;
            // Five values of four bytes go in per step, 12,004 bytes over the whole run with the
            // closing time. Adding, dropping or reordering one of them changes the result and
            // breaks the match with the golden hash.
            hash = Mix(hash, static_cast<std::uint32_t>(state.index()));
            hash = Mix(hash, static_cast<std::uint32_t>(state.stateFrame()));
            hash = Mix(hash, Bits(state.stateTime()));
            hash = Mix(hash, Bits(state.stateUnscaledTime()));
            hash = Mix(hash, Bits(machine.deltaTime()));
        }
        return Mix(hash, Bits(machine.stateMachineTime()));
    }

    // Set by AddPresentation; stays null in a run without presentation.
    engine::Node* prefab = nullptr;
};

// The control run. If this fails too, the machine or its float arithmetic has changed; if only the
// next test fails, the cause lies with the presentation actions.
TEST_F(PresentationDeterminism, TheGoldenMachineKeepsItsHashWithoutPresentationActions) {
    EXPECT_EQ(RunGolden(false), kGoldenHash);
}

TEST_F(PresentationDeterminism, TheGoldenMachineKeepsItsHashWithPresentationActionsAtWork) {
    EXPECT_EQ(RunGolden(true), kGoldenHash);
    // The actions did their work.
    EXPECT_GT(animator->calls.size(), 600u);
    // A capacity above zero shows that a clone was really made, so the equal hash doesn't come
    // from effects that never spawned.
    EXPECT_GT(Quillfen::GOPool::EngineObjectPool::GetPool(prefab).capacity, 0);
    // The message after the arrows is evaluated only when the check fails, so front() isn't
    // reached on an empty list.
    EXPECT_TRUE(log->Errors().empty()) << log->Errors().front();
}

}  // namespace
