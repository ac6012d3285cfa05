// Measures the error of the plug-in's float trigonometry against the double-precision result,
// over every finite float of a range (or every stride-th one), on all cores.
// Usage: fray_trig_error [stride] ; prints the largest error in ulps and where it occurs.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "native/plugin/native_trig.h"

namespace {

float FromBits(std::uint32_t u) {
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}
std::uint32_t ToBits(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// Error of got against the exact value ref, in units of the float ulp at ref.
double UlpError(float got, double ref) {
    if (std::isnan(ref)) return std::isnan(got) ? 0.0 : 1e9;
    if (std::isnan(got)) return 1e9;
    const double a = std::fabs(ref);
    int exp;
    std::frexp(a, &exp);  // a in [2^(exp-1), 2^exp)
    double ulp = std::ldexp(1.0, exp - 24);
    ulp = std::max(ulp, std::ldexp(1.0, -149));
    return std::fabs(static_cast<double>(got) - ref) / ulp;
}

struct Worst {
    double ulps = 0;
    float arg = 0;
    float arg2 = 0;
    std::uint64_t count = 0;
};

// Every float bit pattern from 0 to maxAbs, both signs, with the given stride, on all cores:
// errorAt(x) is the error in ulps of the function under test at x.
Worst Sweep(float maxAbs, std::uint32_t stride, const std::function<double(float)>& errorAt) {
    const std::uint32_t hi = ToBits(maxAbs);
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    std::vector<Worst> worst(threads);
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) {
        pool.emplace_back([&, t] {
            Worst& w = worst[t];
            for (std::uint64_t u = static_cast<std::uint64_t>(t) * stride; u <= hi;
                 u += static_cast<std::uint64_t>(threads) * stride) {
                for (std::uint32_t sign : {0u, 0x80000000u}) {
                    const float x = FromBits(static_cast<std::uint32_t>(u) | sign);
                    const double e = errorAt(x);
                    ++w.count;
                    if (e > w.ulps) {
                        w.ulps = e;
                        w.arg = x;
                    }
                }
            }
        });
    }
    for (auto& th : pool) th.join();
    Worst total;
    for (const auto& w : worst) {
        total.count += w.count;
        if (w.ulps > total.ulps) {
            total.ulps = w.ulps;
            total.arg = w.arg;
        }
    }
    return total;
}

Worst SweepUnary(float (*f)(float), double (*ref)(double), float maxAbs, std::uint32_t stride) {
    return Sweep(maxAbs, stride, [&](float x) { return UlpError(f(x), ref(static_cast<double>(x))); });
}

// atan2 over every ordinate float in [-maxAbs, maxAbs] (strided) for a set of abscissas.
Worst SweepAtan2(float maxAbs, std::uint32_t stride) {
    const float xs[] = {1.0f, -1.0f, 0.5f, -3.0f, 3.14159274f, -1e-3f, 7.0e5f, 1e-30f};
    Worst total;
    for (float b : xs) {
        const Worst w = Sweep(maxAbs, stride, [b](float a) {
            return UlpError(CppAtan2(a, b), std::atan2(static_cast<double>(a), static_cast<double>(b)));
        });
        total.count += w.count;
        if (w.ulps > total.ulps) total = Worst{w.ulps, w.arg, b, total.count};
    }
    return total;
}

void Report(const char* name, const char* range, const Worst& w) {
    std::printf("%-6s %-22s %12llu args  max %.4f ulp at %.9g (0x%08X)", name, range,
                static_cast<unsigned long long>(w.count), w.ulps, w.arg, ToBits(w.arg));
    if (w.arg2 != 0.0f) std::printf(" b=%.9g", w.arg2);
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    const std::uint32_t stride =
        argc > 1 ? static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10)) : 1;
    if (stride == 0) return 2;
    const float pi = 3.14159274f;
    Report("sin", "[-2pi, 2pi]",
           SweepUnary(
               CppSin, [](double x) { return std::sin(x); }, 2 * pi, stride));
    Report("cos", "[-2pi, 2pi]",
           SweepUnary(
               CppCos, [](double x) { return std::cos(x); }, 2 * pi, stride));
    Report("tan", "[-2pi, 2pi]",
           SweepUnary(
               CppTan, [](double x) { return std::tan(x); }, 2 * pi, stride));
    Report("asin", "[-1, 1]",
           SweepUnary(
               CppAsin, [](double x) { return std::asin(x); }, 1.0f, stride));
    Report("acos", "[-1, 1]",
           SweepUnary(
               CppAcos, [](double x) { return std::acos(x); }, 1.0f, stride));
    Report("atan", "all finite",
           SweepUnary(
               CppAtan, [](double x) { return std::atan(x); }, 3.4028235e38f, stride));
    Report("atan2", "a in [-1e4, 1e4]", SweepAtan2(1e4f, stride));
    // Large arguments exercise the exact reduction; sampled, the range holds two billion floats.
    const std::uint32_t wide = std::max<std::uint32_t>(stride, 97);
    Report("sin", "all finite /97",
           SweepUnary(
               CppSin, [](double x) { return std::sin(x); }, 3.4028235e38f, wide));
    Report("cos", "all finite /97",
           SweepUnary(
               CppCos, [](double x) { return std::cos(x); }, 3.4028235e38f, wide));
    Report("tan", "all finite /97",
           SweepUnary(
               CppTan, [](double x) { return std::tan(x); }, 3.4028235e38f, wide));
    return 0;
}
