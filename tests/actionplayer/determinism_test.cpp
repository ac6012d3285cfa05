// The lockstep contract of the action player: a fixed machine stepped a fixed number of times
// gives the same state times and frames, bit for bit, in every build.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "actionplayer/state_machine.h"
#include "actionplayer/support/machine_fixture.h"
#include "actionplayer/tweak_actions.h"

namespace {

using namespace aptest;

// Takes the four bytes lowest first by shifting, not by reading memory, so the hash does not
// depend on the machine's byte order. The product wraps modulo 2^64, which unsigned arithmetic
// defines.
std::uint64_t Mix(std::uint64_t hash, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        hash ^= (value >> (8 * i)) & 0xFFu;
        hash *= 1099511628211ull;  // FNV-1a
    }
    return hash;
}

// Hashing the bit pattern makes a difference in the last bit count, as well as 0.0 against -0.0.
// memcpy avoids the undefined behaviour of reading a float through an integer pointer.
std::uint32_t Bits(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

TEST(ActionPlayerDeterminism, GoldenTimesAndFrames) {
    MachineBuilder b("Golden");
    StateData& run = b.AddState({"Run", 30, 30, NextType::ToState, "Hit"});
    StateData& hit = b.AddState({"Hit", 20, 24, NextType::ToState, "Run"});
    auto slow = std::make_unique<TweakSpeedActionData>();
    slow->actionData.start = 5;
    slow->actionData.end = 17;
    // 0.7, like 0.45, 0.9 and 1.3 below, has no exact binary form, so rounding enters the times
    // being hashed.
    slow->speed = MakeFloatConst(0.7f);
    run.AddAction(std::move(slow));
    auto stretch = std::make_unique<TweakDurationActionData>();
    stretch->actionData.start = 2;
    stretch->actionData.end = 11;
    stretch->tweakDuration = MakeFloatConst(0.45f);
    hit.AddAction(std::move(stretch));
    hit.overrideDuration = MakeFloatConst(0.9f);
    auto data = b.Build();
    StateMachine machine(nullptr);
    LoadAndInit(machine, data.get());
    machine.Start();
    machine.playSpeed = 1.3f;

    std::uint64_t hash = 14695981039346656037ull;
    for (int step = 0; step < 600; ++step) {
        // Uneven steps: 0.05 s on steps 0, 7, 14 and so on, 1/30 s on the others.
        machine.Update(step % 7 == 0 ? 0.05f : 1.0f / 30);
        const State& state = *machine.currentState;
        // The order of these calls is part of the golden value: swapping two would change the hash
        // even if the machine behaved the same.
        hash = Mix(hash, static_cast<std::uint32_t>(state.index()));
        hash = Mix(hash, static_cast<std::uint32_t>(state.stateFrame()));
        hash = Mix(hash, Bits(state.stateTime()));
        hash = Mix(hash, Bits(state.stateUnscaledTime()));
        hash = Mix(hash, Bits(machine.deltaTime()));
    }
    hash = Mix(hash, Bits(machine.stateMachineTime()));
    EXPECT_EQ(hash, 12940178159435673427ull) << "golden hash";
}

}  // namespace
