/*
 * Checks the audio layer from loaded bank to mixed samples. SetUp() writes a half-second tone,
 * loads a bank of two looping events, a one-shot and a snapshot, and records the reported calls.
 * Most tests make an instance, start it and step time by hand with AudioSystem::Update(), then
 * read back state, timeline position or 3D attributes. Others open a WAVE file or buffer output
 * and measure the sound itself. An instance does not advance in the update that follows its start,
 * so many tests spend one update before they measure.
 */
#include "engine/audio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/node.h"
#include "engine/object.h"
#include "engine/support/engine_fixture.h"
#include "engine/support/temp_assets.h"
#include "engine/wav_file.h"

namespace {

using engine::Audio3DAttributes;
using engine::AudioBank;
using engine::AudioEventDefinition;
using engine::AudioEventDescription;
using engine::AudioEventInstance;
using engine::AudioPlaybackState;
using engine::AudioStopMode;
using engine::AudioSystem;

// A low rate keeps the numbers small: a frame of 0.01 s is 80 samples.
constexpr int kRate = 8000;

// A mono tone of constant loudness: a square wave, so every sample is far from 0 while it plays.
std::string Tone(float seconds, int rate = kRate) {
    engine::PcmData pcm;
    pcm.sampleRate = rate;
    pcm.channels = 1;
    const int frames = static_cast<int>(seconds * rate);
    // The sign flips every 8 samples: 0 to 7 are 12000, 8 to 15 are -12000, and so on. At 8000
    // samples a second that is a 500 Hz tone.
    for (int i = 0; i < frames; ++i) pcm.samples.push_back((i / 8) % 2 == 0 ? 12000 : -12000);
    return engine::EncodeWav(pcm);
}

// Every event made here plays the same tone and names no bus; SetUp() changes what a test needs to
// differ.
AudioEventDefinition Event(const std::string& path, bool oneShot, float fadeOut = 0.0f) {
    AudioEventDefinition e;
    e.path = path;
    e.samples = {"Audio/tone.wav"};
    e.oneShot = oneShot;
    e.fadeOut = fadeOut;
    return e;
}

// Each test gets its own temporary assets, bank and call list, so no instance or recorded call
// carries over.
class AudioSystemTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The length matters: 0.5 s is what the one-shot test counts its updates against.
        assets.Write("Audio/tone.wav", Tone(0.5f));
        AudioBank bank;
        auto shot = Event("event:/Shot", true);
        auto loop = Event("event:/Engine", false, 0.2f);
        loop.is3D = true;
        loop.minDistance = 2.0f;
        loop.maxDistance = 30.0f;
        // Nested under bus:/SFX, which the bank does not list, so the tests can pause or stop the
        // event through a parent bus.
        loop.bus = "bus:/SFX/Vehicles";
        loop.parameters = {{"Rpm", 0.0f, 1.0f, 0.0f, engine::AudioParameterTarget::Pitch, 1.0f, 2.0f}};
        auto cut = Event("event:/Cut", false);  // no fade-out
        // Marked as a one-shot on purpose: a snapshot has to answer that it is none all the same.
        auto pause = Event("snapshot:/Pause", true);
        pause.samples.clear();
        // A factor of 0 silences whatever plays below bus:/SFX. event:/Cut is not there and stays
        // audible.
        pause.snapshotBuses = {{"bus:/SFX", 0.0f}};
        bank.events = {shot, loop, cut, pause};
        ASSERT_TRUE(AudioSystem::AddBank(bank, "Test"));
        // Registered after the bank is added, so the list starts with the test's own calls. An
        // entry reads "operation path", followed by the name if there is one, as in "SetParameter
        // event:/Engine Rpm".
        listenerId = AudioSystem::AddCallListener([this](const engine::AudioCall& call) {
            calls.push_back(call.operation + " " + call.path + (call.name.empty() ? "" : " " + call.name));
        });
    }
    void TearDown() override {
        // The listener captures this fixture, so it is removed before the fixture goes away.
        AudioSystem::RemoveCallListener(listenerId);
        EngineTest::TearDown();
    }
    // Looks the event up and creates the instance, which puts two entries into the call list. A
    // failure is only recorded; the test goes on with an invalid instance.
    AudioEventInstance Make(const char* path) {
        AudioEventInstance instance;
        EXPECT_TRUE(AudioSystem::GetEvent(path).createInstance(instance));
        return instance;
    }
    // Starts from Starting, a state no test here expects, so a query that writes nothing cannot
    // look like a match.
    static AudioPlaybackState State(const AudioEventInstance& i) {
        AudioPlaybackState s = AudioPlaybackState::Starting;
        EXPECT_TRUE(i.getPlaybackState(s));
        return s;
    }
    static void Run(float seconds, float step = 0.01f) {
        // Half a step of slack keeps rounding from adding or losing an update: Run(0.03f) runs at
        // t = 0, 0.01 and 0.02 and stops there, since 0.03 is not below 0.025.
        for (float t = 0.0f; t < seconds - step / 2; t += step) AudioSystem::Update(step);
    }

    enginetest::TempAssets assets;
    std::vector<std::string> calls;
    std::uint64_t listenerId = 0;
};

TEST_F(AudioSystemTest, DescriptionsAnswerTheirFlags) {
    AudioEventDescription shot = AudioSystem::GetEvent("event:/Shot");
    AudioEventDescription engineLoop = AudioSystem::GetEvent("event:/Engine");
    // Both start as the opposite of the expected answer, so a query that leaves them untouched
    // fails the checks.
    bool oneShot = false, is3D = true;
    ASSERT_TRUE(shot.isOneshot(oneShot) && shot.is3D(is3D));
    EXPECT_TRUE(oneShot);
    EXPECT_FALSE(is3D);
    ASSERT_TRUE(engineLoop.isOneshot(oneShot) && engineLoop.is3D(is3D));
    EXPECT_FALSE(oneShot);
    EXPECT_TRUE(is3D);
    float minimum = 0, maximum = 0;
    ASSERT_TRUE(engineLoop.getMinMaxDistance(minimum, maximum));
    EXPECT_FLOAT_EQ(minimum, 2.0f);
    EXPECT_FLOAT_EQ(maximum, 30.0f);
    EXPECT_TRUE(AudioSystem::GetEvent("snapshot:/Pause").isOneshot(oneShot));
    EXPECT_FALSE(oneShot) << "a snapshot lasts until it is stopped";
    EXPECT_TRUE(AudioSystem::GetBus("bus:/SFX").isValid()) << "parents of an event's bus exist too";
}

TEST_F(AudioSystemTest, UnknownEventsAreInvalidAndWarnedOnce) {
    AudioEventDescription none = AudioSystem::GetEvent("event:/Nope");
    // Repeated only to show that a second lookup of the same path logs nothing more.
    AudioSystem::GetEvent("event:/Nope");
    EXPECT_FALSE(none.isValid());
    AudioEventInstance instance;
    // An invalid description refuses to create, and the untouched instance then refuses to start;
    // both answer false instead of throwing.
    EXPECT_FALSE(none.createInstance(instance));
    EXPECT_FALSE(instance.isValid());
    EXPECT_FALSE(instance.start());
    int warnings = 0;
    for (const auto& line : log_) warnings += line.find("event:/Nope") != std::string::npos ? 1 : 0;
    EXPECT_EQ(warnings, 1);
}

TEST_F(AudioSystemTest, AOneShotEndsWithItsSampleAndAReleasedInstanceIsFreed) {
    AudioEventInstance shot = Make("event:/Shot");
    shot.start();
    EXPECT_EQ(State(shot), AudioPlaybackState::Playing);
    AudioSystem::Update(0.3f);  // the update of the start does not advance it
    // Releasing a playing instance does not end it: the handle stays valid until the sound has
    // stopped.
    shot.release();
    // 49 updates bring it to 0.49 s of the 0.5 s tone, still playing; two more take it past the
    // end.
    Run(0.49f);
    EXPECT_TRUE(shot.isValid());
    EXPECT_EQ(State(shot), AudioPlaybackState::Playing);
    Run(0.02f);
    EXPECT_FALSE(shot.isValid()) << "stopped and released: freed";
    EXPECT_EQ(AudioSystem::liveInstanceCount(), 0);
}

TEST_F(AudioSystemTest, StopsFadeWhenAllowedAndCutOtherwise) {
    struct Case {
        const char* event;
        AudioStopMode mode;
        AudioPlaybackState right;
        float seconds;  // until stopped
    };
    // Fading needs both a mode that allows it and an event with a fade-out. Taking away either one
    // stops the instance at once.
    const Case cases[] = {{"event:/Engine", AudioStopMode::AllowFadeout, AudioPlaybackState::Stopping, 0.2f},
                          {"event:/Engine", AudioStopMode::Immediate, AudioPlaybackState::Stopped, 0.0f},
                          {"event:/Cut", AudioStopMode::AllowFadeout, AudioPlaybackState::Stopped, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        AudioEventInstance i = Make(c.event);
        i.start();
        Run(1.0f);  // a looping event plays on past its sample
        EXPECT_EQ(State(i), AudioPlaybackState::Playing);
        i.stop(c.mode);
        EXPECT_EQ(State(i), c.right);
        if (c.seconds > 0.0f) {
            // 0.18 s into the 0.2 s fade it is still Stopping. The next three updates bring it to
            // 0.21 s, just past the end.
            Run(c.seconds - 0.02f);
            EXPECT_EQ(State(i), AudioPlaybackState::Stopping);
            Run(0.03f);
        }
        EXPECT_EQ(State(i), AudioPlaybackState::Stopped);
        i.release();
    }
}

TEST_F(AudioSystemTest, StartRestartsAndParametersClampAndDrivePitch) {
    AudioEventInstance i = Make("event:/Engine");
    i.start();
    // Takes up the update that does not advance, so the 0.1 s below counts in full.
    AudioSystem::Update(0.01f);
    // Above the maximum of 1, so it is clamped and still succeeds; only an unknown name is
    // refused.
    EXPECT_TRUE(i.setParameterByName("Rpm", 5.0f));
    float rpm = 0;
    ASSERT_TRUE(i.getParameterByName("Rpm", rpm));
    EXPECT_FLOAT_EQ(rpm, 1.0f);
    EXPECT_FALSE(i.setParameterByName("Gear", 1.0f));
    AudioSystem::Update(0.1f);
    float position = 0;
    ASSERT_TRUE(i.getTimelinePosition(position));
    // Rpm from 0 to 1 maps to a pitch from 1 to 2. At Rpm 1 the 0.1 s update moves the timeline by
    // 0.1 * 2 = 0.2 s.
    EXPECT_NEAR(position, 0.2f, 1e-6f) << "Rpm 1 doubles the pitch";
    // Starting an instance that already plays rewinds it at once, before any update.
    i.start();
    ASSERT_TRUE(i.getTimelinePosition(position));
    EXPECT_FLOAT_EQ(position, 0.0f);
}

TEST_F(AudioSystemTest, PausedBusesHoldTheirInstances) {
    AudioEventInstance i = Make("event:/Engine");
    i.start();
    // Spent before the pause; otherwise a position of 0 would only show that the first update does
    // not advance.
    AudioSystem::Update(0.01f);
    ASSERT_TRUE(AudioSystem::GetBus("bus:/SFX").setPaused(true));
    AudioSystem::Update(0.1f);
    // Starts away from 0, so the check fails if the position is not written.
    float position = 1;
    i.getTimelinePosition(position);
    EXPECT_FLOAT_EQ(position, 0.0f) << "a bus above the event's bus is paused";
    // Reaches the instance through the parent bus and takes effect without an update, even while
    // that bus is paused.
    AudioSystem::GetBus("bus:/SFX").stopAllEvents(AudioStopMode::Immediate);
    EXPECT_EQ(State(i), AudioPlaybackState::Stopped);
}

TEST_F(AudioSystemTest, AttachedInstancesFollowTheirNodeUntilItGoes) {
    engine::Node* unit = engine::Node::Create("Unit");
    unit->transform().set_position({1, 0, 0});
    AudioEventInstance i = Make("event:/Engine");
    AudioSystem::AttachInstanceToNode(i, unit);
    i.start();
    unit->transform().set_position({3, 0, 4});
    // The node moved by (2, 0, 4) since it was attached. Over 0.5 s that gives a velocity of (4,
    // 0, 8).
    AudioSystem::Update(0.5f);
    Audio3DAttributes a;
    ASSERT_TRUE(i.get3DAttributes(a));
    EXPECT_FLOAT_EQ(a.position.x, 3.0f);
    EXPECT_FLOAT_EQ(a.velocity.x, 4.0f);
    EXPECT_FLOAT_EQ(a.velocity.z, 8.0f);
    engine::Object::DestroyImmediate(unit);
    // The node is gone by now, so this update has to notice that and keep the last position.
    AudioSystem::Update(0.5f);
    ASSERT_TRUE(i.get3DAttributes(a));
    EXPECT_FLOAT_EQ(a.position.z, 4.0f) << "it stays where the node was";
}

TEST_F(AudioSystemTest, ReportsEveryOperationToCallListeners) {
    AudioEventInstance i = Make("event:/Engine");
    i.setParameterByName("Rpm", 0.5f);
    i.setProperty(engine::AudioEventProperty::MaximumDistance, 10.0f);
    i.start();
    i.stop(AudioStopMode::AllowFadeout);
    i.release();
    // The whole list is compared in order, so an extra or missing report fails too. The last word
    // is the name of the parameter, the property or the stop mode.
    const std::vector<std::string> expected = {"GetEvent event:/Engine",
                                               "CreateInstance event:/Engine",
                                               "SetParameter event:/Engine Rpm",
                                               "SetProperty event:/Engine MaximumDistance",
                                               "Start event:/Engine",
                                               "Stop event:/Engine AllowFadeout",
                                               "Release event:/Engine"};
    EXPECT_EQ(calls, expected);
}

TEST_F(AudioSystemTest, MissingOrBrokenSamplesLeaveTheEventSilentButWorking) {
    AudioBank bank;
    auto missing = Event("event:/Missing", true);
    missing.samples = {"Audio/none.wav"};
    auto broken = Event("event:/Broken", true);
    broken.samples = {"Audio/broken.wav"};
    // Begins like a WAVE file but holds no readable sound, so it fails in decoding, where the
    // other event's file is not found at all.
    assets.Write("Audio/broken.wav", "RIFF....WAVEjunk");
    bank.events = {missing, broken};
    ASSERT_TRUE(AudioSystem::AddBank(bank, "Bad"));
    for (const char* path : {"event:/Missing", "event:/Broken"}) {
        AudioEventDescription d = AudioSystem::GetEvent(path);
        d.loadSampleData();
        // Starts as Loaded so that Error can only come from the query.
        engine::AudioLoadingState state = engine::AudioLoadingState::Loaded;
        ASSERT_TRUE(d.getSampleLoadingState(state));
        EXPECT_EQ(state, engine::AudioLoadingState::Error) << path;
        AudioEventInstance i = Make(path);
        EXPECT_TRUE(i.start());
        // The first update does not advance the instance; the second finds nothing to play and
        // ends it.
        AudioSystem::Update(0.01f);
        AudioSystem::Update(0.01f);
        EXPECT_EQ(State(i), AudioPlaybackState::Stopped) << "a one-shot without sound ends at once";
    }
    int errors = 0;
    // rfind with position 0 matches only at the start of the line, so this counts the lines that
    // begin with the text.
    for (const auto& line : log_) errors += line.rfind("Error: Audio: sample", 0) == 0 ? 1 : 0;
    // One error for each sample, although each event is both loaded and started.
    EXPECT_EQ(errors, 2);
}

// Three different refusals: a path the fixture's bank already defined, a path without a scheme,
// and a bank that does not exist.
TEST_F(AudioSystemTest, ABankCannotRedefineALoadedEvent) {
    AudioBank again;
    again.events = {Event("event:/Shot", true)};
    EXPECT_FALSE(AudioSystem::AddBank(again, "Again"));
    AudioBank invalid;
    invalid.events = {Event("nowhere", true)};
    EXPECT_FALSE(AudioSystem::AddBank(invalid, "Invalid"));
    EXPECT_FALSE(AudioSystem::LoadBank("Audio/Nope"));
}

TEST_F(AudioSystemTest, ResetInvalidatesEveryHandle) {
    AudioEventInstance i = Make("event:/Engine");
    AudioEventDescription d = AudioSystem::GetEvent("event:/Engine");
    engine::AudioBus bus = AudioSystem::GetBus("bus:/SFX");
    // Handles kept by the caller have to notice the reset, and the new lookup fails because the
    // bank is gone as well.
    engine::PlayerLoop::Reset();
    EXPECT_FALSE(i.isValid());
    EXPECT_FALSE(d.isValid());
    EXPECT_FALSE(bus.isValid());
    EXPECT_FALSE(AudioSystem::GetEvent("event:/Engine").isValid());
}

// The offline mix: an event rendered into a WAVE file starts at the update that follows its start
// and is silent once its fade-out has run.
TEST_F(AudioSystemTest, RendersAnEventIntoAWaveFileThatStartsAndFadesOnTime) {
    const std::string file = (assets.root() / "mix.wav").string();
    engine::AudioOutputSettings settings;
    settings.kind = engine::AudioOutputKind::WaveFile;
    settings.sampleRate = kRate;
    settings.wavePath = file;
    ASSERT_TRUE(AudioSystem::Initialize(settings)) << (log_.empty() ? "" : log_.back());
    constexpr float kFrame = 0.01f;  // 80 samples a frame
    constexpr int kBlock = 80;
    AudioEventInstance engineLoop = Make("event:/Engine");
    for (int frame = 0; frame < 100; ++frame) {
        // Started before the frame runs, so the update at the end of frame 10 already mixes it.
        // Its first sound falls into samples 800 to 879.
        if (frame == 10) engineLoop.start();
        if (frame == 40) engineLoop.stop(AudioStopMode::AllowFadeout);  // 0.2 s: 20 frames of fade
        engine::PlayerLoop::RunFrame(kFrame);  // the audio layer updates at the end of each frame
    }
    // The output is closed before the file is read back.
    AudioSystem::Shutdown();
    engine::PcmData mix = engine::ReadWavFile(file);
    ASSERT_EQ(mix.channels, 2);
    ASSERT_EQ(mix.sampleRate, kRate);
    // 100 frames of 80 samples make 8000, exactly one second.
    ASSERT_EQ(mix.frames(), 100 * kBlock);
    // Peak of the left channel over a range of frames. Samples are interleaved, so frame f has its
    // left one at 2 * f and its right one at 2 * f + 1.
    auto level = [&](int from, int to) {
        int peak = 0;
        for (int f = from; f < to; ++f) peak = std::max(peak, std::abs(static_cast<int>(mix.samples[2 * f])));
        return peak;
    };
    // Stays -1 if the whole mix is silent, which then fails the check below.
    int first = -1;
    for (int f = 0; f < mix.frames() && first < 0; ++f)
        if (mix.samples[2 * f] != 0 || mix.samples[2 * f + 1] != 0) first = f;
    EXPECT_GE(first, 10 * kBlock) << "silent before the start";
    EXPECT_LT(first, 11 * kBlock) << "sounding within the frame of the start";
    int last = -1;
    for (int f = mix.frames() - 1; f >= 0 && last < 0; --f)
        if (mix.samples[2 * f] != 0 || mix.samples[2 * f + 1] != 0) last = f;
    // The fade runs from frame 40 to frame 60, sample 4800. The bounds 4640 and 4880 leave room
    // for its quiet end and for a frame of delay.
    EXPECT_GE(last, 58 * kBlock) << "sounding through the fade";
    EXPECT_LT(last, 61 * kBlock) << "silent once the 0.2 s fade from frame 40 has run";
    const int playing = level(20 * kBlock, 40 * kBlock);
    EXPECT_GT(playing, 4000);
    // Frame 50 is 10 of 20 frames into the fade. Limits at a quarter and three quarters of the
    // full level allow for the exact shape of the curve.
    const int halfway = level(50 * kBlock, 51 * kBlock);  // about half the gain left
    EXPECT_GT(halfway, playing / 4);
    EXPECT_LT(halfway, playing * 3 / 4);
}

TEST_F(AudioSystemTest, ABufferOutputMixesOnDemandAndHonoursMutes) {
    engine::AudioOutputSettings settings;
    settings.kind = engine::AudioOutputKind::Buffer;
    settings.sampleRate = kRate;
    ASSERT_TRUE(AudioSystem::Initialize(settings));
    EXPECT_EQ(AudioSystem::outputSampleRate(), kRate);
    AudioEventInstance cut = Make("event:/Cut");
    cut.start();
    AudioSystem::Update(0.01f);
    // 400 stereo frames, two samples each: 0.05 s at this rate.
    std::vector<std::int16_t> block(2 * 400);
    // Each call mixes and uses up the next 400 frames, so it measures new sound and not the block
    // before.
    auto peak = [&] {
        EXPECT_EQ(AudioSystem::RenderOutput(block.data(), 400), 400);
        int p = 0;
        for (std::int16_t s : block) p = std::max(p, std::abs(static_cast<int>(s)));
        return p;
    };
    AudioSystem::RenderOutput(block.data(), 400);  // past the start ramp
    EXPECT_GT(peak(), 4000);
    AudioSystem::GetBus("bus:/").setMute(true);
    AudioSystem::Update(0.01f);
    // Thrown away like the block after the start: the gain may still be moving in it, while the
    // next block has to be exactly 0.
    AudioSystem::RenderOutput(block.data(), 400);
    EXPECT_EQ(peak(), 0);
    AudioSystem::GetBus("bus:/").setMute(false);
    AudioEventInstance pause = Make("snapshot:/Pause");
    pause.start();
    // Applies the unmute and the snapshot together, before the next block is mixed.
    AudioSystem::Update(0.01f);
    AudioSystem::RenderOutput(block.data(), 400);
    EXPECT_GT(peak(), 4000) << "the snapshot scales bus:/SFX, not the master bus";
}

TEST_F(AudioSystemTest, AnOutputThatCannotOpenLeavesTheLayerRunning) {
    engine::AudioOutputSettings settings;
    settings.kind = engine::AudioOutputKind::WaveFile;  // without a path
    EXPECT_FALSE(AudioSystem::Initialize(settings));
    EXPECT_EQ(AudioSystem::outputKind(), engine::AudioOutputKind::None);
    // Without an output, events still start and report their state, so a game can run without
    // sound.
    AudioEventInstance shot = Make("event:/Shot");
    EXPECT_TRUE(shot.start());
    EXPECT_EQ(State(shot), AudioPlaybackState::Playing);
}

}  // namespace
