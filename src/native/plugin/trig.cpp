// The seven float functions. Everything below is plain IEEE double arithmetic (the build forbids
// contraction and fast-math), so -O0, -O2, g++ and clang++ all produce the same bits.
#include "native/plugin/native_trig.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr double kPi = 0x1.921fb54442d18p+1;
constexpr double kHalfPi = 0x1.921fb54442d18p+0;
constexpr double kQuarterPi = 0x1.921fb54442d18p-1;
constexpr double kSixthPi = 0x1.0c152382d7365p-1;
constexpr double kSqrt3 = 0x1.bb67ae8584caap+0;
constexpr double kTanTwelfthPi = 0x1.126145e9ecd58p-2;

// 2/pi to 320 bits, most significant first: bit 1 is the top bit of the first word.
constexpr std::uint32_t kTwoOverPi[] = {0xA2F9836E, 0x4E441529, 0xFC2757D1, 0xF534DDC0, 0xDB629599,
                                        0x3C439041, 0xFE5163AB, 0xDEBBC561, 0xB7246E3A, 0x424DD2E0};

float QuietNaN() {
    const std::uint32_t bits = 0x7FC00000u;
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

std::uint32_t Bits(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

bool IsNaN(float f) {
    return (Bits(f) & 0x7FFFFFFFu) > 0x7F800000u;
}
bool IsInf(float f) {
    return (Bits(f) & 0x7FFFFFFFu) == 0x7F800000u;
}
double Abs(double d) {
    return d < 0.0 ? -d : d;
}

// Bits k .. k+95 of 2/pi as the low 96 bits of the result (bit 1 is the top bit of the first word;
// bits before it read as zero).
unsigned __int128 TwoOverPiWindow(int k) {
    const int first = k - 1;  // 0-based index of bit k
    const int word = first >= 0 ? first / 32 : -((31 - first) / 32);
    const int offset = first - word * 32;  // 0 .. 31
    unsigned __int128 words = 0;
    for (int j = 0; j < 4; ++j) {
        const int w = word + j;
        words = (words << 32) | (w >= 0 ? kTwoOverPi[w] : 0u);
    }
    // words holds 128 bits from bit index word*32: drop the leading offset bits, keep the top 96.
    return (words << offset) >> 32;
}

// Square root by the IEEE-exact hardware operation: the compilers lower __builtin_sqrt to sqrtsd.
double Sqrt(double d) {
    return __builtin_sqrt(d);
}

// Reduces |x| (a finite float above pi/4) to r in [-pi/4, pi/4] with x = q * pi/2 + r.
// Exact integer product of the float's 24-bit mantissa with a 96-bit window of 2/pi.
double ReduceQuadrant(float ax, int* quadrant) {
    const std::uint32_t u = Bits(ax);
    const int biased = static_cast<int>(u >> 23);
    const std::uint64_t m = (u & 0x7FFFFFu) | 0x800000u;  // ax > pi/4 is always normal
    const int e = biased - 127 - 23;                      // ax = m * 2^e
    const int s = e - 1;                                  // earlier bits only add multiples of 4
    const unsigned __int128 window = TwoOverPiWindow(s);
    const unsigned __int128 product = window * m;  // ax * 2/pi = product / 2^94
    std::uint64_t q = static_cast<std::uint64_t>(product >> 94) & 3u;
    const unsigned __int128 fracMask = (static_cast<unsigned __int128>(1) << 94) - 1;
    __int128 frac = static_cast<__int128>(product & fracMask);
    if (frac >= (static_cast<__int128>(1) << 93)) {
        frac -= static_cast<__int128>(1) << 94;
        q = (q + 1) & 3u;
    }
    *quadrant = static_cast<int>(q);
    const double hi = static_cast<double>(static_cast<std::int64_t>(frac >> 30)) * 0x1p-64;
    const double lo = static_cast<double>(static_cast<std::int64_t>(frac & 0x3FFFFFFF)) * 0x1p-94;
    return (hi + lo) * kHalfPi;
}

// Taylor polynomials on [-pi/4, pi/4]; the truncation error is below 1e-16.
double SinKernel(double r) {
    const double z = r * r;
    double p = 0x1.952c77030ad4ap-49;  // 1/17!
    p = p * z - 0x1.ae7f3e733b81fp-41;
    p = p * z + 0x1.6124613a86d09p-33;
    p = p * z - 0x1.ae64567f544e4p-26;
    p = p * z + 0x1.71de3a556c734p-19;
    p = p * z - 0x1.a01a01a01a01ap-13;
    p = p * z + 0x1.1111111111111p-7;
    p = p * z - 0x1.5555555555555p-3;
    return r + r * z * p;
}

double CosKernel(double r) {
    const double z = r * r;
    double p = -0x1.6827863b97d97p-53;  // -1/18!
    p = p * z + 0x1.ae7f3e733b81fp-45;
    p = p * z - 0x1.93974a8c07c9dp-37;
    p = p * z + 0x1.1eed8eff8d898p-29;
    p = p * z - 0x1.27e4fb7789f5cp-22;
    p = p * z + 0x1.a01a01a01a01ap-16;
    p = p * z - 0x1.6c16c16c16c17p-10;
    p = p * z + 0x1.5555555555555p-5;
    p = p * z - 0x1.0000000000000p-1;
    return 1.0 + z * p;
}

// atan on [-tan(pi/12), tan(pi/12)].
double AtanKernel(double t) {
    static constexpr double kInvOdd[] = {
        0x1.f07c1f07c1f08p-6, 0x1.0842108421084p-5, 0x1.1a7b9611a7b96p-5, 0x1.2f684bda12f68p-5,
        0x1.47ae147ae147bp-5, 0x1.642c8590b2164p-5, 0x1.8618618618618p-5, 0x1.af286bca1af28p-5,
        0x1.e1e1e1e1e1e1ep-5, 0x1.1111111111111p-4, 0x1.3b13b13b13b14p-4, 0x1.745d1745d1746p-4,
        0x1.c71c71c71c71cp-4, 0x1.2492492492492p-3, 0x1.999999999999ap-3, 0x1.5555555555555p-2};
    const double z = t * t;
    // Coefficients alternate in sign: 1/33 (+), 1/31 (-), ..., 1/3 (-).
    double p = kInvOdd[0];
    for (int i = 1; i < 16; ++i) p = (i % 2 == 1) ? p * z - kInvOdd[i] : p * z + kInvOdd[i];
    return t + t * z * p;
}

// atan of t >= 0 in double.
double AtanPositive(double t) {
    bool inverted = false;
    if (t > 1.0) {
        t = 1.0 / t;
        inverted = true;
    }
    double a;
    if (t > kTanTwelfthPi) {
        a = kSixthPi + AtanKernel((t * kSqrt3 - 1.0) / (kSqrt3 + t));
    } else {
        a = AtanKernel(t);
    }
    return inverted ? kHalfPi - a : a;
}

// atan2 for finite, non-zero or zero doubles; y >= 0 gives [0, pi].
double Atan2Finite(double y, double x) {
    const double ay = Abs(y), ax = Abs(x);
    double a;
    if (ay <= ax) {
        a = AtanPositive(ay / ax);
    } else {
        a = kHalfPi - AtanPositive(ax / ay);
    }
    if (x < 0.0) a = kPi - a;
    return y < 0.0 ? -a : a;
}

enum class Fn { Sin, Cos, Tan };

float Circular(float x, Fn fn) {
    if (IsNaN(x) || IsInf(x)) return QuietNaN();
    const bool negative = (Bits(x) >> 31) != 0;
    const float ax = negative ? -x : x;
    int q = 0;
    double r = static_cast<double>(ax);
    if (r > kQuarterPi) r = ReduceQuadrant(ax, &q);
    double result;
    switch (fn) {
        case Fn::Sin: {
            static constexpr int kSign[] = {1, 1, -1, -1};
            const double v = (q & 1) ? CosKernel(r) : SinKernel(r);
            result = kSign[q] * v;
            if (negative) result = -result;
            break;
        }
        case Fn::Cos: {
            static constexpr int kSign[] = {1, -1, -1, 1};
            const double v = (q & 1) ? SinKernel(r) : CosKernel(r);
            result = kSign[q] * v;
            break;
        }
        default: {
            const double s = SinKernel(r), c = CosKernel(r);
            result = (q & 1) ? -c / s : s / c;
            if (negative) result = -result;
            break;
        }
    }
    if (result == 0.0) return negative && fn != Fn::Cos ? -0.0f : 0.0f;
    return static_cast<float>(result);
}

}  // namespace

extern "C" {

float CppSin(float value) {
    if (value == 0.0f) return value;  // keeps the sign of zero
    return Circular(value, Fn::Sin);
}

float CppCos(float value) {
    return Circular(value, Fn::Cos);
}

float CppTan(float value) {
    if (value == 0.0f) return value;
    return Circular(value, Fn::Tan);
}

float CppAsin(float value) {
    if (IsNaN(value) || value > 1.0f || value < -1.0f) return QuietNaN();
    if (value == 0.0f) return value;
    const double x = value;
    return static_cast<float>(Atan2Finite(x, Sqrt((1.0 - x) * (1.0 + x))));
}

float CppAcos(float value) {
    if (IsNaN(value) || value > 1.0f || value < -1.0f) return QuietNaN();
    const double x = value;
    return static_cast<float>(Atan2Finite(Sqrt((1.0 - x) * (1.0 + x)), x));
}

float CppAtan(float value) {
    if (IsNaN(value)) return QuietNaN();
    if (value == 0.0f) return value;
    if (IsInf(value)) return static_cast<float>(value > 0.0f ? kHalfPi : -kHalfPi);
    const double x = value;
    const double a = AtanPositive(Abs(x));
    return static_cast<float>(x < 0.0 ? -a : a);
}

float CppAtan2(float a, float b) {
    if (IsNaN(a) || IsNaN(b)) return QuietNaN();
    const bool yNegative = (Bits(a) >> 31) != 0;
    const bool xNegative = (Bits(b) >> 31) != 0;
    double r;
    if (IsInf(a) || IsInf(b)) {
        if (IsInf(a) && IsInf(b)) {
            r = xNegative ? 3.0 * kQuarterPi : kQuarterPi;
        } else if (IsInf(b)) {
            r = xNegative ? kPi : 0.0;
        } else {
            r = kHalfPi;
        }
    } else if (a == 0.0f) {
        r = xNegative ? kPi : 0.0;
    } else if (b == 0.0f) {
        r = kHalfPi;
    } else {
        r = Atan2Finite(Abs(static_cast<double>(a)), static_cast<double>(b));
    }
    const float f = static_cast<float>(r);
    return yNegative ? -f : f;
}

}  // extern "C"
