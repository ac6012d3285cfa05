/*
 * Checks how many particles a ParticleSystem reports and how it plays, pauses and stops. The
 * fixture builds a system that starts playing when its node is activated, and most tests then move
 * its clock by hand with Simulate. Counts follow from the clock: the living particles are those
 * emitted within the last startLifetime seconds, up to the point where emission ended.
 */
#include "engine/particle_system.h"

#include <gtest/gtest.h>

#include <limits>

#include "engine/node.h"
#include "engine/support/engine_fixture.h"

namespace {

using engine::ParticleSystem;
using engine::ParticleSystemStopBehavior;

class ParticleSystemTest : public enginetest::EngineTest {
protected:
    // The fields are set while the node is inactive, because activation starts playback and must
    // find them in place. With autoSimulate off, the test itself decides each step of the clock.
    ParticleSystem* Make(bool looping) {
        engine::Node* node = engine::Node::Create("Sparks");
        node->SetActive(false);
        auto* ps = node->AddComponent<ParticleSystem>();
        ps->looping = looping;
        ps->duration = 1.0f;
        ps->startLifetime = 0.5f;
        ps->emissionRate = 10.0f;
        ps->autoSimulate = false;
        node->SetActive(true);  // plays on awake
        return ps;
    }
};

TEST_F(ParticleSystemTest, CountsTheParticlesOfTheLastLifetime) {
    ParticleSystem* ps = Make(true);
    ASSERT_TRUE(ps->isPlaying());
    ps->Simulate(0.25f);
    // 0.25 s * 10 per second is 2.5, and the fraction is dropped.
    EXPECT_EQ(ps->particleCount(), 2);
    ps->Simulate(1.0f);
    EXPECT_EQ(ps->particleCount(), 5) << "half a second of lifetime at 10 a second";
    ps->maxParticles = 3;
    EXPECT_EQ(ps->particleCount(), 3);
}

TEST_F(ParticleSystemTest, ANonLoopingSystemEmitsForItsDurationThenDiesOut) {
    ParticleSystem* ps = Make(false);
    ps->Simulate(1.25f);
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_EQ(ps->particleCount(), 2) << "emitted between 0.75 and 1.0";
    EXPECT_TRUE(ps->IsAlive());
    // At 1.65 the lifetime window opens at 1.15, past the end of emission at 1.0, so the system
    // stops playing by itself.
    ps->Simulate(0.4f);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
}

TEST_F(ParticleSystemTest, StopEmittingLetsParticlesLiveAndClearTakesThem) {
    ParticleSystem* ps = Make(true);
    ps->Simulate(1.0f);
    ps->Stop(ParticleSystemStopBehavior::StopEmitting);
    EXPECT_FALSE(ps->isEmitting());
    ps->Simulate(0.25f);
    EXPECT_EQ(ps->particleCount(), 2) << "emitted between 0.75 and the stop at 1.0";
    ps->Stop(ParticleSystemStopBehavior::StopEmittingAndClear);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
}

TEST_F(ParticleSystemTest, AutoSimulatedSystemsFollowTheFrameClockScaledBySimulationSpeed) {
    ParticleSystem* ps = Make(true);
    ps->autoSimulate = true;
    ps->simulationSpeed = 2.0f;
    // 5 frames * 0.1 s * speed 2 = 1.0. After Pause, two more frames would add 0.4 if the clock
    // still ran.
    Frames(5, 0.1f);
    EXPECT_NEAR(ps->time(), 1.0f, 1e-5f);
    ps->Pause();
    Frames(2, 0.1f);
    EXPECT_NEAR(ps->time(), 1.0f, 1e-5f);
}

TEST_F(ParticleSystemTest, RestartingSimulateSetsTheClockAndIgnoresBadSteps) {
    ParticleSystem* ps = Make(true);
    ps->Simulate(3.0f);
    // The second argument restarts from zero, so the clock reads 0.5 and not 3.5.
    ps->Simulate(0.5f, true);
    EXPECT_FLOAT_EQ(ps->time(), 0.5f);
    ps->Simulate(-1.0f);
    ps->Simulate(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(ps->time(), 0.5f);
}

}  // namespace
