/*
 * Checks that an emitter component plays, moves and stops its event instance along with the life
 * of its node. SetUp() loads a looping 3D event and a one-shot, both without samples, and Make()
 * puts a configured emitter on an inactive node. The tests then drive it by activating, moving or
 * destroying that node and by calling AudioSystem::Update().
 */
#include "engine/audio_event_emitter.h"

#include <gtest/gtest.h>

#include "engine/audio.h"
#include "engine/node.h"
#include "engine/object.h"
#include "engine/support/engine_fixture.h"

namespace {

using engine::AudioEventEmitter;
using engine::AudioPlaybackState;
using engine::AudioSystem;
using engine::EmitterGameEvent;

class AudioEventEmitterTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::AudioBank bank;
        engine::AudioEventDefinition hum;
        hum.path = "event:/Hum";
        hum.oneShot = false;
        hum.is3D = true;
        engine::AudioEventDefinition beep;
        beep.path = "event:/Beep";
        bank.events = {hum, beep};
        ASSERT_TRUE(AudioSystem::AddBank(bank));
    }
    // The node is inactive while the fields are filled in, so an ObjectEnable trigger cannot fire
    // before Event and PlayEvent are set. The test's own SetActive(true) is then the trigger. Each
    // call points node at a new Speaker.
    AudioEventEmitter* Make(const char* event, EmitterGameEvent play, EmitterGameEvent stop) {
        node = engine::Node::Create("Speaker");
        node->SetActive(false);
        auto* emitter = node->AddComponent<AudioEventEmitter>();
        emitter->Event = event;
        emitter->PlayEvent = play;
        emitter->StopEvent = stop;
        // With no fade-out allowed, a stop shows in IsPlaying() at once, without an update in
        // between.
        emitter->AllowFadeout = false;
        return emitter;
    }
    engine::Node* node = nullptr;
};

TEST_F(AudioEventEmitterTest, PlaysAndStopsOnItsTriggersAndFollowsItsNode) {
    AudioEventEmitter* emitter =
        Make("event:/Hum", EmitterGameEvent::ObjectEnable, EmitterGameEvent::ObjectDisable);
    // Set before the node is activated: reading z = 7 without any update shows that the instance
    // is placed when it starts.
    node->transform().set_position({0, 0, 7});
    node->SetActive(true);
    ASSERT_TRUE(emitter->IsPlaying());
    engine::Audio3DAttributes a;
    ASSERT_TRUE(emitter->instance().get3DAttributes(a));
    EXPECT_FLOAT_EQ(a.position.z, 7.0f);
    node->transform().set_position({0, 0, 9});
    // The move to z = 9 reaches the instance through this update.
    AudioSystem::Update(0.1f);
    ASSERT_TRUE(emitter->instance().get3DAttributes(a));
    EXPECT_FLOAT_EQ(a.position.z, 9.0f);
    node->SetActive(false);
    EXPECT_FALSE(emitter->IsPlaying());
}

TEST_F(AudioEventEmitterTest, ALoopingEventReusesItsInstanceAndAOneShotGetsANewOne) {
    AudioEventEmitter* hum = Make("event:/Hum", EmitterGameEvent::None, EmitterGameEvent::None);
    node->SetActive(true);
    hum->Play();
    const auto first = hum->instance().id();
    hum->Play();
    EXPECT_EQ(hum->instance().id(), first);

    AudioEventEmitter* beep = Make("event:/Beep", EmitterGameEvent::None, EmitterGameEvent::None);
    node->SetActive(true);
    beep->Play();
    // Copies the handle, because the second Play() gives the emitter another instance and the
    // earlier one could no longer be asked about.
    const engine::AudioEventInstance earlier = beep->instance();
    beep->Play();
    EXPECT_NE(beep->instance().id(), earlier.id());
    AudioSystem::Update(0.01f);
    AudioSystem::Update(0.01f);
    EXPECT_FALSE(earlier.isValid()) << "the earlier one-shot was released";
}

TEST_F(AudioEventEmitterTest, ItsInstanceGoesWithIt) {
    AudioEventEmitter* hum = Make("event:/Hum", EmitterGameEvent::ObjectStart, EmitterGameEvent::None);
    node->SetActive(true);
    // ObjectStart needs a frame to run; activating the node is not relied on to fire it.
    Frames(1);
    ASSERT_TRUE(hum->IsPlaying());
    // Copied before the node is destroyed, since the emitter goes with it and hum must not be used
    // afterwards.
    const engine::AudioEventInstance playing = hum->instance();
    engine::Object::DestroyImmediate(node);
    AudioSystem::Update(0.01f);
    EXPECT_FALSE(playing.isValid()) << "stopped and released with its emitter";
}

}  // namespace
