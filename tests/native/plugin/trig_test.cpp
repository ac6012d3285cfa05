/*
 * Checks the plug-in's float trigonometry in two ways: by exact result bits and by accuracy
 * against the double-precision standard functions. The bit tests turn results into integers and
 * compare them with stored values, so a change of one last bit fails them. The accuracy test
 * samples ranges with fixed seeds and measures the error in units of the last float place. The
 * remaining tests cover signed zeros, NaN, domain edges and the round trip from an angle through
 * sine and cosine back to the angle.
 */
#include "native/plugin/native_trig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

namespace {

// Copies the representation instead of converting the value, so 1.0f gives 0x3F800000. Comparing
// these integers tells -0.0f from 0.0f, which == on floats does not.
std::uint32_t Bits(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

using Unary = float (*)(float);

// A name that matches no line here selects CppAtan, so a further function needs its own line
// before rows for it go into kPinned.
Unary ByName(const std::string& name) {
    if (name == "CppSin") return CppSin;
    if (name == "CppCos") return CppCos;
    if (name == "CppTan") return CppTan;
    if (name == "CppAsin") return CppAsin;
    if (name == "CppAcos") return CppAcos;
    return CppAtan;
}

// Result bits pinned on one build: every compiler and optimisation level must reproduce them.
struct Pinned {
    const char* function;
    float argument;
    std::uint32_t bits;
};

// Hexadecimal literals give the arguments exactly, with no decimal rounding: 0x1.9p+6 is 1.5625 *
// 64 = 100. The bits column reads the same way as Bits, so 0xBF800000 for the cosine of the float
// nearest pi is -1.0f.
const Pinned kPinned[] = {
    {"CppSin", 0x1p-1, 0x3EF57744u},          {"CppSin", -0x1.4p+0, 0xBF72F0A8u},
    {"CppSin", 0x1.921fb6p+1, 0xB3BBBD2Eu},   {"CppSin", 0x1.921fb6p-1, 0x3F3504F3u},
    {"CppSin", 0x1.9p+6, 0xBF01A12Eu},        {"CppSin", -0x1.81cd6cp+13, 0x3F344B08u},
    {"CppSin", 0x1.2a05f2p+33, 0xBEF99A64u},  {"CppSin", 0x1.c363ccp+127, 0x3F5FF9C4u},
    {"CppSin", 0x1.79ca1p-67, 0x1E3CE508u},   {"CppCos", 0x1p-1, 0x3F60A940u},
    {"CppCos", -0x1.4p+0, 0x3EA171EFu},       {"CppCos", 0x1.921fb6p+1, 0xBF800000u},
    {"CppCos", 0x1.921fb6p-1, 0x3F3504F3u},   {"CppCos", 0x1.9p+6, 0x3F5CC0EEu},
    {"CppCos", -0x1.81cd6cp+13, 0x3F35BE20u}, {"CppCos", 0x1.2a05f2p+33, 0x3F5F84C5u},
    {"CppCos", 0x1.c363ccp+127, 0xBEF7F57Cu}, {"CppCos", 0x1.79ca1p-67, 0x3F800000u},
    {"CppTan", 0x1p-1, 0x3F0BDA7Bu},          {"CppTan", -0x1.4p+0, 0xC0409CCAu},
    {"CppTan", 0x1.921fb6p+1, 0x33BBBD2Eu},   {"CppTan", 0x1.921fb6p-1, 0x3F800000u},
    {"CppTan", 0x1.9p+6, 0xBF1653A7u},        {"CppTan", -0x1.81cd6cp+13, 0x3F7DF549u},
    {"CppTan", 0x1.2a05f2p+33, 0xBF0EF000u},  {"CppTan", 0x1.c363ccp+127, 0xBFE73D2Du},
    {"CppTan", 0x1.79ca1p-67, 0x1E3CE508u},   {"CppAsin", 0x1p-1, 0x3F060A92u},
    {"CppAsin", -0x1.ff7ceep-1, 0xBFC35650u}, {"CppAsin", 0x1.a36e2ep-14, 0x38D1B717u},
    {"CppAsin", 0x1.6a09e6p-1, 0x3F490FDAu},  {"CppAcos", 0x1p-1, 0x3F860A92u},
    {"CppAcos", -0x1.ff7ceep-1, 0x40463315u}, {"CppAcos", 0x1.a36e2ep-14, 0x3FC90C94u},
    {"CppAcos", 0x1.6a09e6p-1, 0x3F490FDBu},  {"CppAtan", 0x1p-1, 0x3EED6338u},
    {"CppAtan", -0x1.ff7ceep-1, 0xBF48EF12u}, {"CppAtan", 0x1.a36e2ep-14, 0x38D1B717u},
    {"CppAtan", 0x1.6a09e6p-1, 0x3F1D9014u},  {"CppAtan", 0x1.e848p+19, 0x3FC90FD2u},
};

TEST(NativeTrig, ReproducesPinnedResultBits) {
    for (const Pinned& p : kPinned) {
        EXPECT_EQ(Bits(ByName(p.function)(p.argument)), p.bits) << p.function << "(" << p.argument << ")";
    }
}

// Every exponent a float can have, with mantissas from a fixed generator: the argument reduction
// reads a different window of 2/pi for each exponent, so this pins all of them at once.
TEST(NativeTrig, ReproducesPinnedBitsOverEveryExponent) {
    // The standard fixes the output sequence of mt19937 for a given seed, so masking its raw
    // output yields the same arguments on any platform. A standard distribution would not promise
    // that.
    std::mt19937 rng(7);
    std::uint64_t hash = 0xcbf29ce484222325ull;
    // Folds in the four bytes with the lowest first, xor before multiply as in FNV-1a. Shifting
    // makes the result independent of the machine's byte order. The hash depends on the order of
    // the calls, so reordering the loops or the three functions changes the expected value.
    const auto mix = [&hash](std::uint32_t bits) {
        for (int i = 0; i < 4; ++i) {
            hash ^= (bits >> (8 * i)) & 0xFFu;
            hash *= 0x100000001b3ull;
        }
    };
    // Exponent 255 is left out because it encodes infinity and NaN; exponent 0 brings in the
    // subnormals. That makes 255 * 64 arguments and 48,960 hashed results.
    for (std::uint32_t exponent = 0; exponent < 255; ++exponent) {
        for (int i = 0; i < 64; ++i) {
            const std::uint32_t bits =
                (exponent << 23) | (rng() & 0x7FFFFFu) | (i % 2 == 0 ? 0u : 0x80000000u);
            float x;
            std::memcpy(&x, &bits, sizeof x);
            mix(Bits(CppSin(x)));
            mix(Bits(CppCos(x)));
            mix(Bits(CppTan(x)));
        }
    }
    // A mismatch shows only that some result changed; the tables of pinned values are the place to
    // find which function did.
    EXPECT_EQ(hash, 0x7B20190B83224F9Eull);
}

struct PinnedPair {
    float a, b;
    std::uint32_t bits;
};

// The first pair is atan(1/2) and has the same bits as CppAtan(0.5f) in kPinned. In the last pair
// the quotient is near 2^-199, far below the smallest float 2^-149, so the result is +0.
TEST(NativeTrig, Atan2ReproducesPinnedResultBits) {
    const PinnedPair pairs[] = {
        {0x1p+0, 0x1p+1, 0x3EED6338u},
        {-0x1.8p+1, -0x1p-1, 0xBFDE3372u},
        {0x1p-2, -0x1.cp+2, 0x4046C6F6u},
        {0x1.4484cp-100, 0x1.93e594p+99, 0x00000000u},
    };
    for (const PinnedPair& p : pairs) EXPECT_EQ(Bits(CppAtan2(p.a, p.b)), p.bits) << p.a << ", " << p.b;
}

// Error in float ulps of got against the double-precision result ref.
double UlpError(float got, double ref) {
    int exp;
    std::frexp(std::fabs(ref), &exp);
    // frexp writes ref as m * 2^exp with m in [0.5, 1), and a float has 24 significant bits, so
    // the last place is worth 2^(exp - 24). For ref = 1.0, exp is 1 and the unit is 2^-23. The
    // floor of 2^-149 is the spacing of subnormals.
    const double ulp = std::max(std::ldexp(1.0, exp - 24), std::ldexp(1.0, -149));
    return std::fabs(static_cast<double>(got) - ref) / ulp;
}

struct Sampled {
    const char* name;
    Unary f;
    double (*ref)(double);
    float lo, hi;
};

// A uniform_real_distribution may draw different numbers in different standard libraries even with
// the same seed, so this test asserts a bound and no exact results.
TEST(NativeTrig, StaysWithinOneUlpOnSampledArguments) {
    const Sampled cases[] = {
        {"sin", CppSin, [](double x) { return std::sin(x); }, -7.0f, 7.0f},
        {"sin wide", CppSin, [](double x) { return std::sin(x); }, -1e30f, 1e30f},
        {"cos", CppCos, [](double x) { return std::cos(x); }, -7.0f, 7.0f},
        {"cos wide", CppCos, [](double x) { return std::cos(x); }, -1e6f, 1e6f},
        {"tan", CppTan, [](double x) { return std::tan(x); }, -3.2f, 3.2f},
        {"asin", CppAsin, [](double x) { return std::asin(x); }, -1.0f, 1.0f},
        {"acos", CppAcos, [](double x) { return std::acos(x); }, -1.0f, 1.0f},
        {"atan", CppAtan, [](double x) { return std::atan(x); }, -100.0f, 100.0f},
    };
    std::mt19937 rng(20261226);
    for (const Sampled& c : cases) {
        std::uniform_real_distribution<float> dist(c.lo, c.hi);
        double worst = 0.0;
        float worstArg = 0.0f;
        for (int i = 0; i < 200000; ++i) {
            const float x = dist(rng);
            // The same float goes to both functions; widening it to double for ref is exact, so
            // the measured error comes from the results and not from the argument.
            const double e = UlpError(c.f(x), c.ref(x));
            if (e > worst) {
                worst = e;
                worstArg = x;
            }
        }
        EXPECT_LE(worst, 1.0) << c.name << " at " << worstArg;
    }
    std::uniform_real_distribution<float> dist(-10.0f, 10.0f);
    double worst = 0.0;
    for (int i = 0; i < 200000; ++i) {
        const float a = dist(rng), b = dist(rng);
        // The cast selects the double overload of atan2. Both arguments range over both signs, so
        // the samples fall in all four quadrants.
        worst = std::max(worst, UlpError(CppAtan2(a, b), std::atan2(static_cast<double>(a), b)));
    }
    EXPECT_LE(worst, 1.0) << "atan2";
}

TEST(NativeTrig, SpecialValues) {
    const float halfPi = 1.57079637f, pi = 3.14159274f;
    // The two zero cases compare bits because 0.0f == -0.0f would hold even if the sign were lost.
    EXPECT_EQ(Bits(CppSin(0.0f)), Bits(0.0f));
    EXPECT_EQ(Bits(CppSin(-0.0f)), Bits(-0.0f));
    EXPECT_EQ(CppCos(0.0f), 1.0f);
    EXPECT_EQ(CppAtan2(1.0f, 0.0f), halfPi);  // ordinate first
    EXPECT_EQ(CppAtan2(0.0f, 1.0f), 0.0f);
    EXPECT_EQ(CppAtan2(0.0f, -1.0f), pi);
    // On the negative x axis the sign of a zero ordinate picks the side of the cut: +0 gives pi
    // and -0 gives -pi.
    EXPECT_EQ(CppAtan2(-0.0f, -1.0f), -pi);
    EXPECT_EQ(CppAtan2(-1.0f, 0.0f), -halfPi);
    EXPECT_EQ(CppAsin(1.0f), halfPi);
    EXPECT_EQ(CppAcos(-1.0f), pi);
    EXPECT_EQ(CppAcos(1.0f), 0.0f);
    EXPECT_EQ(CppAtan(INFINITY), halfPi);
    for (float bad : {INFINITY, -INFINITY, NAN}) {
        EXPECT_TRUE(std::isnan(CppSin(bad)));
        EXPECT_TRUE(std::isnan(CppCos(bad)));
        EXPECT_TRUE(std::isnan(CppTan(bad)));
    }
    // 1.0000001f is the first float above 1, so the domain check is tried at its closest possible
    // miss.
    for (float outside : {1.0000001f, -2.0f, NAN}) {
        EXPECT_TRUE(std::isnan(CppAsin(outside)));
        EXPECT_TRUE(std::isnan(CppAcos(outside)));
    }
    EXPECT_TRUE(std::isnan(CppAtan2(NAN, 1.0f)));
}

TEST(NativeTrig, Atan2OfSinAndCosGivesTheAngleBack) {
    for (int i = -999; i <= 999; ++i) {
        // Stopping at 999 keeps t within about 3.1384 of zero, inside (-pi, pi), so the angle
        // cannot come back shifted by a full turn.
        const float t = 3.14159f * static_cast<float>(i) / 1000.0f;
        EXPECT_NEAR(CppAtan2(CppSin(t), CppCos(t)), t, 4e-7f) << t;
    }
}

}  // namespace
