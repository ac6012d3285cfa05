/*
 * Checks how sound actions drive the audio layer, by comparing the ordered list of calls it
 * reports. The fixture registers a small bank and a call listener; a test adds states and sounds,
 * calls Build, runs frames and then takes the calls recorded so far. Data must be set before
 * Build, since the machine is validated and the player assembled there. Where the call list is not
 * enough, tests keep a copy of the instance handle and ask it for its playback state, parameters
 * or position.
 */
#include "presentation/sound_event_action.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "actionplayer/state.h"
#include "actionplayer/state_machine.h"
#include "engine/audio.h"
#include "engine/node.h"
#include "presentation/support/presentation_fixture.h"

namespace {

using namespace prestest;
using engine::AudioSystem;
using Calls = std::vector<std::string>;

constexpr const char* kSlash = "event:/Hero/Slash";    // one-shot, 2D
constexpr const char* kCharge = "event:/Hero/Charge";  // looping, 3D, fades out, has "Power" and "Pitch"

// Adds a bank of two events and one snapshot, and a log of audio calls, to the unit of the base
// fixture.
class SoundActionTest : public PresentationTest {
protected:
    void SetUp() override {
        PresentationTest::SetUp();
        engine::AudioBank bank;
        engine::AudioEventDefinition slash;
        slash.path = kSlash;
        engine::AudioEventDefinition charge;
        charge.path = kCharge;
        charge.oneShot = false;
        charge.is3D = true;
        charge.fadeOut = 0.1f;
        charge.parameters = {{"Power", 0.0f, 1.0f, 0.0f}, {"Pitch", 0.0f, 1.0f, 0.0f}};
        engine::AudioEventDefinition focus;
        focus.path = "snapshot:/Focus";
        bank.events = {slash, charge, focus};
        // The bank is added before the listener, so its loading leaves no entries in the call log.
        ASSERT_TRUE(AudioSystem::AddBank(bank, "Hero"));
        holder = engine::Node::Create("Sounds");
        // The listener captures this fixture, which is why TearDown has to remove it before the
        // fixture goes.
        listener = AudioSystem::AddCallListener([this](const engine::AudioCall& call) {
            // An entry is the operation alone, or the operation and its name with a space between,
            // such as "Start" or "SetParameter Power".
            calls.push_back(call.operation + (call.name.empty() ? "" : " " + call.name));
        });
    }
    void TearDown() override {
        // Removed before the base class clears the player loop, so calls made during that cleanup
        // are not logged.
        AudioSystem::RemoveCallListener(listener);
        PresentationTest::TearDown();
    }
    // Adds a sound over the state frames from start to end, with a container of its own on the
    // shared holder node. The state takes ownership of the data, and the returned reference stays
    // usable for further settings before Build.
    SoundEventActionData& AddSound(StateData& state, const char* event, int start, int end, bool keep) {
        auto* container = holder->AddComponent<SoundEventContainer>();
        container->Event = event;
        auto sound = std::make_unique<SoundEventActionData>();
        sound->soundContainer = container;
        sound->keep = keep;
        sound->actionData.start = start;
        sound->actionData.end = end;
        return AddAction(state, std::move(sound));
    }
    static SoundEventActionData::SetParameter Param(const char* name, float value) {
        return {name, MakeFloatConst(value)};
    }
    // Looks in the current state, so after a transition the same index means an action of the new
    // state. Gives null when the action there is of another kind.
    SoundEventAction* Sound(int index = 0) const {
        return dynamic_cast<SoundEventAction*>(machine()->currentState->GetAction(index));
    }
    // Hands out the log and leaves it empty, so each take covers just the calls since the one
    // before.
    Calls Take() {
        Calls out;
        out.swap(calls);
        return out;
    }

    engine::Node* holder = nullptr;
    Calls calls;
    std::uint64_t listener = 0;
};

TEST_F(SoundActionTest, AnInstantSoundStartsAndIsNeverStopped) {
    StateData& state = AddState({"Skill", 8});
    AddSound(state, kSlash, 0, 1, false);
    Build();
    Frame();
    EXPECT_EQ(Take(), (Calls{"GetEvent", "IsOneshot", "Is3D", "CreateInstance", "Start"}));
    // Seven of the eight frames have now run: the sound's range has ended, but the state has not
    // looped and started it again.
    Frames(6);
    // Searching backwards from position 0 can match only at the start of the text, so this rejects
    // both "Stop Immediate" and "Stop AllowFadeout".
    for (const auto& call : Take()) EXPECT_NE(call.rfind("Stop", 0), 0u) << call;
}

TEST_F(SoundActionTest, AKept3DSoundFollowsTheUnitTakesItsSettingsAndFadesAtExit) {
    StateData& state = AddState({"Skill", 16});
    auto& data = AddSound(state, kCharge, 0, 8, true);
    data.parameters = {Param("Power", 0.25f), Param("Pitch", 0.5f)};
    auto* container = data.soundContainer.get();
    container->OverrideAttenuation = true;
    container->OverrideMinDistance = 3.0f;
    container->OverrideMaxDistance = 12.0f;
    Build();
    // Moved before the first frame, so the sound starts at a place other than the origin.
    unit->transform().set_position({4, 0, 0});
    Frame();
    // Position, attachment, parameters and distances all come before Start, so the sound is never
    // heard with its default settings. The parameters follow the order of the data's list.
    const Calls expected = {"GetEvent",
                            "IsOneshot",
                            "Is3D",
                            "CreateInstance",
                            "Set3DAttributes",
                            "Attach Unit",
                            "SetParameter Power",
                            "SetParameter Pitch",
                            "SetProperty MinimumDistance",
                            "SetProperty MaximumDistance",
                            "Start"};
    EXPECT_EQ(Take(), expected);
    // A copy of the handle, needed because the action clears its own at exit while the checks
    // below still ask about the instance.
    const engine::AudioEventInstance instance = Sound()->instance;
    float power = 0;
    ASSERT_TRUE(instance.getParameterByName("Power", power));
    EXPECT_FLOAT_EQ(power, 0.25f);
    float minimum = 0;
    ASSERT_TRUE(instance.getProperty(engine::AudioEventProperty::MinimumDistance, minimum));
    EXPECT_FLOAT_EQ(minimum, 3.0f);
    unit->transform().set_position({6, 0, 0});
    // With the first frame this makes eight, the end of the sound's range, so the exit is part of
    // this take.
    Frames(7);
    engine::Audio3DAttributes at;
    ASSERT_TRUE(instance.get3DAttributes(at));
    EXPECT_FLOAT_EQ(at.position.x, 6.0f) << "attached: it follows the unit";
    // The exact list also shows that the constant parameters were not set again and that the move
    // to x = 6 needed no call from the action.
    EXPECT_EQ(Take(), (Calls{"Stop AllowFadeout", "Release"}));
    engine::AudioPlaybackState playback = engine::AudioPlaybackState::Playing;
    ASSERT_TRUE(instance.getPlaybackState(playback));
    // The event fades for 0.1 s, so right after the stop it is still fading and its handle still
    // answers.
    EXPECT_EQ(playback, engine::AudioPlaybackState::Stopping);
    EXPECT_FALSE(Sound()->instance.isValid()) << "the action's handle is cleared";
}

TEST_F(SoundActionTest, DettachedAndCutSoundsStayAndStopAtOnce) {
    StateData& state = AddState({"Skill", 16});
    auto& data = AddSound(state, kCharge, 0, 4, true);
    data.Dettach = true;
    data.soundContainer->AllowFadeout = false;
    Build();
    // Four frames reach the end of the range, so the log holds both the start and the stop.
    Frames(4);
    const Calls calls = Take();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Attach Unit"), 0);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Set3DAttributes"), 1) << "placed once";
    EXPECT_EQ(calls.back(), "Release");
    // The stop has to come directly before the release, which is the last call.
    EXPECT_EQ(*(calls.end() - 2), "Stop Immediate");
}

// Leaving the state stops a kept sound only before its interrupt frame.
struct Interrupt {
    const char* name;
    // Zero stands for no interrupt frame, as the last case shows.
    int interruptFrame;
    int leaveAt;
    bool stopped;
};

void PrintTo(const Interrupt& c, std::ostream* os) {
    *os << c.name;
}

class SoundInterrupts : public SoundActionTest, public ::testing::WithParamInterface<Interrupt> {};

// The sound spans the whole state, so at the moment of leaving it is still running and the
// interrupt frame alone decides. With frame 10, leaving at 5 stops it, while leaving at 10 or 12
// lets it play on.
TEST_P(SoundInterrupts, DecideWhetherLeavingTheStateStopsTheSound) {
    StateData& state = AddState({"Skill", 32});
    AddState({"Other", 32});
    auto& data = AddSound(state, kCharge, 0, 32, true);
    data.interruptFrame = GetParam().interruptFrame;
    Build();
    Frames(GetParam().leaveAt);
    // Makes sure that engine frames and state frames agree, as the boundary case at frame 10 would
    // otherwise test another frame.
    ASSERT_EQ(machine()->currentState->stateFrame(), GetParam().leaveAt);
    const engine::AudioEventInstance instance = Sound()->instance;
    // Drops the calls of the start, so a stop found below belongs to the transition.
    Take();
    machine()->ForceTransit("Other");
    const Calls calls = Take();
    const bool stopped = std::find(calls.begin(), calls.end(), "Stop AllowFadeout") != calls.end();
    EXPECT_EQ(stopped, GetParam().stopped);
    engine::AudioPlaybackState playback = engine::AudioPlaybackState::Stopped;
    ASSERT_TRUE(instance.getPlaybackState(playback));
    // Compares two truth values: the instance must be playing exactly when no stop was expected.
    EXPECT_EQ(playback == engine::AudioPlaybackState::Playing, !GetParam().stopped);
}

INSTANTIATE_TEST_SUITE_P(Sound, SoundInterrupts,
                         ::testing::Values(Interrupt{"PastTheInterruptFrame", 10, 12, false},
                                           Interrupt{"BeforeTheInterruptFrame", 10, 5, true},
                                           Interrupt{"AtTheInterruptFrame", 10, 10, false},
                                           Interrupt{"NoInterruptFrame", 0, 12, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// With loopInstance the action object is reused on each pass, but a one-shot sound still gets a
// fresh instance for each start.
TEST_F(SoundActionTest, AKeptActionGivesAOneShotANewInstanceForEveryPlay) {
    StateData& state = AddState({"Skill", 4});
    auto& data = AddSound(state, kSlash, 0, 1, false);
    data.loopInstance = true;
    Build();
    Frame();
    SoundEventAction* action = Sound();
    const engine::AudioEventInstance first = action->instance;
    EXPECT_TRUE(action->keepInstance);
    Take();
    Frames(4);  // the state loops and enters the same action again
    EXPECT_EQ(Sound(), action) << "kept in its slot";
    // The kept description is not looked up again.
    EXPECT_EQ(Take(), (Calls{"IsOneshot", "Is3D", "Release", "CreateInstance", "Start"}));
    // The old handle was released before the new instance was created, so the ids must differ.
    EXPECT_NE(action->instance.id(), first.id());
    Frame();
    EXPECT_FALSE(first.isValid()) << "the first instance was released and freed";
}

// The counterpart for a looping event: the reused action starts the instance it already has, so
// the id stays and no CreateInstance appears.
TEST_F(SoundActionTest, AKeptLoopingSoundRestartsItsOwnInstance) {
    StateData& state = AddState({"Skill", 4});
    auto& data = AddSound(state, kCharge, 0, 1, false);
    data.loopInstance = true;
    Build();
    Frame();
    const auto id = Sound()->instance.id();
    Take();
    Frames(4);
    EXPECT_EQ(Sound()->instance.id(), id);
    const Calls calls = Take();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "CreateInstance"), 0);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Start"), 1);
}

// Entering the action on each pass must not add another subscription, or leaving the state would
// set the parameter several times.
TEST_F(SoundActionTest, StateCompletionSetsItsParametersOnceHoweverOftenTheActionEntered) {
    StateData& a = AddState({"A", 4});
    AddState({"B", 4});
    auto& data = AddSound(a, kCharge, 0, 1, false);
    data.loopInstance = true;
    data.triggerOnStateComplete = true;
    data.stateCompleteParameters = {Param("Power", 0.75f)};
    Build();
    // Nine frames are two full passes of four frames and the first frame of a third.
    Frames(9);  // three entries of A
    SoundEventAction* action = Sound();
    ASSERT_TRUE(action->isPlaying);
    const engine::AudioEventInstance instance = action->instance;
    Take();
    machine()->ForceTransit("B");
    // One call for three entries, and no stop: the completion changes the parameter and leaves the
    // instance alone.
    EXPECT_EQ(Take(), (Calls{"SetParameter Power"}));
    EXPECT_FALSE(action->isPlaying);
    float power = 0;
    ASSERT_TRUE(instance.getParameterByName("Power", power));
    EXPECT_FLOAT_EQ(power, 0.75f);
    machine()->ForceTransit("A");
    // Entering A again logs other calls too, so the parameter is counted instead of comparing the
    // whole list.
    const Calls again = Take();
    EXPECT_EQ(std::count(again.begin(), again.end(), "SetParameter Power"), 0) << "unsubscribed after it ran";
}

struct SnapshotCase {
    const char* name;
    const char* event;
    bool asksOneShot;
};

void PrintTo(const SnapshotCase& c, std::ostream* os) {
    *os << c.name;
}

class SoundOneShotQuestion : public SoundActionTest, public ::testing::WithParamInterface<SnapshotCase> {};

// The prefix has to be recognised in any letter case, as the three spellings in the cases check.
TEST_P(SoundOneShotQuestion, IsNeverAskedOfSnapshots) {
    StateData& state = AddState({"Skill", 8});
    AddSound(state, GetParam().event, 0, 1, false);
    Build();
    Frame();
    const Calls calls = Take();
    // Requiring a count of exactly one means that asking twice would also fail the case of the
    // plain event.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "IsOneshot") == 1, GetParam().asksOneShot);
}

INSTANTIATE_TEST_SUITE_P(Sound, SoundOneShotQuestion,
                         ::testing::Values(SnapshotCase{"Event", kSlash, true},
                                           SnapshotCase{"Snapshot", "snapshot:/Focus", false},
                                           SnapshotCase{"CapitalSnapshot", "Snapshot:/Focus", false},
                                           SnapshotCase{"ShoutedSnapshot", "SNAPSHOT:/Focus", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SoundActionTest, PreloadLoadsTheSamplesWhenTheMachineLoads) {
    StateData& state = AddState({"Skill", 8});
    auto& data = AddSound(state, kSlash, 0, 1, false);
    data.PreloadSound = true;
    AddSound(state, kCharge, 0, 1, false);  // not preloaded
    // No frame follows, so the sample data must be loaded by building the machine and not by
    // playing. The second sound would show up as another GetEvent if it were loaded as well.
    Build();
    EXPECT_EQ(Take(), (Calls{"GetEvent", "LoadSampleData"}));
}

TEST_F(SoundActionTest, WithoutAContainerNothingPlays) {
    StateData& state = AddState({"Skill", 8});
    auto& data = AddSound(state, kSlash, 0, 4, true);
    // Takes away the container that AddSound has just set, before the machine is built.
    data.soundContainer = nullptr;
    Build();
    // Six frames pass both the start and the end of the range, so entering and leaving are both
    // tried without a container.
    Frames(6);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(data.displayInfo(), "Audio ");
}

// The instance belongs to the action: an instant action reused from its pool lets its earlier
// instance go, and an action that goes stops the looping sound nobody else could stop.
TEST_F(SoundActionTest, InstancesDoNotOutliveTheirActions) {
    StateData& state = AddState({"Skill", 2});
    AddSound(state, kSlash, 0, 1, false);
    StateData& kept = AddState({"Kept", 2});
    auto& loop = AddSound(kept, kCharge, 0, 1, false);
    loop.loopInstance = true;
    Build();
    Frames(40);  // twenty plays
    // Twenty starts without releases would pile up as many instances; the bound leaves room for a
    // current one and one not yet freed.
    EXPECT_LE(AudioSystem::liveInstanceCount(), 2);

    machine()->ForceTransit("Kept");
    // Read right after the transition with no frame between, so entering the state must already
    // have created the instance.
    const engine::AudioEventInstance instance = Sound()->instance;
    ASSERT_TRUE(instance.isValid());
    player->Assemble();  // a reload: the kept action goes with its state
    engine::AudioPlaybackState playback = engine::AudioPlaybackState::Playing;
    ASSERT_TRUE(instance.getPlaybackState(playback));
    EXPECT_EQ(playback, engine::AudioPlaybackState::Stopping);
    AudioSystem::Update(1.0f);  // the update of its start leaves it as it is
    // One second is well past the 0.1 s fade, so this update ends the sound and the released
    // instance is freed.
    AudioSystem::Update(1.0f);
    EXPECT_FALSE(instance.isValid());
}

}  // namespace
