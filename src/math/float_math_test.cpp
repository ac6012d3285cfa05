/*
 * Writes a text listing of GameMath's trigonometric functions over pseudo-random inputs, each
 * number in decimal and in HexPrinter form. Start has RunTest fill sb and then logs it. A single
 * generator seeded from randSeed supplies both the inputs and the later picks among them, so
 * adding, removing or reordering draws changes every line that follows.
 */
#include "math/float_math_test.h"

#include <vector>

#include "engine/field_visitor.h"
#include "engine/format.h"
#include "engine/log.h"
#include "engine/type_registry.h"
#include "math/game_math.h"
#include "math/hex_printer.h"

std::uint64_t FloatMathTestRandom::Next() {
    // The SplitMix64 step: the state only advances by a constant, and the mixing works on the copy
    // z.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}

double FloatMathTestRandom::NextDouble() {
    // Keeps the top 53 bits, as many as a double holds exactly, so the result lies in [0, 1).
    return static_cast<double>(Next() >> 11) * 0x1p-53;
}

// Needs a positive count. If the upper half of the draw is 0x80000000, a count of 10 gives index
// 5.
int FloatMathTestRandom::NextIndex(int count) {
    // Multiply-shift: no division, no bias worth speaking of, never count itself.
    return static_cast<int>(((Next() >> 32) * static_cast<std::uint64_t>(count)) >> 32);
}

namespace {

// count is both the number of lines and the range of the picks, so inputs must hold at least that
// many values. Picks may repeat.
void AppendUnary(std::string& sb, const char* name, float (*function)(float),
                 const std::vector<float>& inputs, FloatMathTestRandom& random, int count) {
    // The name becomes part of the format string and must not contain braces.
    const std::string format = std::string("\t ") + name + " {0:0.0000000}({1}) = {2:0.0000000}({3})\n";
    for (int k = 0; k < count; ++k) {
        const float value = inputs[static_cast<std::size_t>(random.NextIndex(count))];
        const float result = function(value);
        sb += engine::Format(format, value, HexPrinter::ToHex(value), result, HexPrinter::ToHex(result));
    }
}

}  // namespace

void FloatMathTest::Start() {
    RunTest();
    // A log listener may destroy this component; the message must not point into it meanwhile.
    const std::string message = sb;
    engine::Debug::Log(message);
}

void FloatMathTest::RunTest() {
    // Appends to sb without clearing it, so a second run extends the text.
    sb += engine::Format("Random Test: Seed {0}\n", randSeed);
    const int count = randCount;
    // Also keeps a negative count from becoming a huge size in reserve.
    if (count <= 0) return;
    FloatMathTestRandom random(randSeed);
    std::vector<float> angles, units;
    angles.reserve(static_cast<std::size_t>(count));
    units.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Maps [0, 1] to about -pi to pi: a draw of 0.25 gives -1.5708.
        angles.push_back((static_cast<float>(random.NextDouble()) - 0.5f) * 2.0f * 3.1415927f);
        units.push_back(static_cast<float>(random.NextDouble()));
    }
    AppendUnary(sb, "Sin", &GameMath::Sin, angles, random, count);
    AppendUnary(sb, "Cos", &GameMath::Cos, angles, random, count);
    AppendUnary(sb, "Tan", &GameMath::Tan, angles, random, count);
    AppendUnary(sb, "Asin", &GameMath::Asin, units, random, count);
    AppendUnary(sb, "Acos", &GameMath::Acos, units, random, count);
    AppendUnary(sb, "Atan", &GameMath::Atan, angles, random, count);
    for (int k = 0; k < count; ++k) {
        // Separate statements fix the order of the two draws; as arguments of one call their order
        // would be unspecified.
        const float y = angles[static_cast<std::size_t>(random.NextIndex(count))];
        const float x = angles[static_cast<std::size_t>(random.NextIndex(count))];
        const float result = GameMath::Atan2(y, x);
        sb +=
            engine::Format("\t Atan {0:0.0000000}({1}) {2:0.0000000}({3}) = {4:0.0000000}({5})\n", y,
                           HexPrinter::ToHex(y), x, HexPrinter::ToHex(x), result, HexPrinter::ToHex(result));
    }
}

void FloatMathTest::VisitFields(engine::FieldVisitor& v) {
    v.Field("randSeed", randSeed);
    v.Field("randCount", randCount);
}

FRAY_REGISTER_TYPE(FloatMathTest, "FloatMathTest", "Debug/FloatMathTest");
