/*
 * Checks the seeded generator against fixed sequences, then checks that the static LogicRandom
 * calls draw from a manager's generator. The draw-count test runs a second generator with the same
 * seed in step with the facade, so an extra or missing draw shifts the comparisons after it. It
 * seeds the manager again with InitLogic, because the fixture has already seeded it with 1.
 */
#include "core/logic_random.h"

#include <gtest/gtest.h>

#include <climits>

#include "core/support/logic_fixture.h"
#include "engine/exception.h"

namespace {

// First six Next() values and the seventh draw as NextDouble(), from an independent reference of
// the generator written in Python (explicit 32-bit wrap-around).
struct SeedCase {
    int32_t seed;
    int32_t next[6];
    double seventh;
};

// Seeds 1 and -1 share their values, as do INT_MAX and INT_MIN, whose magnitude does not fit in
// int32_t. Seed 0 differs from that last pair only in the third value.
const SeedCase kSeeds[] = {
    {0, {1976681210, 551155468, 2145952487, 324791282, 261666074, 1334032169}, 0.783457943603144},
    {1, {787814235, 446536433, 2047446447, 542114668, 1948695961, 780511039}, 0.753846427311118},
    {-1, {787814235, 446536433, 2047446447, 542114668, 1948695961, 780511039}, 0.753846427311118},
    {42, {1436392141, 452123292, 156182454, 862438906, 249960977, 1708464826}, 0.5397742593380502},
    {2147483647, {1976681210, 551155468, 2145952471, 324791282, 261666074, 1334032169}, 0.783457943603144},
    {INT_MIN, {1976681210, 551155468, 2145952471, 324791282, 261666074, 1334032169}, 0.783457943603144},
};

TEST(LogicRandomGeneratorTest, SequencesMatchTheReference) {
    for (const SeedCase& c : kSeeds) {
        SCOPED_TRACE(c.seed);
        LogicRandomGenerator g(c.seed);
        for (int32_t expected : c.next) EXPECT_EQ(g.Next(), expected);
        // Matches only if each Next() above advanced the state by one step, since both calls share
        // one sequence.
        EXPECT_EQ(g.NextDouble(), c.seventh);
    }
}

TEST(LogicRandomGeneratorTest, SameSeedSameSequenceAndSignIgnored) {
    LogicRandomGenerator a(123456), b(123456), c(-123456);
    for (int i = 0; i < 200; ++i) {
        const int32_t v = a.Next();
        EXPECT_EQ(b.Next(), v);
        EXPECT_EQ(c.Next(), v);
        EXPECT_GE(v, 0);
        EXPECT_LT(v, INT32_MAX);
    }
}

class LogicRandomTest : public testsupport::LogicFixture {};

TEST_F(LogicRandomTest, RangesTakeExactlyOneDrawEach) {
    LogicManager::InitLogic(42);
    LogicRandomGenerator reference(42);
    struct IntCase {
        int32_t min, max;
    };
    // With seed 42 the first draw is 1436392141, whose remainder by 3 is 1, so Range(5, 8) gives
    // 6. The reversed pair {8, 5} divides by -3; the remainder keeps the sign of the draw, so the
    // fourth draw, 862438906, gives 8 + 1 = 9.
    for (IntCase c : {IntCase{5, 8}, IntCase{-10, 10}, IntCase{0, 1}, IntCase{8, 5}}) {
        const int32_t draw = reference.Next();
        EXPECT_EQ(LogicRandom::Range(c.min, c.max), c.min + draw % (c.max - c.min));
    }
    // Narrowed to float before scaling, because the exact comparison needs the same rounding.
    const float unit = static_cast<float>(reference.NextDouble());
    EXPECT_EQ(LogicRandom::Range(-1.0f, 1.0f), 2.0f * unit - 1.0f);
    // An empty integer range still draws once and answers its bound.
    reference.Next();
    EXPECT_EQ(LogicRandom::Range(7, 7), 7);
    EXPECT_EQ(LogicRandom::Next(), reference.Next());
    EXPECT_EQ(LogicRandom::NextDouble(), reference.NextDouble());
}

TEST_F(LogicRandomTest, IntRangeStaysInsideItsBounds) {
    for (int i = 0; i < 500; ++i) {
        const int32_t v = LogicRandom::Range(-3, 4);
        EXPECT_GE(v, -3);
        EXPECT_LT(v, 4);
    }
}

TEST(LogicRandomNoManagerTest, DrawingWithoutAManagerThrows) {
    engine::PlayerLoop::Reset();
    EXPECT_THROW(LogicRandom::Next(), engine::NullReferenceException);
}

}  // namespace
