// ns per operation of F64 multiply, divide, square root, sine and arc tangent, beside the same
// operations in double and in float (the C library's forms), and the defining long division and
// bitwise root that the fast forms replace. Each benchmark walks a fixed set of 4096 inputs; every
// result is kept, so nothing is folded away or vectorised.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "math/detail/f64_sqrt.h"
#include "math/f64.h"

namespace {

constexpr std::size_t kInputs = 4096;

template <class T>
struct Inputs {
    std::vector<T> a, b;
};

// The same values in every representation: uniform in [lo, hi), seeded.
template <class T>
Inputs<T> Make(double lo, double hi, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> value(lo, hi);
    Inputs<T> in;
    for (std::size_t i = 0; i < kInputs; ++i) {
        in.a.push_back(static_cast<T>(value(rng)));
        in.b.push_back(static_cast<T>(value(rng)));
    }
    return in;
}

template <class T, class Op>
void Run(benchmark::State& state, const Inputs<T>& in, Op op) {
    for (auto _ : state) {
        for (std::size_t i = 0; i < kInputs; ++i) {
            auto r = op(in.a[i], in.b[i]);
            benchmark::DoNotOptimize(r);
        }
    }
    // Seconds per operation, shown with an SI prefix (for example "2.2n").
    state.counters["per_op"] = benchmark::Counter(static_cast<double>(state.iterations()) * kInputs,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Non-zero operands of either sign for products and quotients.
template <class T>
const Inputs<T>& Operands() {
    static const Inputs<T> in = Make<T>(0.5, 1000.0, 1);
    return in;
}
template <class T>
const Inputs<T>& Positive() {
    static const Inputs<T> in = Make<T>(0.0, 1.0e6, 2);
    return in;
}
template <class T>
const Inputs<T>& Angles() {
    static const Inputs<T> in = Make<T>(-10.0, 10.0, 3);
    return in;
}
template <class T>
const Inputs<T>& Points() {
    static const Inputs<T> in = Make<T>(-1000.0, 1000.0, 4);
    return in;
}

void F64_Mul(benchmark::State& s) {
    Run(s, Operands<F64>(), [](F64 a, F64 b) { return a * b; });
}
void Double_Mul(benchmark::State& s) {
    Run(s, Operands<double>(), [](double a, double b) { return a * b; });
}
void Float_Mul(benchmark::State& s) {
    Run(s, Operands<float>(), [](float a, float b) { return a * b; });
}
void F64_Div(benchmark::State& s) {
    Run(s, Operands<F64>(), [](F64 a, F64 b) { return a / b; });
}
// The defining long division, which the 128 by 64-bit division replaces with the same bits.
void F64_DivLongHand(benchmark::State& s) {
    Run(s, Operands<F64>(),
        [](F64 a, F64 b) { return f64_detail::DivideLongHand(a.RawValue(), b.RawValue()); });
}
void Double_Div(benchmark::State& s) {
    Run(s, Operands<double>(), [](double a, double b) { return a / b; });
}
void Float_Div(benchmark::State& s) {
    Run(s, Operands<float>(), [](float a, float b) { return a / b; });
}
void F64_Sqrt(benchmark::State& s) {
    Run(s, Positive<F64>(), [](F64 a, F64) { return F64::Sqrt(a); });
}
// The defining bitwise root, which the corrected double root replaces with the same bits.
void F64_SqrtBitwise(benchmark::State& s) {
    Run(s, Positive<F64>(),
        [](F64 a, F64) { return f64_detail::SqrtBitwise(static_cast<std::uint64_t>(a.RawValue())); });
}
void Double_Sqrt(benchmark::State& s) {
    Run(s, Positive<double>(), [](double a, double) { return std::sqrt(a); });
}
void Float_Sqrt(benchmark::State& s) {
    Run(s, Positive<float>(), [](float a, float) { return std::sqrt(a); });
}
void F64_Sin(benchmark::State& s) {
    Run(s, Angles<F64>(), [](F64 a, F64) { return F64::Sin(a); });
}
void Double_Sin(benchmark::State& s) {
    Run(s, Angles<double>(), [](double a, double) { return std::sin(a); });
}
void Float_Sin(benchmark::State& s) {
    Run(s, Angles<float>(), [](float a, float) { return std::sin(a); });
}
void F64_Atan2(benchmark::State& s) {
    Run(s, Points<F64>(), [](F64 y, F64 x) { return F64::Atan2(y, x); });
}
void Double_Atan2(benchmark::State& s) {
    Run(s, Points<double>(), [](double y, double x) { return std::atan2(y, x); });
}
void Float_Atan2(benchmark::State& s) {
    Run(s, Points<float>(), [](float y, float x) { return std::atan2(y, x); });
}

}  // namespace

BENCHMARK(F64_Mul);
BENCHMARK(Double_Mul);
BENCHMARK(Float_Mul);
BENCHMARK(F64_Div);
BENCHMARK(F64_DivLongHand);
BENCHMARK(Double_Div);
BENCHMARK(Float_Div);
BENCHMARK(F64_Sqrt);
BENCHMARK(F64_SqrtBitwise);
BENCHMARK(Double_Sqrt);
BENCHMARK(Float_Sqrt);
BENCHMARK(F64_Sin);
BENCHMARK(Double_Sin);
BENCHMARK(Float_Sin);
BENCHMARK(F64_Atan2);
BENCHMARK(Double_Atan2);
BENCHMARK(Float_Atan2);

BENCHMARK_MAIN();
