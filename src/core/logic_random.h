// The lockstep random source: a subtractive generator whose sequence every client reproduces bit
// for bit, and the static facade that logic code draws through.
#pragma once

#include <cstdint>

/// Subtractive generator over a 55-entry table (lags 55 and 24, indexes starting at 0 and 31).
class LogicRandomGenerator {
public:
    /// Seeded from the clock; only for the time before the match seed is known.
    LogicRandomGenerator();
    /// The absolute value of `seed` is used; INT32_MIN is taken as INT32_MAX.
    explicit LogicRandomGenerator(int32_t seed);

    /// An int32 in [0, 2147483647).
    int32_t Next();
    /// A double in [0, 1).
    double NextDouble();

private:
    double Sample();

    int32_t m_table[56];
    int m_p = 0;
    int m_q = 31;
};

class LogicManager;

class LogicRandom {
public:
    LogicRandom() = delete;

    /// The generator of the live logic manager; throws NullReferenceException without one.
    static LogicRandomGenerator& random();
    static int32_t Next() { return random().Next(); }
    static double NextDouble() { return random().NextDouble(); }
    /// min + (Next() remainder (max - min)), one draw. With max == min the draw is still taken and
    /// min is returned (a remainder by zero has no value).
    static int32_t Range(int32_t min, int32_t max);
    /// (max - min) * float(NextDouble()) + min, one draw.
    static float Range(float min, float max);
};
