/*
 * Checks a component that writes a seeded table of float trigonometry results, each number as
 * decimal text and as the hex of its bits. The helpers run it directly and take its text apart, so
 * the tests can recompute a result from the printed bits of its input. The last two tests run it
 * through scenes and the player loop instead, where it logs its text to listeners. Those tests
 * change global engine state, namely the log sink, a listener and a scene, and undo it before they
 * end.
 */
#include "math/float_math_test.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/node.h"
#include "engine/player_loop.h"
#include "engine/scene.h"
#include "math/game_math.h"
#include "math/hex_printer.h"

namespace {

// Splitting with getline adds no empty entry after a final newline, so the line counts below are
// exactly header plus rows.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The component runs here without a node or scene. The text is returned by value, so it outlives
// the local component.
std::string TextOf(int seed, int count) {
    FloatMathTest t;
    t.randSeed = seed;
    t.randCount = count;
    t.RunTest();
    return t.text();
}

// Rebuilds a float from eight hex digits whose byte pairs run from lowest to highest. The loop
// therefore starts at the last pair: "0000803F" gives 3F, then 3F80, and finally 0x3F800000, which
// is 1.0f. memcpy keeps the exact bits.
float FromHex(const std::string& hex) {
    std::uint32_t bits = 0;
    for (int i = 3; i >= 0; --i)
        bits = (bits << 8) | std::stoul(hex.substr(static_cast<std::size_t>(i) * 2, 2), nullptr, 16);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

TEST(FloatMathTestRandom, IsSplitMix64) {
    FloatMathTestRandom r(0);
    // These are the first two outputs of SplitMix64 for seed 0; a change to the generator would
    // alter each table made from a known seed.
    EXPECT_EQ(r.Next(), 0xE220A8397B1DCDAFu);
    EXPECT_EQ(r.Next(), 0x6E789E6AA1B965F4u);
    FloatMathTestRandom draws(3);
    for (int i = 0; i < 10000; ++i) {
        const double d = draws.NextDouble();
        ASSERT_GE(d, 0.0);
        ASSERT_LT(d, 1.0);
        // The upper bound is excluded, so the result can index an array of 7 directly.
        const int index = draws.NextIndex(7);
        ASSERT_GE(index, 0);
        ASSERT_LT(index, 7);
    }
}

TEST(FloatMathTest, WritesAHeaderAndSevenBlocks) {
    const std::vector<std::string> lines = Lines(TextOf(5, 20));
    // This has to be an ASSERT, because the loops below index the lines by position.
    ASSERT_EQ(lines.size(), 1u + 7u * 20u);
    EXPECT_EQ(lines[0], "Random Test: Seed 5");
    const char* names[] = {"Sin", "Cos", "Tan", "Asin", "Acos", "Atan"};
    const std::regex unary(R"(\t (\w+) (-?\d+\.\d{7})\(([0-9A-F]{8})\) = (-?\d+\.\d{7})\(([0-9A-F]{8})\))");
    // The order of the names is the order of the blocks in the text. The seventh block, the one
    // with two arguments, is labelled Atan as well and is told apart by its second input.
    for (int block = 0; block < 6; ++block) {
        for (int k = 0; k < 20; ++k) {
            std::smatch m;
            const std::string& line =
                lines[1 + static_cast<std::size_t>(block) * 20 + static_cast<std::size_t>(k)];
            ASSERT_TRUE(std::regex_match(line, m, unary)) << line;
            EXPECT_EQ(m[1].str(), names[block]);
        }
    }
    const std::regex binary(
        R"(\t Atan (-?\d+\.\d{7})\(([0-9A-F]{8})\) (-?\d+\.\d{7})\(([0-9A-F]{8})\) = (-?\d+\.\d{7})\(([0-9A-F]{8})\))");
    // The first row of the seventh block is 1 + 6 * 20 = 121.
    for (std::size_t i = 121; i < lines.size(); ++i)
        EXPECT_TRUE(std::regex_match(lines[i], binary)) << lines[i];
}

TEST(FloatMathTest, LinesCarryTheFunctionsOwnBits) {
    const std::vector<std::string> lines = Lines(TextOf(11, 50));
    const std::regex unary(R"(\t (\w+) (-?\d+\.\d{7})\(([0-9A-F]{8})\) = (-?\d+\.\d{7})\(([0-9A-F]{8})\))");
    for (std::size_t i = 1; i <= 50; ++i) {  // the Sin block
        std::smatch m;
        ASSERT_TRUE(std::regex_match(lines[i], m, unary));
        const float input = FromHex(m[3].str());
        // Inputs of the Sin block cover one full turn from -pi up to, but not including, pi.
        EXPECT_GE(input, -3.1415927f);
        EXPECT_LT(input, 3.1415927f);
        // Recomputing from the printed bits and comparing hex makes this an exact check, which the
        // seven printed decimals could not give.
        EXPECT_EQ(m[5].str(), HexPrinter::ToHex(GameMath::Sin(input)));
        // Floats are written from their 7 significant digits.
        EXPECT_NEAR(std::stod(m[2].str()), input, 1e-6);
    }
    // With 50 rows per block, the fourth block starts at 1 + 3 * 50 = 151. Its inputs stay within
    // 0 to 1, where the arcsine is defined.
    for (std::size_t i = 151; i <= 200; ++i) {  // the Asin block draws from the units
        std::smatch m;
        ASSERT_TRUE(std::regex_match(lines[i], m, unary));
        const float input = FromHex(m[3].str());
        EXPECT_GE(input, 0.0f);
        EXPECT_LE(input, 1.0f);
        EXPECT_EQ(m[5].str(), HexPrinter::ToHex(GameMath::Asin(input)));
    }
}

TEST(FloatMathTest, SameSeedSameText) {
    EXPECT_EQ(TextOf(42, 100), TextOf(42, 100));
    EXPECT_NE(TextOf(42, 100), TextOf(43, 100));
}

// A count of zero or below produces no rows, but the header and its newline are still written.
TEST(FloatMathTest, NoCountLogsOnlyTheHeader) {
    EXPECT_EQ(TextOf(1, 0), "Random Test: Seed 1\n");
    EXPECT_EQ(TextOf(-7, -3), "Random Test: Seed -7\n");
}

TEST(FloatMathTest, LogsTheWholeTextOnceWhenItStarts) {
    engine::Debug::SetStderrSink(false);
    std::vector<std::string> messages;
    // The lambda refers to the local vector, so the listener must be removed before the test
    // returns.
    const std::uint64_t listener =
        engine::Debug::AddListener([&](engine::LogType type, std::string_view text, std::string_view) {
            if (type == engine::LogType::Log) messages.emplace_back(text);
        });
    engine::Scene& scene = engine::SceneManager::CreateScene("FloatMathTestScene");
    FloatMathTest* t = engine::Node::CreateIn(scene, "tester")->AddComponent<FloatMathTest>();
    // Seed and count have to be set before the first frame, because that is when the component
    // runs.
    t->randSeed = 9;
    t->randCount = 3;
    engine::PlayerLoop::RunFrame(0.02f);
    // The second frame would reveal a component that logs on each update instead of once.
    engine::PlayerLoop::RunFrame(0.02f);
    // Removal comes before the assertions, since a failing ASSERT leaves the test at once.
    engine::Debug::RemoveListener(listener);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], t->text());
    EXPECT_EQ(messages[0], TextOf(9, 3));
    engine::SceneManager::UnloadScene(scene);
    engine::Debug::SetStderrSink(true);
}

TEST(FloatMathTest, AListenerMayDestroyTheComponentWhileItLogs) {
    engine::Debug::SetStderrSink(false);
    engine::Scene& scene = engine::SceneManager::CreateScene("FloatMathTestDestroyScene");
    engine::Node* node = engine::Node::CreateIn(scene, "tester");
    FloatMathTest* t = node->AddComponent<FloatMathTest>();
    t->randCount = 50;
    // The reference turns empty once the node is destroyed, which keeps a further message from
    // destroying it twice and lets the test confirm the destruction.
    engine::Ref<engine::Node> ref = node;
    std::string heard;
    const std::uint64_t listener =
        engine::Debug::AddListener([&](engine::LogType, std::string_view text, std::string_view) {
            if (engine::Node* n = ref.get()) engine::Object::DestroyImmediate(n);
            // The view must not point into the component's own storage at this point, because that
            // storage may be gone; whatever logs the text has to keep it alive for the length of
            // the call.
            heard = std::string(text);  // read after the destruction: must still be the whole text
        });
    engine::PlayerLoop::RunFrame(0.02f);
    engine::Debug::RemoveListener(listener);
    EXPECT_FALSE(ref);
    // The seed was left at its default, so this also fixes that default at 0.
    EXPECT_EQ(heard, TextOf(0, 50));
    engine::SceneManager::UnloadScene(scene);
    engine::Debug::SetStderrSink(true);
}

}  // namespace
