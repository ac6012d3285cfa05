// F64: the deterministic Q32.32 fixed-point number. One signed 64-bit raw value stands for
// raw / 2^32; every operation is defined on the raw integer alone, so every machine computes the
// same bits. Addition, subtraction and multiplication wrap; the Overflow forms saturate; division
// rounds to nearest (halves away from zero) and saturates. Special values (NaN, infinities) are
// ordinary raw patterns that only IsNaN and IsInfinity recognise.
//
// All arithmetic is done on unsigned 64-bit integers, so no operation has undefined behaviour.
#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "math/detail/f64_sqrt.h"

namespace engine {
class FieldVisitor;
}

struct F64 {
    /// The raw value; also the name under which authored data stores an F64.
    std::int64_t _serializedValue = 0;

    static constexpr std::int64_t MAX_VALUE = INT64_MAX;
    static constexpr std::int64_t MIN_VALUE = INT64_MIN;
    static constexpr int NUM_BITS = 64;
    static constexpr int FRACTIONAL_PLACES = 32;
    static constexpr std::int64_t ONE = std::int64_t{1} << 32;
    static constexpr std::int64_t TEN = std::int64_t{10} << 32;
    static constexpr std::int64_t HALF = std::int64_t{1} << 31;
    static constexpr std::int64_t PI_TIMES_2 = 0x6487ED511;
    static constexpr std::int64_t PI = 0x3243F6A88;
    static constexpr std::int64_t PI_OVER_2 = 0x1921FB544;
    /// Entries of each trigonometric table: PI_OVER_2 >> 15.
    static constexpr int LUT_SIZE = 205887;

    // Static values (defined below the class). MaxValue and MinValue stay clear of the raw extremes,
    // which are the patterns of PositiveInfinity and NaN.
    static const F64 MaxValue, MinValue, One, Ten, Half, Zero;
    static const F64 PositiveInfinity, NegativeInfinity, NaN;
    /// EN<k> is One / 10^k, each divided directly.
    static const F64 EN1, EN2, EN3, EN4, EN5, EN6, EN7, EN8;
    /// 0.001, not the raw step.
    static const F64 Epsilon;
    static const F64 Pi, PiOver2, PiTimes2, PiInv, PiOver2Inv, Deg2Rad, Rad2Deg;
    /// (LUT_SIZE - 1) / PiOver2: turns an angle in [0, pi/2) into a fractional table index.
    static const F64 LutInterval;

    /// The three trigonometric tables, generated at build time (see docs/math.md).
    static const std::int64_t SinLut[LUT_SIZE];
    static const std::int64_t TanLut[LUT_SIZE];
    static const std::int64_t AcosLut[LUT_SIZE];

    constexpr F64() = default;
    /// raw = value * 2^32, exact.
    constexpr F64(int value) : _serializedValue(Wrap(static_cast<std::uint64_t>(value) << 32)) {}
    /// raw = value * 2^32 modulo 2^64: only the low 32 bits of the value survive as the integer part.
    constexpr F64(std::int64_t value) : _serializedValue(Wrap(static_cast<std::uint64_t>(value) << 32)) {}
    /// value * 2^32 in float arithmetic, truncated towards zero (saturating; NaN gives 0).
    constexpr explicit F64(float value) : _serializedValue(ScaledToRaw(value * 0x1p32f)) {}
    /// value * 2^32 in double arithmetic, truncated towards zero (saturating; NaN gives 0).
    constexpr explicit F64(double value) : _serializedValue(ScaledToRaw(value * 0x1p32)) {}

    static constexpr F64 FromRaw(std::int64_t raw) {
        F64 f;
        f._serializedValue = raw;
        return f;
    }
    constexpr std::int64_t RawValue() const { return _serializedValue; }

    // ---- conversions
    static constexpr F64 FromFloat(float value) { return F64(value); }
    /// The raw value rounded to the nearest float, times 2^-32.
    constexpr float AsFloat() const { return static_cast<float>(_serializedValue) * 0x1p-32f; }
    static constexpr float ToFloat(F64 value) { return value.AsFloat(); }
    constexpr double AsDouble() const { return static_cast<double>(_serializedValue) * 0x1p-32; }
    /// raw >> 32: rounds towards minus infinity (-0.5 gives -1).
    constexpr std::int64_t AsLong() const { return _serializedValue >> 32; }
    constexpr int AsInt() const { return static_cast<int>(_serializedValue >> 32); }
    static constexpr int ToInt(F64 value) { return value.AsInt(); }
    constexpr explicit operator float() const { return AsFloat(); }
    constexpr explicit operator double() const { return AsDouble(); }
    constexpr explicit operator std::int64_t() const { return AsLong(); }
    constexpr explicit operator int() const { return AsInt(); }

    // ---- tests, comparison, hashing, text
    static constexpr bool IsNaN(F64 x) { return x._serializedValue == MIN_VALUE; }
    static constexpr bool IsInfinity(F64 x) {
        return x._serializedValue == MIN_VALUE + 1 || x._serializedValue == MAX_VALUE;
    }
    constexpr bool Equals(F64 other) const { return _serializedValue == other._serializedValue; }
    constexpr int CompareTo(F64 other) const {
        return _serializedValue < other._serializedValue
                   ? -1
                   : (_serializedValue > other._serializedValue ? 1 : 0);
    }
    /// Low 32 bits of the raw value XOR its high 32 bits.
    constexpr int GetHashCode() const {
        const auto u = static_cast<std::uint64_t>(_serializedValue);
        return static_cast<int>(static_cast<std::uint32_t>(u ^ (u >> 32)));
    }
    /// The value as a float in its default text (at most 7 significant digits).
    std::string ToString() const;
    /// The value as a float in a numeric format ("F2", "0.###", ...).
    std::string ToString(std::string_view format) const;
    void VisitFields(engine::FieldVisitor& v);

    // ---- arithmetic
    static constexpr F64 FastAdd(F64 x, F64 y) { return FromRaw(Wrap(U(x) + U(y))); }
    static constexpr F64 FastSub(F64 x, F64 y) { return FromRaw(Wrap(U(x) - U(y))); }
    /// Sum that saturates to the raw extremes (the patterns of PositiveInfinity and NaN).
    static constexpr F64 OverflowAdd(F64 x, F64 y) {
        const std::int64_t sum = Wrap(U(x) + U(y));
        if (((~(x._serializedValue ^ y._serializedValue) & (x._serializedValue ^ sum)) & MIN_VALUE) != 0)
            return FromRaw(x._serializedValue > 0 ? MAX_VALUE : MIN_VALUE);
        return FromRaw(sum);
    }
    static constexpr F64 OverflowSub(F64 x, F64 y) {
        const std::int64_t diff = Wrap(U(x) - U(y));
        if ((((x._serializedValue ^ y._serializedValue) & (x._serializedValue ^ diff)) & MIN_VALUE) != 0)
            return FromRaw(x._serializedValue < 0 ? MIN_VALUE : MAX_VALUE);
        return FromRaw(diff);
    }
    /// floor(x * y / 2^32) modulo 2^64, from four 32 x 32-bit partial products.
    static constexpr F64 FastMul(F64 x, F64 y) {
        const std::uint64_t xlo = U(x) & 0xFFFFFFFFu, ylo = U(y) & 0xFFFFFFFFu;
        const std::uint64_t xhi = static_cast<std::uint64_t>(x._serializedValue >> 32);
        const std::uint64_t yhi = static_cast<std::uint64_t>(y._serializedValue >> 32);
        return FromRaw(Wrap(((xlo * ylo) >> 32) + xlo * yhi + xhi * ylo + ((xhi * yhi) << 32)));
    }
    /// Product that saturates to MaxValue or MinValue.
    static constexpr F64 OverflowMul(F64 x, F64 y);
    /// Signed remainder of the raw values; a zero divisor and MIN_VALUE % -1 give 0.
    static constexpr F64 FastMod(F64 x, F64 y) {
        if (y._serializedValue == 0 || y._serializedValue == -1) return FromRaw(0);
        return FromRaw(x._serializedValue % y._serializedValue);
    }
    /// Raw MIN_VALUE (NaN) gives MaxValue.
    static constexpr F64 Abs(F64 x) {
        if (x._serializedValue == MIN_VALUE) return FromRaw(MAX_VALUE - 1);
        return FromRaw(Wrap(x._serializedValue < 0 ? 0 - U(x) : U(x)));
    }
    /// (raw + s) ^ s with s the sign mask: raw MIN_VALUE stays MIN_VALUE.
    static constexpr F64 FastAbs(F64 x) {
        const std::uint64_t s = static_cast<std::uint64_t>(x._serializedValue >> 63);
        return FromRaw(Wrap((U(x) + s) ^ s));
    }
    static constexpr int Sign(F64 x) {
        return x._serializedValue < 0 ? -1 : (x._serializedValue > 0 ? 1 : 0);
    }
    static constexpr F64 Floor(F64 x) { return FromRaw(Wrap(U(x) & 0xFFFFFFFF00000000u)); }
    static constexpr F64 Ceiling(F64 x) {
        if ((U(x) & 0xFFFFFFFFu) == 0) return x;
        return FastAdd(Floor(x), FromRaw(ONE));
    }
    /// Nearest integer, ties to even (up when the fraction is above one half, or exactly one half
    /// with an odd integer part).
    static constexpr F64 Round(F64 x) {
        const std::uint64_t fraction = U(x) & 0xFFFFFFFFu;
        const std::uint64_t i = U(x) & 0xFFFFFFFF00000000u;
        const bool up = (fraction > 0x80000000u) | ((fraction == 0x80000000u) & ((i & ONE) != 0));
        return FromRaw(Wrap(i + (up ? static_cast<std::uint64_t>(ONE) : 0)));
    }
    /// Square root, rounded to the nearest raw step; a negative argument throws
    /// engine::ArgumentOutOfRangeException("Negative value passed to Sqrt").
    static F64 Sqrt(F64 x) {
        if (x._serializedValue < 0) ThrowNegativeSqrt();
        return FromRaw(Wrap(f64_detail::SqrtFast(U(x))));
    }
    /// Leading zero bits of a value; 64 for 0.
    static constexpr int CountLeadingZeroes(std::uint64_t x) { return std::countl_zero(x); }

    // ---- trigonometry (radians; table driven, see f64_trig.cpp)
    /// Folds a raw angle into [0, pi/2) and reports the mirror flags.
    static std::int64_t ClampSinValue(std::int64_t angle, bool& flipHorizontal, bool& flipVertical);
    static F64 Sin(F64 x);
    /// Sine by truncated table index: cheaper, coarser.
    static F64 FastSin(F64 x);
    static F64 Cos(F64 x);
    static F64 FastCos(F64 x);
    static F64 Tan(F64 x);
    /// Arc cosine in [0, pi]; the argument is clamped to [-1, 1] first.
    static F64 Acos(F64 value);
    static F64 Asin(F64 value);
    static F64 Atan(F64 y);
    /// Angle of (x, y) in (-pi, pi] by a rational approximation (error up to about 0.005 rad).
    static F64 Atan2(F64 y, F64 x);

    // ---- operators
    friend constexpr F64 operator+(F64 x, F64 y) { return FastAdd(x, y); }
    friend constexpr F64 operator-(F64 x, F64 y) { return FastSub(x, y); }
    friend constexpr F64 operator*(F64 x, F64 y) { return FastMul(x, y); }
    friend constexpr F64 operator/(F64 x, F64 y);
    /// Signed remainder; MIN_VALUE % -1 and a zero divisor give 0.
    friend constexpr F64 operator%(F64 x, F64 y) { return FastMod(x, y); }
    /// Raw MIN_VALUE (NaN) gives MaxValue.
    friend constexpr F64 operator-(F64 x) {
        if (x._serializedValue == MIN_VALUE) return FromRaw(MAX_VALUE - 1);
        return FromRaw(Wrap(0 - U(x)));
    }
    F64& operator+=(F64 y) { return *this = *this + y; }
    F64& operator-=(F64 y) { return *this = *this - y; }
    F64& operator*=(F64 y) { return *this = *this * y; }
    F64& operator/=(F64 y);

    friend constexpr bool operator==(F64 x, F64 y) { return x._serializedValue == y._serializedValue; }
    friend constexpr bool operator!=(F64 x, F64 y) { return x._serializedValue != y._serializedValue; }
    friend constexpr bool operator<(F64 x, F64 y) { return x._serializedValue < y._serializedValue; }
    friend constexpr bool operator>(F64 x, F64 y) { return x._serializedValue > y._serializedValue; }
    friend constexpr bool operator<=(F64 x, F64 y) { return x._serializedValue <= y._serializedValue; }
    friend constexpr bool operator>=(F64 x, F64 y) { return x._serializedValue >= y._serializedValue; }

private:
    static constexpr std::uint64_t U(F64 x) { return static_cast<std::uint64_t>(x._serializedValue); }
    /// Unsigned to signed: modulo 2^64 (well defined since C++20).
    static constexpr std::int64_t Wrap(std::uint64_t u) { return static_cast<std::int64_t>(u); }
    /// A scaled float or double truncated towards zero; saturates outside the 64-bit range, NaN gives 0.
    template <class Real>
    static constexpr std::int64_t ScaledToRaw(Real scaled) {
        if (scaled != scaled) return 0;
        if (scaled >= static_cast<Real>(9223372036854775808.0)) return MAX_VALUE;
        if (scaled < static_cast<Real>(-9223372036854775808.0)) return MIN_VALUE;
        return static_cast<std::int64_t>(scaled);
    }
    /// x + y wrapping; sets `overflow` (never clears it) when the sum's sign is inconsistent.
    static constexpr std::int64_t AddOverflowHelper(std::int64_t x, std::int64_t y, bool& overflow) {
        const std::int64_t sum = Wrap(static_cast<std::uint64_t>(x) + static_cast<std::uint64_t>(y));
        overflow |= ((x ^ y ^ sum) & MIN_VALUE) != 0;
        return sum;
    }
    static constexpr F64 Divide(F64 x, F64 y);
    [[noreturn]] static void ThrowNegativeSqrt();
};

constexpr F64 F64::OverflowMul(F64 x, F64 y) {
    const std::int64_t xl = x._serializedValue, yl = y._serializedValue;
    const std::uint64_t xlo = U(x) & 0xFFFFFFFFu, ylo = U(y) & 0xFFFFFFFFu;
    const std::uint64_t xhi = static_cast<std::uint64_t>(xl >> 32),
                        yhi = static_cast<std::uint64_t>(yl >> 32);
    const std::int64_t hihi = Wrap(xhi * yhi);
    bool overflow = false;
    std::int64_t sum = AddOverflowHelper(Wrap((xlo * ylo) >> 32), Wrap(xlo * yhi), overflow);
    sum = AddOverflowHelper(sum, Wrap(xhi * ylo), overflow);
    sum = AddOverflowHelper(sum, Wrap(static_cast<std::uint64_t>(hihi) << 32), overflow);

    const bool signsEqual = ((xl ^ yl) & MIN_VALUE) == 0;
    if (signsEqual) {
        if (sum < 0 || (overflow && xl > 0)) return FromRaw(MAX_VALUE - 1);
    } else if (sum > 0) {
        return FromRaw(MIN_VALUE + 2);
    }
    // The top 32 bits of hihi do not reach the result; anything but a sign extension there overflowed.
    const std::int64_t topCarry = hihi >> 32;
    if (topCarry != 0 && topCarry != -1) return FromRaw(signsEqual ? MAX_VALUE - 1 : MIN_VALUE + 2);
    if (!signsEqual) {
        const std::int64_t posOp = xl > yl ? xl : yl;
        const std::int64_t negOp = xl > yl ? yl : xl;
        if (sum > negOp && negOp < -ONE && posOp > ONE) return FromRaw(MIN_VALUE + 2);
    }
    return FromRaw(sum);
}

namespace f64_detail {

/// The defining long division of |x| * 2^33 by |y| (one extra fractional bit for the rounding),
/// shifting the remainder up as far as it goes before each 64-bit step.
constexpr std::int64_t DivideLongHand(std::int64_t xl, std::int64_t yl) {
    if (yl == 0) return F64::MAX_VALUE;
    std::uint64_t remainder = xl >= 0 ? static_cast<std::uint64_t>(xl) : 0 - static_cast<std::uint64_t>(xl);
    std::uint64_t divider = yl >= 0 ? static_cast<std::uint64_t>(yl) : 0 - static_cast<std::uint64_t>(yl);
    std::uint64_t quotient = 0;
    int bitPos = F64::NUM_BITS / 2 + 1;
    while ((divider & 0xF) == 0 && bitPos >= 4) {
        divider >>= 4;
        bitPos -= 4;
    }
    const bool signsEqual = ((xl ^ yl) & F64::MIN_VALUE) == 0;
    while (remainder != 0 && bitPos >= 0) {
        int shift = std::countl_zero(remainder);
        if (shift > bitPos) shift = bitPos;
        remainder <<= shift;
        bitPos -= shift;
        const std::uint64_t d = remainder / divider;
        remainder = remainder % divider;
        quotient += d << bitPos;
        if ((d & ~(~std::uint64_t{0} >> bitPos)) != 0)
            return signsEqual ? F64::MAX_VALUE - 1 : F64::MIN_VALUE + 2;
        remainder <<= 1;
        --bitPos;
    }
    quotient = (quotient + 1) >> 1;  // round the extra bit; the carry out is lost
    return static_cast<std::int64_t>(signsEqual ? quotient : 0 - quotient);
}

/// The same quotient with one 128 by 64-bit division: the long division above computes
/// floor(|x| * 2^33 / |y|) and saturates exactly when that needs more than 64 bits.
inline std::int64_t DivideWide(std::int64_t xl, std::int64_t yl) {
    if (yl == 0) return F64::MAX_VALUE;
    const std::uint64_t ax = xl >= 0 ? static_cast<std::uint64_t>(xl) : 0 - static_cast<std::uint64_t>(xl);
    const std::uint64_t ay = yl >= 0 ? static_cast<std::uint64_t>(yl) : 0 - static_cast<std::uint64_t>(yl);
    const bool signsEqual = ((xl ^ yl) & F64::MIN_VALUE) == 0;
    const std::uint64_t hi = ax >> 31, lo = ax << 33;
    if (hi >= ay) return signsEqual ? F64::MAX_VALUE - 1 : F64::MIN_VALUE + 2;
    std::uint64_t quotient;
#if defined(__x86_64__)
    std::uint64_t remainder;
    // hi < ay, so the quotient fits and the instruction cannot trap.
    __asm__("divq %[d]" : "=a"(quotient), "=d"(remainder) : [d] "r"(ay), "a"(lo), "d"(hi) : "cc");
#else
    quotient = static_cast<std::uint64_t>(((static_cast<unsigned __int128>(hi) << 64) | lo) / ay);
#endif
    quotient = (quotient + 1) >> 1;
    return static_cast<std::int64_t>(signsEqual ? quotient : 0 - quotient);
}

}  // namespace f64_detail

constexpr F64 F64::Divide(F64 x, F64 y) {
    if (std::is_constant_evaluated())
        return FromRaw(f64_detail::DivideLongHand(x._serializedValue, y._serializedValue));
    return FromRaw(f64_detail::DivideWide(x._serializedValue, y._serializedValue));
}

constexpr F64 operator/(F64 x, F64 y) {
    return F64::Divide(x, y);
}
inline F64& F64::operator/=(F64 y) {
    return *this = *this / y;
}

inline constexpr F64 F64::MaxValue = F64::FromRaw(F64::MAX_VALUE - 1);
inline constexpr F64 F64::MinValue = F64::FromRaw(F64::MIN_VALUE + 2);
inline constexpr F64 F64::One = F64::FromRaw(F64::ONE);
inline constexpr F64 F64::Ten = F64::FromRaw(F64::TEN);
inline constexpr F64 F64::Half = F64::FromRaw(F64::HALF);
inline constexpr F64 F64::Zero = F64::FromRaw(0);
inline constexpr F64 F64::PositiveInfinity = F64::FromRaw(F64::MAX_VALUE);
inline constexpr F64 F64::NegativeInfinity = F64::FromRaw(F64::MIN_VALUE + 1);
inline constexpr F64 F64::NaN = F64::FromRaw(F64::MIN_VALUE);
inline constexpr F64 F64::EN1 = F64::One / 10;
inline constexpr F64 F64::EN2 = F64::One / 100;
inline constexpr F64 F64::EN3 = F64::One / 1000;
inline constexpr F64 F64::EN4 = F64::One / 10000;
inline constexpr F64 F64::EN5 = F64::One / 100000;
inline constexpr F64 F64::EN6 = F64::One / 1000000;
inline constexpr F64 F64::EN7 = F64::One / 10000000;
inline constexpr F64 F64::EN8 = F64::One / 100000000;
inline constexpr F64 F64::Epsilon = F64::EN3;
inline constexpr F64 F64::Pi = F64::FromRaw(F64::PI);
inline constexpr F64 F64::PiOver2 = F64::FromRaw(F64::PI_OVER_2);
inline constexpr F64 F64::PiTimes2 = F64::FromRaw(F64::PI_TIMES_2);
// 1/pi and 2/pi, stored by the raw values of their 28-digit decimal forms.
inline constexpr F64 F64::PiInv = F64::FromRaw(0x517CC1B7);
inline constexpr F64 F64::PiOver2Inv = F64::FromRaw(0xA2F9836E);
inline constexpr F64 F64::Deg2Rad = F64::Pi / 180;
inline constexpr F64 F64::Rad2Deg = F64(180) / F64::Pi;
inline constexpr F64 F64::LutInterval = F64(F64::LUT_SIZE - 1) / F64::PiOver2;
