// FPMath: the fixed-point counterpart of a float maths library over F64 - min, max, clamp,
// rounding, trigonometry (radians), interpolation and angle helpers (degrees). Every operation uses
// the F64 operators, so sums and products wrap and divisions round and saturate as F64 does.
#pragma once

#include "math/f64.h"

struct F64Matrix;

struct FPMath {
    FPMath() = delete;

    static constexpr F64 Pi = F64::Pi;
    static constexpr F64 PiOver2 = F64::PiOver2;
    static constexpr F64 Epsilon = F64::Epsilon;
    static constexpr F64 Deg2Rad = F64::Deg2Rad;
    static constexpr F64 Rad2Deg = F64::Rad2Deg;

    /// Throws for a negative number, as F64::Sqrt does.
    static F64 Sqrt(F64 number) { return F64::Sqrt(number); }
    static constexpr F64 Max(F64 val1, F64 val2) { return val1 > val2 ? val1 : val2; }
    static constexpr F64 Max(F64 val1, F64 val2, F64 val3) { return Max(Max(val1, val2), val3); }
    static constexpr F64 Min(F64 val1, F64 val2) { return val1 < val2 ? val1 : val2; }
    /// max applies first, then min: min wins when min > max.
    static constexpr F64 Clamp(F64 value, F64 min, F64 max) {
        if (value > max) value = max;
        if (value < min) value = min;
        return value;
    }
    static constexpr F64 Clamp01(F64 value) {
        if (value < F64::Zero) return F64::Zero;
        if (value > F64::One) return F64::One;
        return value;
    }
    static constexpr F64 Abs(F64 value) { return F64::Abs(value); }
    static constexpr F64 Floor(F64 value) { return F64::Floor(value); }
    static constexpr F64 Ceil(F64 value) { return F64::Ceiling(value); }
    static constexpr F64 Round(F64 value) { return F64::Round(value); }
    static constexpr int Sign(F64 value) { return F64::Sign(value); }

    static F64 Sin(F64 value) { return F64::Sin(value); }
    static F64 Cos(F64 value) { return F64::Cos(value); }
    static F64 Tan(F64 value) { return F64::Tan(value); }
    static F64 Asin(F64 value) { return F64::Asin(value); }
    static F64 Acos(F64 value) { return F64::Acos(value); }
    static F64 Atan(F64 value) { return F64::Atan(value); }
    static F64 Atan2(F64 y, F64 x) { return F64::Atan2(y, x); }

    static constexpr F64 Distance(F64 value1, F64 value2) { return F64::Abs(value1 - value2); }
    /// Not clamped.
    static constexpr F64 Lerp(F64 value1, F64 value2, F64 amount) {
        return value1 + (value2 - value1) * amount;
    }
    static constexpr F64 Barycentric(F64 value1, F64 value2, F64 value3, F64 amount1, F64 amount2) {
        return value1 + (value2 - value1) * amount1 + (value3 - value1) * amount2;
    }
    /// Cubic Hermite curve; exactly value1 and value2 at amounts that are 0 and 1 as floats.
    static F64 Hermite(F64 value1, F64 tangent1, F64 value2, F64 tangent2, F64 amount);
    /// Hermite(value1, 0, value2, 1, clamped amount): the end tangent is 1, so (0, 1, 0.5) gives 0.375.
    static F64 SmoothStep(F64 value1, F64 value2, F64 amount);
    /// Catmull-Rom spline through value2 (amount 0) and value3 (amount 1); the weights are summed
    /// in double precision.
    static F64 CatmullRom(F64 value1, F64 value2, F64 value3, F64 value4, F64 amount);
    /// t - Floor(t / length) * length; length 0 takes the division-by-zero result.
    static constexpr F64 Repeat(F64 t, F64 length) { return t - F64::Floor(t / length) * length; }
    /// Shortest difference in degrees, in (-180, 180].
    static constexpr F64 DeltaAngle(F64 current, F64 target) {
        const F64 n = Repeat(target - current, 360);
        return n > 180 ? n - 360 : n;
    }
    static constexpr F64 LerpAngle(F64 a, F64 b, F64 t) { return a + DeltaAngle(a, b) * Clamp01(t); }
    static constexpr F64 MoveTowards(F64 current, F64 target, F64 maxDelta) {
        if (F64::Abs(target - current) <= maxDelta) return target;
        return current + F64(F64::Sign(target - current)) * maxDelta;
    }
    static constexpr F64 MoveTowardsAngle(F64 current, F64 target, F64 maxDelta) {
        const F64 d = DeltaAngle(current, target);
        if (-maxDelta < d && d < maxDelta) return target;
        return MoveTowards(current, current + d, maxDelta);
    }

    /// F64::Abs of each of the nine elements.
    static void Absolute(const F64Matrix& matrix, F64Matrix& result);
};

// The F64 forms of the number helpers; all products are the wrapping F64 multiplication.
namespace NumberExt {

constexpr F64 Squared(F64 n) {
    return n * n;
}
/// |n| * n: the square with the sign of n.
constexpr F64 AbsSquared(F64 n) {
    return F64::Abs(n) * n;
}
constexpr F64 Cubed(F64 n) {
    return (n * n) * n;
}
/// min <= n < max.
constexpr bool IsBetween(F64 n, F64 min, F64 max) {
    return min <= n && n < max;
}

}  // namespace NumberExt
