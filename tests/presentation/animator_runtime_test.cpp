/*
 * Drives the animator runtime through its own methods while a state machine steps it, and checks
 * both the calls sent to the engine and the state kept per layer. Cross fades and pins reach the
 * engine at once, followed by an update by zero. Weights and parameter values are stored and go
 * out with the next frame, in the order speed, weights, parameters, timed update. Before a playing
 * action has initialised the runtime nothing is sent, so most tests begin with BuildPlaying, which
 * also discards the calls of the first frame.
 */
#include "presentation/animator_runtime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <ostream>

#include "actionplayer/state_machine.h"
#include "engine/node.h"
#include "engine/object.h"
#include "presentation/animation_actions.h"
#include "presentation/support/presentation_fixture.h"

namespace {

using namespace prestest;
using Calls = std::vector<std::string>;

// States and parameters are addressed by the engine's hash of their name, and the short helper
// keeps the calls readable.
int H(const char* name) {
    return engine::Animator::StringToHash(name);
}

// A machine with one endless loop action on Idle keeps the runtime registered and playing.
class RuntimeTest : public PresentationTest {
protected:
    void BuildPlaying() {
        StateData& idle = AddState({"Idle"});
        auto loop = std::make_unique<AnimatorLoopActionData>();
        loop->animeState = "Idle";
        loop->endless = true;
        loop->actionData.start = 0;
        AddAction(idle, std::move(loop));
        Build();
        // The action enters on this frame and initialises the runtime; until then there are no
        // layer records and nothing is sent.
        Frame();
        TakeCalls();
    }
};

TEST_F(RuntimeTest, BakesTheControllerAndAnswersLookups) {
    Build();
    ASSERT_EQ(runtime->layers.size(), 3u);
    EXPECT_FLOAT_EQ(runtime->GetDuration(0, H("Attack")), 2.0f);
    EXPECT_FLOAT_EQ(runtime->GetDuration(2, H("Blink")), 0.5f);
    // Each state has its own speed parameter, here the state's name followed by Speed, and it is
    // stored as a hash.
    EXPECT_EQ(runtime->GetStateData(0, H("Run"))->speedParamId, H("RunSpeed"));
    // Covers a layer below and above the range, a state that belongs to another layer and a state
    // that does not exist. Each gives a duration of 0 instead of failing.
    for (auto [layer, state] : {std::pair{-1, "Idle"}, {3, "Idle"}, {1, "Idle"}, {0, "Fly"}})
        EXPECT_EQ(runtime->GetDuration(layer, H(state)), 0.0f) << layer << " " << state;
    EXPECT_EQ(runtime->GetParamaterData("Combo")->type, engine::AnimatorControllerParameterType::Int);
    EXPECT_EQ(runtime->GetParamaterData(""), nullptr);
    EXPECT_EQ(runtime->GetBone("Hand_R"), hand);
    EXPECT_EQ(runtime->GetBone("Tail"), nullptr);
    EXPECT_EQ(runtime->GetLayerPlayingState(0), nullptr) << "no layer records before Init";
}

TEST_F(RuntimeTest, BeforeInitNothingReachesTheEngineAndWritesWaitForTheFirstSync) {
    Build();
    // The machine has no state here, so no action initialises the runtime during these frames.
    runtime->CrossFade(0, H("Idle"), "Idle", 0.0f, 1.0f, -1.0f, false);
    runtime->SetWeight(1, 1.0f, 0.0f);
    runtime->SetValue("Combo", Numeric(2), 0.0f);
    Frames(3);
    EXPECT_TRUE(TakeCalls().empty());
    // The write is kept although it was never sent, and reading it back gives the new value.
    EXPECT_EQ(runtime->GetValue("Combo").intValue(), 2);
}

TEST_F(RuntimeTest, InitGivesUpperLayersOneWriteOfWeightZero) {
    StateData& idle = AddState({"Idle"});
    auto loop = std::make_unique<AnimatorLoopActionData>();
    loop->animeState = "Idle";
    loop->endless = true;
    AddAction(idle, std::move(loop));
    Build();
    Frame();
    ASSERT_NE(runtime->GetLayerPlayingState(2), nullptr);
    EXPECT_FLOAT_EQ(runtime->GetLayerPlayingState(0)->weight, 1.0f);
    EXPECT_EQ(runtime->GetLayerPlayingState(0)->stateNameHash, H("Idle"));
    // The first speed and the update by zero belong to the play itself. The second speed begins
    // the regular frame, which then writes the weights and steps by 1/32 s.
    EXPECT_EQ(TakeCalls(), (Calls{"Play Idle@0 0", "Float IdleSpeed=1", "Update 0", "Float IdleSpeed=1",
                                  "Weight 1=0", "Weight 2=0", "Update 0.031"}));
    Frame();
    // The zero weights are not repeated, since nothing about them changed.
    EXPECT_EQ(TakeCalls(), (Calls{"Float IdleSpeed=1", "Update 0.031"}));
}

TEST_F(RuntimeTest, SetWeightJumpsWithNoDurationFadesOtherwiseAndNeverWritesLayerZero) {
    BuildPlaying();
    runtime->SetWeight(2, 1.0f, 0.0f);
    // One frame is a quarter of 0.125 s, so the weight rises by 0.25 a frame and arrives on the
    // fourth; the fifth frame writes no weight.
    runtime->SetWeight(1, 1.0f, 0.125f);
    runtime->SetWeight(0, 0.0f, 0.0f);
    runtime->SetWeight(3, 1.0f, 0.0f);  // outside the layers: ignored
    Frames(5);
    const Calls calls = TakeCalls();
    const Calls expected = {
        "Float IdleSpeed=1", "Weight 1=0.25", "Weight 2=1",        "Update 0.031",      "Float IdleSpeed=1",
        "Weight 1=0.5",      "Update 0.031",  "Float IdleSpeed=1", "Weight 1=0.75",     "Update 0.031",
        "Float IdleSpeed=1", "Weight 1=1",    "Update 0.031",      "Float IdleSpeed=1", "Update 0.031"};
    EXPECT_EQ(calls, expected);
    EXPECT_FLOAT_EQ(runtime->GetLayerPlayingState(0)->toWeight, 0.0f) << "stored, never sent";
    // Layer 0 keeps full weight in the engine even though a weight of 0 was asked for and stored.
    EXPECT_FLOAT_EQ(animator->GetLayerWeight(0), 1.0f);
}

TEST_F(RuntimeTest, AModelOffScreenGetsItsWholeTimeInOneStepWhenSeenAgain) {
    BuildPlaying();
    // While the model is out of view the speed is still written each frame, but the animator is
    // not stepped and the time is saved up.
    renderer->SetVisibleInView(false);
    Frames(96);  // 3 s
    Calls calls = TakeCalls();
    EXPECT_EQ(calls, (Calls{"Float IdleSpeed=1 x96"}));
    EXPECT_NEAR(runtime->pendingAnimatorTime(), 3.0f, 1e-4f);
    renderer->SetVisibleInView(true);
    Frame();
    // The saved 3 s and the current frame of 1/32 s go out together as one step of 3.031, so the
    // animation is where it would have been.
    EXPECT_EQ(TakeCalls(), (Calls{"Float IdleSpeed=1", "Update 3.031"}));
    EXPECT_EQ(runtime->pendingAnimatorTime(), 0.0f);
}

TEST_F(RuntimeTest, WithoutARendererOnlyTheDebugSwitchSteps) {
    BuildPlaying();
    // Without a renderer the runtime behaves as if the model were out of view and saves its time.
    engine::Object::DestroyImmediate(renderer);
    Frames(2);
    EXPECT_EQ(TakeCalls(), (Calls{"Float IdleSpeed=1 x2"}));
    AnimatorRuntime::debug_disable_offscreen_optimization = true;
    Frame();
    // The switch is static and shared by all runtimes, so it is put back before the check; left
    // on, it would change the tests that run later.
    AnimatorRuntime::debug_disable_offscreen_optimization = false;
    // Two saved frames and the current one make 3/32 s, which reads 0.094.
    EXPECT_EQ(TakeCalls(), (Calls{"Float IdleSpeed=1", "Update 0.094"}));
}

TEST_F(RuntimeTest, APausedMachineFadesNothingSyncsNothingAndGivesNoTime) {
    BuildPlaying();
    // With a fade of 1 s one running frame would move the weight by 0.031, so a fade that went on
    // during the pause would show.
    runtime->SetWeight(1, 1.0f, 1.0f);
    runtime->SetValue("Combo", Numeric(3), 0.0f);
    machine()->Pause();
    Frames(3);
    // The weight is written where it stands; the animator is stepped by no time.
    const Calls paused = {"Float IdleSpeed=1", "Weight 1=0", "Update 0",
                          "Float IdleSpeed=1", "Weight 1=0", "Update 0",
                          "Float IdleSpeed=1", "Weight 1=0", "Update 0"};
    EXPECT_EQ(TakeCalls(), paused);
    machine()->Resume();
    Frame();
    // The fade makes its first step of 1/32 and the waiting Combo is sent now, so the pause
    // delayed both and lost neither. No time was saved up either, as the step is a single frame.
    EXPECT_EQ(TakeCalls(), (Calls{"Float IdleSpeed=1", "Weight 1=0.031", "Int Combo=3", "Update 0.031"}));
}

TEST_F(RuntimeTest, TheMachinesPlaySpeedScalesEveryStep) {
    BuildPlaying();
    machine()->playSpeed = 4.0f;
    Frame();
    // Four times 1/32 s is 0.125 s.
    EXPECT_EQ(TakeCalls(), (Calls{"Float IdleSpeed=1", "Update 0.125"}));
}

TEST_F(RuntimeTest, ParameterWritesAreBatchedAndSentOncePerChange) {
    BuildPlaying();
    runtime->SetValue("Combo", Numeric(1), 0.0f);
    // Both writes fall into the same frame, so the engine sees only the last one. The two later
    // frames send no parameter because nothing changed.
    runtime->SetValue("Combo", Numeric(2), 0.0f);
    runtime->SetValue("Grounded", Numeric(true), 0.0f);
    runtime->SetValue("Nope", Numeric(1.0f), 0.0f);  // unknown: ignored silently
    Frames(3);
    EXPECT_EQ(TakeCalls(), (Calls{"Float IdleSpeed=1", "Int Combo=2", "Bool Grounded=true", "Update 0.031",
                                  "Float IdleSpeed=1", "Update 0.031", "Float IdleSpeed=1", "Update 0.031"}));
    EXPECT_TRUE(log->Errors().empty());
}

TEST_F(RuntimeTest, ATriggerFiresOnlyWhenItsValueTurnsTrue) {
    BuildPlaying();
    runtime->SetValue("Hit", Numeric(true), 0.0f);
    Frame();
    // The value is already true, so this write changes nothing and fires nothing.
    runtime->SetValue("Hit", Numeric(true), 0.0f);
    Frame();
    // Going back to false sends no trigger but makes the next true a change again, which gives the
    // second of the two expected triggers.
    runtime->SetValue("Hit", Numeric(false), 0.0f);
    Frame();
    runtime->SetValue("Hit", Numeric(true), 0.0f);
    Frame();
    Calls triggers;
    for (const auto& call : TakeCalls())
        if (call.rfind("Trigger", 0) == 0) triggers.push_back(call);
    EXPECT_EQ(triggers, (Calls{"Trigger Hit", "Trigger Hit"}));
}

// Smoothed writes ease toward their target and then settle: the engine ends with the target itself
// and a settled parameter is not sent again. An int or bool target is compared as its own kind: once
// its int part or truth reads as the target, easing is over (the smoothed float beside it would
// otherwise keep it from ever comparing equal).
struct Smoothing {
    const char* name;
    const char* parameter;
    // Written without smoothing and sent before the measured part starts, so the ease has a known
    // beginning.
    Numeric from;
    Numeric target;
    /// Int and bool: the call that puts the target into the engine, after which nothing is sent.
    const char* settledCall;
};

// The test library finds this by argument lookup and shows the name in its messages; otherwise it
// would print the raw bytes of the struct.
void PrintTo(const Smoothing& s, std::ostream* os) {
    *os << s.name;
}

class SmoothedParameters : public RuntimeTest, public ::testing::WithParamInterface<Smoothing> {};

TEST_P(SmoothedParameters, EaseTowardTheTargetAndThenGoQuiet) {
    const Smoothing& c = GetParam();
    BuildPlaying();
    runtime->SetValue(c.parameter, c.from, 0.0f);
    Frame();
    // The raw list is used here instead of TakeCalls, which folds equal neighbours and would spoil
    // the count of sent calls.
    animator->calls.clear();
    runtime->SetValue(c.parameter, c.target, 0.2f);
    // 256 frames are 8 s, forty times the smoothing time, so the ease has ample time to settle.
    Frames(256);
    Calls sent;
    for (const auto& call : animator->calls)
        if (call.find(c.parameter) != std::string::npos) sent.push_back(call);
    animator->calls.clear();
    ASSERT_FALSE(sent.empty());
    EXPECT_LT(sent.size(), 256u) << "still sent every frame";
    const int id = engine::Animator::StringToHash(c.parameter);
    switch (c.target.type) {
        case NumericType::Float:
            // Compared for exact equality: a value that only came close to the target would fail.
            EXPECT_EQ(animator->GetFloat(id), c.target.value()) << "the ease ends on the target itself";
            break;
        case NumericType::Int:
            EXPECT_EQ(animator->GetInteger(id), c.target.intValue());
            break;
        case NumericType::Bool:
            EXPECT_EQ(animator->GetBool(id), c.target.boolValue());
            break;
    }
    if (c.settledCall != nullptr) {
        const auto first = std::find(sent.begin(), sent.end(), std::string(c.settledCall));
        ASSERT_NE(first, sent.end());
        // The first call that carries the target must also be the last one for this parameter.
        EXPECT_EQ(first + 1, sent.end()) << "sent again after reaching the target";
    }
    // Ten further frames show that the parameter stays quiet and was not just between two sends.
    Frames(10);
    for (const auto& call : animator->calls) EXPECT_EQ(call.find(c.parameter), std::string::npos) << call;
}

INSTANTIATE_TEST_SUITE_P(
    Runtime, SmoothedParameters,
    ::testing::Values(Smoothing{"FloatUp", "MovingSpeed", Numeric(0.0f), Numeric(3.0f), nullptr},
                      Smoothing{"IntUp", "Combo", Numeric(0), Numeric(5), "Int Combo=5"},
                      Smoothing{"IntDown", "Combo", Numeric(10), Numeric(5), "Int Combo=5"},
                      Smoothing{"BoolOn", "Grounded", Numeric(false), Numeric(true), "Bool Grounded=true"},
                      Smoothing{"BoolOff", "Grounded", Numeric(true), Numeric(false), "Bool Grounded=false"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RuntimeTest, SmoothingLerpsByTheFrameShareOfTheSmoothingTime) {
    BuildPlaying();
    runtime->SetValue("MovingSpeed", Numeric(4.0f), 0.125f);
    Frame();
    EXPECT_EQ(TakeCalls(), (Calls{"Float IdleSpeed=1", "Float MovingSpeed=1", "Update 0.031"}))
        << "a quarter of the way in a quarter of the smoothing time";
    Frame();
    // The share applies to what is left: from 0 to 4 a quarter gives 1, then a quarter of the
    // remaining 3 gives 1.75. The steps shrink, so the target is not reached after 0.125 s.
    EXPECT_EQ(TakeCalls(), (Calls{"Float IdleSpeed=1", "Float MovingSpeed=1.75", "Update 0.031"}));
}

TEST_F(RuntimeTest, CrossFadeFailuresAndUnknownReadsAreLogged) {
    BuildPlaying();
    runtime->CrossFade(0, H("Fly"), "Fly", 0.0f, 1.0f, -1.0f, false);
    runtime->CrossFade(5, H("Idle"), "Idle", 0.0f, 1.0f, -1.0f, false);  // no such layer: nothing
    // Checked before the reads below, because those log errors of their own. A wrong layer adds no
    // entry, while a wrong state in a valid layer does.
    EXPECT_EQ(log->Errors(), (Calls{"Cross Fade In Error To Layer 0 State Fly"}));
    EXPECT_EQ(runtime->GetValue("Speedy").intValue(), 0);
    // An unknown parameter reads as an int of 0, by name or by hash, so callers always get a
    // usable value.
    EXPECT_EQ(runtime->GetValue(H("Speedy")).type, NumericType::Int);
    EXPECT_TRUE(log->Has(engine::LogType::Error, "Parameter Speedy Not Exist - Hero"));
    EXPECT_TRUE(TakeCalls().empty());
}

TEST_F(RuntimeTest, CrossFadeUsesTheDefaultLengthForNegativeAndUndefinedOverrides) {
    BuildPlaying();
    // A plain test for negative values would let NaN through, as every comparison with it is
    // false, so NaN is tried separately. Both fall back to the default of 0.2.
    for (float override : {-1.0f, std::numeric_limits<float>::quiet_NaN(), 0.5f}) {
        runtime->CrossFade(0, H("Attack"), "Attack", 0.1f, 2.0f, override, false);
        // Goes back to Idle so that each Attack fade starts from another state. It also shows that
        // a length of 0 is used as given and does not count as missing.
        runtime->CrossFade(0, H("Idle"), "Idle", 0.0f, 1.0f, 0.0f, false);
    }
    const Calls expected = {"CrossFade Attack@0 0.2 0.1", "Float AttackSpeed=2", "Update 0",
                            "CrossFade Idle@0 0 0",       "Float IdleSpeed=1",   "Update 0",
                            "CrossFade Attack@0 0.2 0.1", "Float AttackSpeed=2", "Update 0",
                            "CrossFade Idle@0 0 0",       "Float IdleSpeed=1",   "Update 0",
                            "CrossFade Attack@0 0.5 0.1", "Float AttackSpeed=2", "Update 0",
                            "CrossFade Idle@0 0 0",       "Float IdleSpeed=1",   "Update 0"};
    EXPECT_EQ(TakeCalls(), expected);
}

TEST_F(RuntimeTest, PinningPlaysAtTheTimeAndLeavesTheSpeedSource) {
    BuildPlaying();
    AnimatorRuntime::LayerPlaying* layer = runtime->GetLayerPlayingState(0);
    const auto speedSource = layer->playSpeedVar;
    // A pin changes which state the layer reports but keeps the speed source and state data of
    // Idle. After it the name hash and the state data belong to different states.
    runtime->SetAnimatorState(0, H("Attack"), "Attack", 0.6f, 0.5f, true);
    EXPECT_EQ(TakeCalls(), (Calls{"Play Attack@0 0.6", "Float AttackSpeed=0.5", "Update 0"}));
    EXPECT_EQ(layer->stateNameHash, H("Attack"));
    EXPECT_EQ(layer->playSpeedVar, speedSource);
    EXPECT_EQ(layer->stateData, runtime->GetStateData(0, H("Idle")));
}

// A runtime destroyed while a machine holds it must not be reached when that machine clears.
TEST_F(RuntimeTest, ADestroyedRuntimeLeavesTheMachinesList) {
    BuildPlaying();
    ASSERT_NE(machine()->playerComponents(), nullptr);
    ASSERT_EQ(machine()->playerComponents()->size(), 1u);
    // Destroying the model takes the runtime with it, and the machine's list must be empty right
    // away, not at the next frame.
    engine::Object::DestroyImmediate(model);
    EXPECT_TRUE(machine()->playerComponents()->empty());
    // Clearing and stepping go through the list, so an entry left behind would lead to a destroyed
    // object here.
    machine()->ClearState();
    Frame();
}

TEST_F(RuntimeTest, AMachineThatIsClearedForgetsItsRuntime) {
    BuildPlaying();
    EXPECT_TRUE(runtime->added());
    EXPECT_EQ(runtime->playingCount(), 1);
    machine()->ClearState();
    EXPECT_FALSE(runtime->added());
    EXPECT_EQ(runtime->playingCount(), 0);
    // Called by hand, since the machine no longer steps this runtime; with nothing playing it
    // sends no call.
    runtime->UpdateRuntime(0.1f);
    EXPECT_TRUE(TakeCalls().empty());
}

}  // namespace
