// Engine maths helpers on single-precision floats. Each helper has exactly one definition here so
// that every caller computes the same bits. Presentation only: simulation code uses GameMath.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace engine {

struct Mathf {
    static constexpr float PI = 3.14159274f;
    static constexpr float Deg2Rad = 0.0174532924f;
    static constexpr float Rad2Deg = 57.29578f;
    static constexpr float Infinity = std::numeric_limits<float>::infinity();
    static constexpr float NegativeInfinity = -std::numeric_limits<float>::infinity();
    /// Smallest positive denormal, like the engine's Epsilon.
    static constexpr float Epsilon = 1.401298e-45f;

    static float Abs(float f) { return std::fabs(f); }
    // The minimum int has no positive counterpart, and negating it would overflow, so it comes
    // back unchanged.
    static int Abs(int v) { return v == std::numeric_limits<int>::min() ? v : (v < 0 ? -v : v); }
    // A comparison with NaN is false, so the second argument wins: Min(NaN, 1) is 1 but Min(1,
    // NaN) is NaN. Max behaves alike.
    static float Min(float a, float b) { return a < b ? a : b; }
    static float Max(float a, float b) { return a > b ? a : b; }
    static int Min(int a, int b) { return a < b ? a : b; }
    static int Max(int a, int b) { return a > b ? a : b; }
    static float Sqrt(float f) { return std::sqrt(f); }
    static float Pow(float f, float p) { return std::pow(f, p); }
    static float Exp(float f) { return std::exp(f); }
    static float Log(float f) { return std::log(f); }
    static float Log(float f, float b) { return std::log(f) / std::log(b); }
    static float Log10(float f) { return std::log10(f); }
    static float Sin(float f) { return std::sin(f); }
    static float Cos(float f) { return std::cos(f); }
    static float Tan(float f) { return std::tan(f); }
    static float Asin(float f) { return std::asin(f); }
    static float Acos(float f) { return std::acos(f); }
    static float Atan(float f) { return std::atan(f); }
    static float Atan2(float y, float x) { return std::atan2(y, x); }
    static float Floor(float f) { return std::floor(f); }
    static float Ceil(float f) { return std::ceil(f); }
    /// Rounds half to even, like the engine's Round.
    static float Round(float f) { return std::nearbyint(f); }
    // Rounds down, not towards zero: -1.5 gives -2.
    static int FloorToInt(float f) { return ToIntSaturated(std::floor(f)); }
    static int CeilToInt(float f) { return ToIntSaturated(std::ceil(f)); }
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    static int RoundToInt(float f) { return ToIntSaturated(std::nearbyint(f)); }
    /// 1 for zero and positive values, -1 for negative ones.
    static float Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }

    // NaN fails both tests and is returned as it is.
    static float Clamp(float value, float min, float max) {
        if (value < min) return min;
        if (value > max) return max;
        return value;
    }
    static int Clamp(int value, int min, int max) {
        if (value < min) return min;
        if (value > max) return max;
        return value;
    }
    static float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }
    static float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
    static float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
    /// 0 when a == b (no division by zero).
    static float InverseLerp(float a, float b, float value) {
        // Also works for a falling range: from 10 to 0, the value 2.5 gives -7.5 / -10 = 0.75.
        if (a != b) return Clamp01((value - a) / (b - a));
        return 0.0f;
    }
    // Lands exactly on the target instead of overshooting. A negative maxDelta moves away from it.
    static float MoveTowards(float current, float target, float maxDelta) {
        if (Abs(target - current) <= maxDelta) return target;
        return current + Sign(target - current) * maxDelta;
    }
    // Floor makes negative input wrap upwards: Repeat(-30, 360) is -30 + 360 = 330. The clamp
    // absorbs rounding error at the ends.
    static float Repeat(float t, float length) { return Clamp(t - Floor(t / length) * length, 0.0f, length); }
    // A triangle wave with period 2 * length: PingPong(5, 3) is 3 - |5 - 3| = 1.
    static float PingPong(float t, float length) {
        t = Repeat(t, length * 2.0f);
        return length - Abs(t - length);
    }
    /// Shortest signed difference between two angles in degrees, in (-180, 180].
    static float DeltaAngle(float current, float target) {
        // From 350 to 10, -340 wraps to 20; from 10 to 350, 340 exceeds 180 and becomes -20.
        float delta = Repeat(target - current, 360.0f);
        if (delta > 180.0f) delta -= 360.0f;
        return delta;
    }
    // Takes the shorter way round but does not wrap the result: halfway from 350 to 10 is 360, not
    // 0.
    static float LerpAngle(float a, float b, float t) {
        float delta = Repeat(b - a, 360.0f);
        if (delta > 180.0f) delta -= 360.0f;
        return a + delta * Clamp01(t);
    }
    static float MoveTowardsAngle(float current, float target, float maxDelta) {
        const float delta = DeltaAngle(current, target);
        // Within reach the target is returned as given. Otherwise the step heads for current +
        // delta, which may lie outside 0..360: from 350 towards 10 by at most 15 gives 365.
        if (-maxDelta < delta && delta < maxDelta) return target;
        return MoveTowards(current, current + delta, maxDelta);
    }
    static float SmoothStep(float from, float to, float t) {
        t = Clamp01(t);
        // The cubic 3t² - 2t³ has zero slope at both ends; t = 0.25 becomes 0.15625.
        t = -2.0f * t * t * t + 3.0f * t * t;
        return to * t + from * (1.0f - t);
    }
    /// Critically damped spring towards target; currentVelocity is carried between calls.
    static float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                            float deltaTime, float maxSpeed = Infinity) {
        // The lower bound keeps omega finite when smoothTime is zero or negative.
        smoothTime = Max(0.0001f, smoothTime);
        const float omega = 2.0f / smoothTime;
        const float x = omega * deltaTime;
        // A rational approximation of e^-x: for x = 1 it gives 1 / 2.715, about 0.368.
        const float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
        float change = current - target;
        const float originalTo = target;
        const float maxChange = maxSpeed * smoothTime;
        // Limits speed by limiting the distance the spring sees. The target is then moved to
        // match, while originalTo keeps the real one for the overshoot test.
        change = Clamp(change, -maxChange, maxChange);
        target = current - change;
        const float temp = (currentVelocity + omega * change) * deltaTime;
        currentVelocity = (currentVelocity - omega * temp) * exp;
        float output = target + (change + temp) * exp;
        // True when the step reached or passed the real target; it then stops there, so the spring
        // does not swing back.
        if ((originalTo - current > 0.0f) == (output > originalTo)) {
            output = originalTo;
            currentVelocity = (output - originalTo) / deltaTime;
        }
        return output;
    }
    /// True when the two values differ by less than a small relative tolerance.
    static bool Approximately(float a, float b) {
        // The tolerance is a millionth of the larger magnitude, about 0.001 near 1000. The Epsilon
        // term keeps it above zero when both values are zero.
        return Abs(b - a) < Max(0.000001f * Max(Abs(a), Abs(b)), Epsilon * 8.0f);
    }
    // A power of two has a single bit set, and value & (value - 1) clears the lowest one.
    static bool IsPowerOfTwo(int value) { return value > 0 && (value & (value - 1)) == 0; }
    static int NextPowerOfTwo(int value) {
        if (value <= 1) return 1;
        // Subtracting one keeps exact powers unchanged; the shifts then fill every bit below the
        // highest. For 5: 4 becomes 7, and adding one gives 8. Above 2^30 the result does not fit
        // an int, and the minimum int is returned.
        std::uint32_t v = static_cast<std::uint32_t>(value) - 1u;
        v |= v >> 1;
        v |= v >> 2;
        v |= v >> 4;
        v |= v >> 8;
        v |= v >> 16;
        return v >= 0x7fffffffu ? std::numeric_limits<int>::min() : static_cast<int>(v + 1u);
    }

    /// Float to int: truncation-free saturating conversion of an integral float; NaN gives 0.
    static int ToIntSaturated(float f) {
        // Casting NaN or an out-of-range float to int is undefined, so those cases leave first.
        // The upper test uses 2^31 because the maximum int has no exact float; -2^31 has one and
        // may be cast.
        if (std::isnan(f)) return 0;
        if (f >= 2147483648.0f) return std::numeric_limits<int>::max();
        if (f < -2147483648.0f) return std::numeric_limits<int>::min();
        return static_cast<int>(f);
    }
};

}  // namespace engine
