#include "variables/presentation_random.h"

#include <random>

namespace presentationrandom {
namespace {

std::mt19937& Engine() {
    static std::mt19937 engine{std::random_device{}()};
    return engine;
}

}  // namespace

std::int32_t Range(std::int32_t min, std::int32_t max) {
    if (min == max) return min;
    // Work in 64 bits: the span of two ints does not fit in one.
    const std::int64_t lo = min < max ? min : static_cast<std::int64_t>(max) + 1;
    const std::int64_t hi = min < max ? static_cast<std::int64_t>(max) - 1 : min;
    std::uniform_int_distribution<std::int64_t> d(lo, hi);
    return static_cast<std::int32_t>(d(Engine()));
}

float Range(float min, float max) {
    // A draw in [0, 1] with both ends reachable.
    std::uniform_int_distribution<std::uint32_t> d(0, 1u << 24);
    const float u = static_cast<float>(d(Engine())) / static_cast<float>(1u << 24);
    return min + (max - min) * u;
}

}  // namespace presentationrandom
