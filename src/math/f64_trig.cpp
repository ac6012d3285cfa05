// Table-driven F64 trigonometry: sine by nearest table entry, tangent and arc cosine with linear
// interpolation between entries, arc tangent by a rational approximation. Only integer work.
#include "math/f64.h"

namespace {

constexpr int kLast = F64::LUT_SIZE - 1;

constexpr std::int64_t AddRaw(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}

/// Integer part of an index that lies well inside the int range.
constexpr int IndexOf(F64 value) {
    return static_cast<int>(value.RawValue() >> 32);
}

constexpr int ClampIndex(int i) {
    return i < 0 ? 0 : (i > kLast ? kLast : i);
}

}  // namespace

std::int64_t F64::ClampSinValue(std::int64_t angle, bool& flipHorizontal, bool& flipVertical) {
    // Angles already in [0, 2pi) need no remainder, the common case; the result is the same.
    std::int64_t c2 = angle;
    if (angle < 0 || angle >= PI_TIMES_2) {
        c2 = angle % PI_TIMES_2;
        if (angle < 0) c2 += PI_TIMES_2;  // a negative multiple of 2pi lands on 2pi itself
    }
    flipVertical = c2 >= PI;
    std::int64_t c1 = c2;
    while (c1 >= PI) c1 -= PI;  // at most twice: c2 <= 2pi
    flipHorizontal = c1 >= PI_OVER_2;
    if (flipHorizontal) c1 -= PI_OVER_2;
    return c1;
}

F64 F64::Sin(F64 x) {
    bool flipHorizontal = false, flipVertical = false;
    const F64 c = FromRaw(ClampSinValue(x._serializedValue, flipHorizontal, flipVertical));
    int i = ClampIndex(IndexOf(Round(FastMul(c, LutInterval))));
    if (flipHorizontal) i = kLast - i;
    return FromRaw(flipVertical ? -SinLut[i] : SinLut[i]);
}

F64 F64::FastSin(F64 x) {
    bool flipHorizontal = false, flipVertical = false;
    const std::int64_t c = ClampSinValue(x._serializedValue, flipHorizontal, flipVertical);
    std::uint32_t index = static_cast<std::uint32_t>(static_cast<std::uint64_t>(c) >> 15);
    if (index > static_cast<std::uint32_t>(kLast)) index = kLast;
    int i = static_cast<int>(index);
    if (flipHorizontal) i = kLast - i;
    return FromRaw(flipVertical ? -SinLut[i] : SinLut[i]);
}

F64 F64::Cos(F64 x) {
    const std::int64_t raw = x._serializedValue;
    return Sin(FromRaw(raw > 0 ? AddRaw(raw, -(PI + PI_OVER_2)) : AddRaw(raw, PI_OVER_2)));
}

F64 F64::FastCos(F64 x) {
    const std::int64_t raw = x._serializedValue;
    return FastSin(FromRaw(raw > 0 ? AddRaw(raw, -(PI + PI_OVER_2)) : AddRaw(raw, PI_OVER_2)));
}

F64 F64::Tan(F64 x) {
    std::int64_t c = x._serializedValue % PI;
    bool flip = c < 0;
    if (flip) c = -c;
    if (c > PI_OVER_2) {
        flip = !flip;
        c = PI - c;
    }
    const F64 rawIndex = FastMul(FromRaw(c), LutInterval);
    const F64 rounded = Round(rawIndex);
    const F64 error = rawIndex - rounded;
    const int i = ClampIndex(IndexOf(rounded));
    // The rounding keeps the index and its neighbour inside the table; the clamp only makes that local.
    const int j = ClampIndex(i + Sign(error));
    const F64 nearest = FromRaw(TanLut[i]);
    const F64 second = FromRaw(TanLut[j]);
    const F64 value = nearest + FastMul(error, FastAbs(nearest - second));
    return flip ? -value : value;
}

F64 F64::Acos(F64 value) {
    if (value._serializedValue == 0) return PiOver2;
    // Clamped before indexing, so no argument reads outside the table or wraps the index product.
    if (value > One) value = One;
    if (value < -One) value = -One;
    const bool flip = value._serializedValue < 0;
    if (flip) value = -value;
    const F64 rawIndex = FromRaw(value._serializedValue * kLast);
    F64 rounded = Round(rawIndex);
    int i = IndexOf(rounded);
    if (i >= LUT_SIZE) {
        i = kLast;
        rounded = F64(kLast);
    }
    const F64 error = rawIndex - rounded;
    int j = i + Sign(error);
    if (j > kLast) j = kLast;
    const F64 nearest = FromRaw(AcosLut[i]);
    const F64 second = FromRaw(AcosLut[j]);
    const F64 result = nearest - FastMul(error, Abs(nearest - second));
    return flip ? Pi - result : result;
}

F64 F64::Asin(F64 value) {
    return PiOver2 - Acos(value);
}

F64 F64::Atan(F64 y) {
    return Atan2(y, One);
}

F64 F64::Atan2(F64 y, F64 x) {
    if (x._serializedValue == 0) {
        if (y._serializedValue > 0) return PiOver2;
        if (y._serializedValue == 0) return Zero;
        return -PiOver2;
    }
    const F64 z = y / x;
    const F64 sm = FromRaw(EN2._serializedValue * 28);  // about 0.28
    const F64 t = FastMul(FastMul(sm, z), z);
    if (One + t == MaxValue) return y._serializedValue < 0 ? -PiOver2 : PiOver2;
    if (Abs(z) < One) {
        const F64 atan = z / (One + t);
        if (x._serializedValue < 0) return y._serializedValue < 0 ? atan - Pi : atan + Pi;
        return atan;
    }
    const F64 atan = PiOver2 - z / (FastMul(z, z) + sm);
    return y._serializedValue < 0 ? atan - Pi : atan;
}
