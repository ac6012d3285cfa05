/*
 * Generates repeatable random numbers from one seed. The constructor fills and mixes the table,
 * then each draw subtracts one entry from another, stores the result back and scales it to a
 * fraction. Integer, double and ranged draws all advance the same table and indexes, so clients
 * stay in step only if they make the same draws in the same order.
 */
#include "core/logic_random.h"

#include <chrono>
#include <cstdlib>

#include "core/logic_manager.h"
#include "engine/exception.h"

namespace {

constexpr int32_t kBig = 2147483647;
constexpr int32_t kSeed = 161803398;

// The table arithmetic wraps at 32 bits (only the first subtraction rounds of a large seed leave
// the positive range); unsigned arithmetic gives that without signed overflow.
int32_t WrapSub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
int32_t WrapAddBig(int32_t a) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(kBig));
}

int32_t ClockSeed() {
    auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    return static_cast<int32_t>(static_cast<uint32_t>(ticks));
}

}  // namespace

LogicRandomGenerator::LogicRandomGenerator() : LogicRandomGenerator(ClockSeed()) {}

LogicRandomGenerator::LogicRandomGenerator(int32_t seed) {
    // INT32_MIN has no positive counterpart in 32 bits, so std::abs cannot be used on it.
    const int32_t s = seed == INT32_MIN ? kBig : std::abs(seed);
    int32_t a = kSeed - s;
    m_table[0] = 0;
    m_table[55] = a;
    int32_t b = 1;
    for (int i = 1; i < 55; ++i) {
        // 21 and 55 share no factor, so the steps 21, 42, 8 and so on reach each slot from 1 to 54
        // exactly once.
        const int k = (21 * i) % 55;
        m_table[k] = b;
        b = WrapSub(a, b);
        if (b < 0) b = WrapAddBig(b);
        a = m_table[k];
    }
    for (int round = 0; round < 4; ++round) {
        for (int i = 1; i < 56; ++i) {
            // The partner lies 31 slots ahead, wrapping within 1 to 55: slot 1 uses 32, slot 25
            // uses 1.
            m_table[i] = WrapSub(m_table[i], m_table[1 + (i + 30) % 55]);
            if (m_table[i] < 0) m_table[i] = WrapAddBig(m_table[i]);
        }
    }
    m_p = 0;
    m_q = 31;
}

double LogicRandomGenerator::Sample() {
    // Indexes run from 1 to 55; slot 0 is never drawn from.
    if (++m_p >= 56) m_p = 1;
    if (++m_q >= 56) m_q = 1;
    int32_t v = WrapSub(m_table[m_p], m_table[m_q]);
    if (v < 0) v = WrapAddBig(v);
    m_table[m_p] = v;
    return v * (1.0 / kBig);
}

int32_t LogicRandomGenerator::Next() {
    return static_cast<int32_t>(Sample() * 2147483647.0);
}

double LogicRandomGenerator::NextDouble() {
    return Sample();
}

LogicRandomGenerator& LogicRandom::random() {
    LogicManager* manager = LogicManager::liveInstance();
    if (manager == nullptr) throw engine::NullReferenceException("LogicRandom used without a LogicManager");
    return manager->random();
}

int32_t LogicRandom::Range(int32_t min, int32_t max) {
    const int32_t draw = Next();
    // The span wraps like the 32-bit arithmetic it stands for; a remainder by 0 gives 0.
    const int32_t span = WrapSub(max, min);
    if (span == 0) return min;
    // With min 5, max 8 and a draw of 10, the span is 3, the remainder 1 and the result 6.
    const int32_t rem = span == -1 ? 0 : draw % span;
    return static_cast<int32_t>(static_cast<uint32_t>(min) + static_cast<uint32_t>(rem));
}

float LogicRandom::Range(float min, float max) {
    const float unit = static_cast<float>(random().NextDouble());
    return (max - min) * unit + min;
}
