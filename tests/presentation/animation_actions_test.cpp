/*
 * Runs play, loop and layer weight actions through a state machine frame by frame and compares the
 * calls that reach the engine animator. A test fills a state with action data, calls Build, steps
 * frames and then takes the recorded calls, which also empties the record. Exact call lists cover
 * the order of calls within a frame, while the single tests cover derived speeds, content ranges,
 * missing runtimes and the playing count. In the recorded texts equal neighbours are folded into
 * one entry with a count, and times are rounded, so a frame of 1/32 s reads 0.031.
 */
#include "presentation/animation_actions.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "actionplayer/state.h"
#include "actionplayer/state_machine.h"
#include "actionplayer/tweak_actions.h"
#include "presentation/support/presentation_fixture.h"
#include "variables/value_sources.h"

namespace {

using namespace prestest;
using Calls = std::vector<std::string>;

// The start and end are frames of the state, while from and to are shares of the clip. The play
// speed follows from both: the clip seconds between from and to, divided by the seconds between
// start and end.
std::unique_ptr<AnimatorPlayActionData> Play(const char* state, int start, int end, float from = 0.0f,
                                             float to = 1.0f, int layer = 0) {
    auto a = std::make_unique<AnimatorPlayActionData>();
    a->animeState = state;
    a->animeLayer = layer;
    a->animeStart = from;
    a->animeEnd = to;
    a->actionData.start = start;
    a->actionData.end = end;
    return a;
}

std::unique_ptr<AnimatorLoopActionData> Loop(const char* state, int start, int end, float speed = 1.0f) {
    auto a = std::make_unique<AnimatorLoopActionData>();
    a->animeState = state;
    // The speed is a source and not a plain number, which is why a later loop can replace it
    // without playing the state again.
    a->animeLoopSpeed = MakeFloatConst(speed);
    a->actionData.start = start;
    a->actionData.end = end;
    return a;
}

std::unique_ptr<SetLayerWeightActionData> Weight(int layer, int start, int end, bool keep,
                                                 bool update = false) {
    auto a = std::make_unique<SetLayerWeightActionData>();
    a->layer = layer;
    a->keep = keep;
    a->update = update;
    // At 32 frames a second the fade in takes 4 frames in steps of 0.25 and the fade out 2 frames
    // in steps of 0.5. The expected lists below rest on these two lengths.
    a->fadeWeightDuration = 0.125f;
    a->fadeOutWeightDuration = 0.0625f;
    a->actionData.start = start;
    a->actionData.end = end;
    return a;
}

class AnimationActionsTest : public PresentationTest {};

// What the runtime hands the engine animator over a run, frame by frame. Every scenario runs one
// state of 64 frames at 32 frames a second, one engine frame per state frame.
struct Scenario {
    const char* name;
    // Called before Build, so it may only add actions to the state and cannot step frames.
    std::function<void(PresentationTest&, StateData&)> build;
    int frames;
    Calls expected;
};

class AnimationCallOrders : public PresentationTest, public ::testing::WithParamInterface<Scenario> {};

TEST_P(AnimationCallOrders, MatchTheRecordedCalls) {
    // A state made from a name alone has the 64 frames at 32 a second that the scenarios count on.
    StateData& state = AddState({"Skill"});
    GetParam().build(*this, state);
    Build();
    Frames(GetParam().frames);
    EXPECT_EQ(TakeCalls(), GetParam().expected);
    EXPECT_TRUE(log->Errors().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Animation, AnimationCallOrders,
    ::testing::Values(
        // The first fade of a layer is a plain play; the next one blends (default 0.2). The play
        // action's exit pins the pose to its end.
        Scenario{"FirstFadeIsAPlainPlay",
                 [](PresentationTest& t, StateData& s) {
                     t.AddAction(s, Play("Idle", 0, 2));  // 2 s of clip over 2 frames: speed 32
                     // Half of a 2 s clip is 1 s, played over 2 frames or 1/16 s: speed 16. Idle
                     // ends and Attack starts on the same frame, and the pin of Idle is sent
                     // before the cross fade. After the last pin no timed update follows, because
                     // nothing plays any more.
                     t.AddAction(s, Play("Attack", 2, 4, 0.0f, 0.5f));
                 },
                 5,
                 {"Play Idle@0 0", "Float IdleSpeed=32", "Update 0", "Weight 1=0", "Weight 2=0",
                  "Update 0.031", "Play Idle@0 1", "Float IdleSpeed=32", "Update 0",
                  "CrossFade Attack@0 0.2 0", "Float AttackSpeed=16", "Update 0", "Update 0.031 x2",
                  "Play Attack@0 0.5", "Float AttackSpeed=16", "Update 0"}},
        // A second loop of the state the layer plays only swaps the speed source.
        Scenario{"ALoopToTheSameStateOnlySwapsTheSpeedSource",
                 [](PresentationTest& t, StateData& s) {
                     t.AddAction(s, Loop("Run", 0, 2, 1.0f));
                     // Takes over on frame 2. The list has no second play or cross fade, only a
                     // RunSpeed that changes from 1 to 2.
                     t.AddAction(s, Loop("Run", 2, 4, 2.0f));
                 },
                 4,
                 {"Play Run@0 0", "Float RunSpeed=1", "Update 0", "Float RunSpeed=1", "Weight 1=0",
                  "Weight 2=0", "Update 0.031", "Float RunSpeed=2", "Update 0.031", "Float RunSpeed=2",
                  "Update 0.031", "Float RunSpeed=2"}},
        // Keep: fade in at enter, fade out at exit; layer 0 is never written.
        Scenario{"KeepFadesInAndOutAndLeavesLayerZeroAlone",
                 [](PresentationTest& t, StateData& s) {
                     // Runs for the whole state, so the animator is still stepped while the
                     // weights fade and after they have settled.
                     t.AddAction(s, Loop("Idle", 0, 64));
                     // Frames 1 to 4 write 0.25, 0.5, 0.75 and 1. The exit at frame 5 starts the
                     // fade out, which writes 0.5 and then 0 on frame 6; after that the weight is
                     // not written again.
                     t.AddAction(s, Weight(1, 1, 5, true));
                     t.AddAction(s, Weight(0, 1, 5, true));
                 },
                 8,
                 {"Play Idle@0 0",     "Float IdleSpeed=1", "Update 0",          "Float IdleSpeed=1",
                  "Weight 1=0.25",     "Weight 2=0",        "Update 0.031",      "Float IdleSpeed=1",
                  "Weight 1=0.5",      "Update 0.031",      "Float IdleSpeed=1", "Weight 1=0.75",
                  "Update 0.031",      "Float IdleSpeed=1", "Weight 1=1",        "Update 0.031",
                  "Float IdleSpeed=1", "Weight 1=0.5",      "Update 0.031",      "Float IdleSpeed=1",
                  "Weight 1=0",        "Update 0.031",      "Float IdleSpeed=1", "Update 0.031",
                  "Float IdleSpeed=1", "Update 0.031"}},
        // Set: one fade in at enter, nothing at the end.
        Scenario{"SetFadesInOnce",
                 [](PresentationTest& t, StateData& s) {
                     t.AddAction(s, Loop("Idle", 0, 64));
                     // The action ends at frame 2, yet the fade goes on to 1 on frame 4, so the
                     // fade is carried by the runtime and not by the action.
                     t.AddAction(s, Weight(2, 1, 2, false));
                 },
                 7,
                 {"Play Idle@0 0",     "Float IdleSpeed=1", "Update 0",          "Float IdleSpeed=1",
                  "Weight 1=0",        "Weight 2=0.25",     "Update 0.031",      "Float IdleSpeed=1",
                  "Weight 2=0.5",      "Update 0.031",      "Float IdleSpeed=1", "Weight 2=0.75",
                  "Update 0.031",      "Float IdleSpeed=1", "Weight 2=1",        "Update 0.031",
                  "Float IdleSpeed=1", "Update 0.031",      "Float IdleSpeed=1", "Update 0.031",
                  "Float IdleSpeed=1", "Update 0.031"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnimationActionsTest, APlayOfFramesTenToFortyStretchesAQuarterToThreeQuartersOfATwoSecondClip) {
    StateData& state = AddState({"Skill", 60, 30});
    auto& play = AddAction(state, Play("Attack", 10, 40, 0.25f, 0.75f));
    Build();
    // Nine frames stop one short of the action's start at frame 10.
    for (int i = 0; i < 9; ++i) Frame(1.0f / 30.0f);
    EXPECT_TRUE(TakeCalls().empty()) << "nothing before the action";
    Frame(1.0f / 30.0f);
    const Calls entered = TakeCalls();
    ASSERT_GE(entered.size(), 3u);
    EXPECT_EQ(entered[0], "Play Attack@0 0.25");
    EXPECT_EQ(entered[1], "Float AttackSpeed=1");
    auto* action = dynamic_cast<AnimatorPlayAction*>(machine()->currentState->GetAction(0));
    ASSERT_NE(action, nullptr);
    // Half of the 2 s clip is 1 s, and frames 10 to 40 at 30 a second also last 1 s, so the speed
    // is 1.
    EXPECT_FLOAT_EQ(action->clippedAnimeDuration(), 1.0f);
    EXPECT_FLOAT_EQ(action->duration(), 1.0f);
    EXPECT_FLOAT_EQ(action->animePlaySpeed(), 1.0f);
    // Half the clip covers 30 frames, so the whole clip would cover 60. The quarter before the
    // stretch is 15 frames, giving 10 - 15 = -5, and the quarter after it gives 40 + 15 = 55.
    EXPECT_EQ(play.contentStart(), -5) << "clip time 0 falls half the range before the start";
    EXPECT_EQ(play.contentEnd(), 55);
    EXPECT_EQ(play.displayInfo(), "Anime Play: Attack@0 [0.25: 0.75]");
    // Thirty more frames reach frame 40, where the action exits.
    for (int i = 0; i < 30; ++i) Frame(1.0f / 30.0f);
    const Calls exited = TakeCalls();
    ASSERT_GE(exited.size(), 3u);
    // A pin is three calls, the play, the speed and an update by zero, so its play is third from
    // the end.
    EXPECT_EQ(*(exited.end() - 3), "Play Attack@0 0.75") << "pinned to the end of the stretch";
    EXPECT_EQ(runtime->playingCount(), 0);
}

TEST_F(AnimationActionsTest, AnEmptyClipStretchHasNoContentAndNoSpeed) {
    StateData& state = AddState({"Skill"});
    auto& play = AddAction(state, Play("Attack", 0, 8, 0.5f, 0.5f));
    Build();
    Frame();
    // From and to are equal, so there is no clip range to scale the frames by; -1 marks the
    // missing content and the speed becomes 0.
    EXPECT_EQ(play.contentStart(), -1);
    EXPECT_EQ(play.contentEnd(), -1);
    const Calls calls = TakeCalls();
    EXPECT_EQ(calls[0], "Play Attack@0 0.5");
    EXPECT_EQ(calls[1], "Float AttackSpeed=0");
}

TEST_F(AnimationActionsTest, ASpeedTweakMidPlayRePinsTheClipAtHalfSpeed) {
    StateData& state = AddState({"Skill"});
    AddAction(state, Play("Attack", 0, 32, 0.0f, 1.0f));  // 2 s of clip over 1 s: speed 2
    auto slow = std::make_unique<TweakSpeedActionData>();
    slow->actionData.start = 16;
    slow->actionData.end = 64;
    slow->speed = MakeFloatConst(0.5f);
    AddAction(state, std::move(slow));
    Build();
    // Sixteen full steps and eight half steps reach about frame 20, well before the end at 32, so
    // the exit pin is not in the list.
    Frames(24);
    // Speed 2 times the tweak of 0.5 gives 1. A pin sends its play just before its speed, so the
    // call ahead of each such speed is collected; the loop starts at 1 to have a call before it.
    Calls pins;
    const Calls calls = TakeCalls();
    for (std::size_t i = 1; i < calls.size(); ++i)
        if (calls[i] == "Float AttackSpeed=1") pins.push_back(calls[i - 1]);
    ASSERT_EQ(pins.size(), 1u) << "one re-pin at the speed change";
    // The speed changes after frame 16; the first slow step reaches state time 0.5 + 1/64.
    EXPECT_EQ(pins[0], "Play Attack@0 0.516") << "the clip time of the state time at the change";
}

TEST_F(AnimationActionsTest, WithoutARuntimeTheActionsDoNothing) {
    StateData& state = AddState({"Skill"});
    AddAction(state, Play("Attack", 0, 4));
    AddAction(state, Loop("Run", 0, 4));
    AddAction(state, Weight(1, 0, 4, true));
    Build();
    // Cleared after Build and before the first frame, so the actions enter, run and exit without a
    // runtime. This case is silent.
    table->runtime = nullptr;
    Frames(6);
    EXPECT_TRUE(TakeCalls().empty());
    EXPECT_TRUE(log->Errors().empty());
}

TEST_F(AnimationActionsTest, ATableThatHoldsNoRuntimeIsAnErrorOfTheAction) {
    StateData& state = AddState({"Skill"});
    AddAction(state, Play("Attack", 0, 4));
    Build();
    // Unlike a table with an empty runtime, missing user data is an error: the action fails and
    // the failure is logged with its text.
    player->userData = nullptr;
    Frames(2);
    ASSERT_FALSE(log->Errors().empty());
    EXPECT_NE(log->Errors()[0].find("Error On Action"), std::string::npos);
    EXPECT_NE(log->Errors()[0].find("NullReferenceException"), std::string::npos);
}

TEST_F(AnimationActionsTest, PlayAndLoopKeepThePlayingCountBalancedAcrossStates) {
    // The two short states lead to each other, so 40 frames pass through many enters and exits. A
    // missed release at a state change would make the count drift upwards.
    StateData& a = AddState({"A", 4, 32, NextType::ToState, "B"});
    StateData& b = AddState({"B", 4, 32, NextType::ToState, "A"});
    AddAction(a, Play("Attack", 0, 4));
    AddAction(a, Loop("Run", 1, 3));
    AddAction(b, Loop("Idle", 0, 4));
    Build();
    for (int frame = 0; frame < 40; ++frame) {
        Frame();
        int running = 0;
        // A slot can be null, so it is tested before its flag is read.
        for (const auto& slot : machine()->currentState->actions) running += slot && slot->running ? 1 : 0;
        EXPECT_EQ(runtime->playingCount(), running) << "frame " << frame;
    }
}

TEST_F(AnimationActionsTest, DisplayTextsNameStateLayerAndSources) {
    auto loop = Loop("Run", 0, 4, 2.0f);
    loop->animeLayer = 1;
    EXPECT_EQ(loop->displayInfo(), "Anime Loop: Run@1 x2");
    EXPECT_EQ(Weight(2, 0, 1, false)->displayInfo(), "Layer 2 Weight = 1");
    auto keep = Weight(1, 0, 4, true);
    EXPECT_FALSE(keep->isInstant());
    EXPECT_FALSE(keep->needUpdate());
    // Without keep the action counts as instant even though its range spans four frames.
    EXPECT_TRUE(Weight(1, 0, 4, false)->isInstant());
    EXPECT_EQ(keep->animatorRuntime.baseVariable()->variableName(), "animatorRuntime");
}

}  // namespace
