/*
 * Checks the effect player's clock and the parts it drives. Play switches the node on and starts
 * the clock, frames advance it scaled by the speed, and particle systems and nested players are
 * moved along by it; at the end of the duration or of a fade the node switches itself off. Most
 * steps are 1/32 s, which binary floats hold exactly, so the times can be worked out by hand.
 */
#include "presentation/effect_player.h"

#include <gtest/gtest.h>

#include "engine/log.h"
#include "engine/node.h"
#include "engine/particle_system.h"
#include "engine/player_loop.h"
#include "engine/time.h"

namespace {

using engine::Node;

class EffectPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Debug::SetStderrSink(false);
        engine::PlayerLoop::Reset();
        engine::Time::UseManualClock(true);
        root = Node::Create("Spark");
        // Inactive at first, so that Play is what switches the effect on.
        root->SetActive(false);
        fx = root->AddComponent<EffectPlayer>();
        fx->duration = 0.5f;
        sparks = root->AddComponent<engine::ParticleSystem>();
        sparks->startLifetime = 0.25f;
        // Sixteen particles a second that live a quarter second give at most about four alive at
        // once, which the preview test counts on.
        sparks->emissionRate = 16.0f;
    }
    void TearDown() override {
        engine::PlayerLoop::Reset();
        engine::Debug::SetStderrSink(true);
    }
    static void Frames(int count, float delta = 1.0f / 32.0f) {
        for (int i = 0; i < count; ++i) engine::PlayerLoop::RunFrame(delta);
    }

    Node* root = nullptr;
    EffectPlayer* fx = nullptr;
    engine::ParticleSystem* sparks = nullptr;
};

TEST_F(EffectPlayerTest, PlaysOnItsOwnClockAndEndsAfterItsDuration) {
    fx->speedScale = 2.0f;
    fx->Play();
    EXPECT_TRUE(root->activeSelf());
    EXPECT_TRUE(fx->isPlaying());
    Frames(7);  // 7/32 s of frames: 14/32 s of effect time
    EXPECT_FLOAT_EQ(fx->time(), 0.4375f);
    EXPECT_FLOAT_EQ(sparks->time(), 0.4375f) << "the particles run on the effect's clock, not their own";
    EXPECT_TRUE(root->activeSelf());
    Frames(1);
    EXPECT_FALSE(root->activeSelf()) << "finished: the node switches itself off";
    EXPECT_FALSE(fx->isPlaying());
}

// A second Play doesn't rewind the clock: it stays at 4/32 = 0.125.
TEST_F(EffectPlayerTest, PlayingAgainWhilePlayingChangesNothing) {
    fx->Play();
    Frames(4);
    fx->Play();
    EXPECT_FLOAT_EQ(fx->time(), 0.125f);
}

TEST_F(EffectPlayerTest, SeedsItsParticlesUnlessAutoSeeded) {
    fx->autoSeed = false;
    fx->randomSeed = 1234;
    fx->Play();
    EXPECT_FALSE(sparks->useAutoRandomSeed);
    EXPECT_EQ(sparks->randomSeed, 1234);
    EXPECT_FALSE(sparks->autoSimulate);
}

// After 32 frames the clock stands at 1 s, so the fade ends at 1 + 0.125 + 0.25 = 1.375. Four
// frames use up the delay: emission stops and progress is still 0. Four more reach 1.25, halfway
// through the fade, and the last four reach the end.
TEST_F(EffectPlayerTest, FadeOutStopsEmittingAfterItsDelayAndEndsAfterItsDuration) {
    fx->endless = true;
    fx->fadeOutDelay = 0.125f;
    fx->fadeOutDuration = 0.25f;
    fx->Play();
    Frames(32);
    EXPECT_TRUE(root->activeSelf()) << "an endless effect plays on";
    fx->FadeOut();
    EXPECT_FLOAT_EQ(fx->fadeOutEndTime(), 1.375f);
    EXPECT_TRUE(sparks->isEmitting());
    Frames(4);
    EXPECT_FALSE(sparks->isEmitting());
    EXPECT_FLOAT_EQ(fx->fadeOutProgress(), 0.0f);
    Frames(4);
    EXPECT_FLOAT_EQ(fx->fadeOutProgress(), 0.5f);
    EXPECT_TRUE(root->activeSelf());
    Frames(4);
    EXPECT_FALSE(root->activeSelf());
}

TEST_F(EffectPlayerTest, AFadeOfNoLengthEndsAtOnceAndAStoppedEffectIgnoresIt) {
    fx->endless = true;
    fx->fadeOutDuration = 0.0f;
    fx->FadeOut();
    EXPECT_FALSE(fx->isFadingOut()) << "not playing: nothing to fade";
    fx->Play();
    fx->FadeOut();
    // No frame runs after FadeOut, so a fade of zero length has to end the effect inside the call
    // itself.
    EXPECT_FALSE(root->activeSelf());
}

// The parent gains 8/32 = 0.25 s and passes it on at the child's half speed, giving 0.125. Were
// the nested player also to advance itself, it would show 0.25. On FadeOut the child, with no fade
// length, ends at once, though its parent still has a full second to fade.
TEST_F(EffectPlayerTest, DrivesNestedPlayersAtTheirOwnSpeedAndFadesThemWithIt) {
    Node* child = Node::Create("Trail", root);
    auto* nested = child->AddComponent<EffectPlayer>();
    nested->speedScale = 0.5f;
    nested->endless = true;
    nested->fadeOutDuration = 0.0f;
    auto* trail = child->AddComponent<engine::ParticleSystem>();
    fx->endless = true;
    fx->fadeOutDuration = 1.0f;
    fx->Play();
    Frames(8);
    EXPECT_FLOAT_EQ(fx->time(), 0.25f);
    EXPECT_FLOAT_EQ(nested->time(), 0.125f) << "advanced once, by its parent";
    EXPECT_FLOAT_EQ(trail->time(), 0.125f);
    EXPECT_FLOAT_EQ(sparks->time(), 0.25f);
    fx->FadeOut();
    EXPECT_FALSE(child->activeSelf()) << "the nested player's fade of no length ends it";
}

TEST_F(EffectPlayerTest, APreviewBringsThePartsToTheClock) {
    fx->Play();
    // Setting the time moves the clock alone; the particles stay at 0 until the preview call. By
    // 0.375 s six particles are due at 16 a second, but the ones older than 0.25 s are gone, which
    // leaves four.
    fx->set_time(0.375f);
    EXPECT_FLOAT_EQ(sparks->time(), 0.0f);
    fx->UpdateEffectPreview();
    EXPECT_FLOAT_EQ(sparks->time(), 0.375f);
    EXPECT_EQ(sparks->particleCount(), 4) << "a quarter second of emission at 16 a second";
}

TEST_F(EffectPlayerTest, AnEffectSwitchedOffFromOutsideStopsPlaying) {
    fx->endless = true;
    fx->Play();
    // Switching the node off must also clear the playing state, or the next Play would be ignored
    // as one on a running effect is.
    root->SetActive(false);
    EXPECT_FALSE(fx->isPlaying());
    fx->Play();
    EXPECT_TRUE(fx->isPlaying());
    EXPECT_FLOAT_EQ(fx->time(), 0.0f) << "a new play starts from the beginning";
}

}  // namespace
