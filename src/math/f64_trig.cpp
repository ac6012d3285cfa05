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

/// The sine argument of Cos: x - 3pi/2 for x > 0, else x + pi/2 (wrapping).
constexpr std::int64_t CosineShift(std::int64_t raw) {
    return AddRaw(raw, raw > 0 ? -(F64::PI + F64::PI_OVER_2) : F64::PI_OVER_2);
}

}  // namespace

namespace {

struct Folded {
    std::int64_t angle;  // in [0, pi/2)
    bool flipHorizontal;
    bool flipVertical;
};

/// All ones when value >= bound, else 0; both lie well inside the 64-bit range.
constexpr std::int64_t AtLeast(std::int64_t value, std::int64_t bound) {
    return (bound - 1 - value) >> 63;
}

// ClampSinValue's steps, inline so that Sin and Cos keep the flags in registers. The common path
// uses masks instead of branches: the flags follow the angle, and no predictor guesses them.
inline Folded Fold(std::int64_t angle) {
    constexpr std::int64_t P = F64::PI_TIMES_2;
    // c2 = angle % 2pi, plus 2pi for a negative angle, so that a negative multiple of 2pi lands on
    // 2pi itself. Within two turns either side (the common case) conditional additions give the
    // same value; only other angles need the remainder.
    std::int64_t c2;
    if (angle > -2 * P && angle < 2 * P) {
        const std::int64_t negative = angle >> 63;
        c2 = angle + (negative & P);
        c2 -= AtLeast(c2, P) & P;
        c2 += negative & ((c2 - 1) >> 63) & P;  // negative and c2 <= 0
    } else {
        c2 = angle % P;
        if (angle < 0) c2 += P;
    }
    const std::int64_t vertical = AtLeast(c2, F64::PI);
    // c2 <= 2pi + one raw step, so at most two reductions by pi.
    std::int64_t c1 = c2 - (vertical & F64::PI);
    c1 -= AtLeast(c1, F64::PI) & F64::PI;
    const std::int64_t horizontal = AtLeast(c1, F64::PI_OVER_2);
    return {c1 - (horizontal & F64::PI_OVER_2), horizontal != 0, vertical != 0};
}

// The table entry i, mirrored when flipHorizontal and negated when flipVertical, without branches:
// the flags follow the angle and no predictor guesses them.
inline std::int64_t SinEntry(int i, const Folded& f) {
    const int h = -static_cast<int>(f.flipHorizontal);
    i = (i & ~h) | ((kLast - i) & h);
    const std::int64_t v = -static_cast<std::int64_t>(f.flipVertical);
    return (F64::SinLut[i] ^ v) - v;
}

}  // namespace

std::int64_t F64::ClampSinValue(std::int64_t angle, bool& flipHorizontal, bool& flipVertical) {
    const Folded f = Fold(angle);
    flipHorizontal = f.flipHorizontal;
    flipVertical = f.flipVertical;
    return f.angle;
}

F64 F64::Sin(F64 x) {
    const Folded f = Fold(x._serializedValue);
    return FromRaw(SinEntry(ClampIndex(IndexOf(Round(FastMul(FromRaw(f.angle), LutInterval)))), f));
}

F64 F64::FastSin(F64 x) {
    const Folded f = Fold(x._serializedValue);
    const auto index = static_cast<std::uint32_t>(static_cast<std::uint64_t>(f.angle) >> 15);
    return FromRaw(SinEntry(index > static_cast<std::uint32_t>(kLast) ? kLast : static_cast<int>(index), f));
}

F64 F64::Cos(F64 x) {
    return Sin(FromRaw(CosineShift(x._serializedValue)));
}

F64 F64::FastCos(F64 x) {
    return FastSin(FromRaw(CosineShift(x._serializedValue)));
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
