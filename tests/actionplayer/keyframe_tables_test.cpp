#include "actionplayer/keyframe_tables.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using namespace ActionPlayer;

std::string Text(const std::vector<ActionKeyframe>& frame) {
    std::ostringstream out;
    for (const auto& k : frame) {
        const char* type = k.type == ActionKeyframeType::Enter     ? "E"
                           : k.type == ActionKeyframeType::Exit    ? "X"
                           : k.type == ActionKeyframeType::Instant ? "I"
                                                                   : "U";
        out << type << k.index << " ";
    }
    return out.str();
}

std::vector<std::string> PerFrame(const KeyframeCollection& table) {
    std::vector<std::string> frames;
    for (int slot : table.index) frames.push_back(Text(table.collection[static_cast<std::size_t>(slot)]));
    return frames;
}

struct TableCase {
    const char* label;
    std::vector<KeyframeActionInfo> actions;
    int frameCount;
    std::vector<std::string> keyframes;  // per frame
    std::vector<std::string> exits;      // per frame
};

void PrintTo(const TableCase& c, std::ostream* os) {
    *os << c.label;
}

class KeyframeTableCases : public testing::TestWithParam<TableCase> {};

TEST_P(KeyframeTableCases, PerFrameAndExitTables) {
    const auto& c = GetParam();
    EXPECT_EQ(PerFrame(GenerateKeyframeCollection(c.actions, c.frameCount)), c.keyframes);
    EXPECT_EQ(PerFrame(GenerateExitCollection(c.actions, c.frameCount)), c.exits);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, KeyframeTableCases,
    testing::Values(
        // Durational [0, 2) with updates, instant at 1.
        TableCase{"mixed",
                  {{0, 2, false, false, true}, {1, 2, true, false, false}},
                  3,
                  {"E0 U0 ", "U0 I1 ", "X0 "},
                  {"X0 ", "X0 ", ""}},
        // Ends with the state: no exit keyframe, the exit table exits it.
        TableCase{
            "end at frame count", {{1, 3, false, false, false}}, 3, {"", "E0 ", ""}, {"", "X0 ", "X0 "}},
        // Endless: updates to the last frame, never an exit keyframe.
        TableCase{"endless",
                  {{1, 2, false, true, true}},
                  4,
                  {"", "E0 U0 ", "U0 ", "U0 "},
                  {"", "X0 ", "X0 ", "X0 "}},
        // Keep shape: enter and exit, no updates.
        TableCase{"keep", {{0, 2, false, false, false}}, 3, {"E0 ", "", "X0 "}, {"X0 ", "X0 ", ""}},
        // Start beyond the state: nothing at all.
        TableCase{"outside", {{5, 6, false, false, true}}, 3, {"", "", ""}, {"", "", ""}},
        TableCase{"zero frames", {{0, 1, false, false, true}}, 0, {}, {}}),
    [](const auto& info) {
        std::string name = info.param.label;
        for (auto& ch : name) {
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        }
        return name;
    });

TEST(KeyframeTables, FramesWithEqualKeyframesShareOneArray) {
    const std::vector<KeyframeActionInfo> actions{{0, 4, false, false, true}};
    const auto table = GenerateKeyframeCollection(actions, 6);
    // Frame 0 [E U], frames 1-3 [U], frame 4 [X], frame 5 [].
    EXPECT_EQ(table.collection.size(), 4u);
    EXPECT_EQ(table.index, (std::vector<int>{0, 1, 1, 1, 2, 3}));
    const auto exits = GenerateExitCollection(actions, 6);
    EXPECT_EQ(exits.index, (std::vector<int>{0, 0, 0, 0, 1, 1}));

    // A frame equal to an older array than the previous frame's takes that array.
    const std::vector<KeyframeActionInfo> apart{{0, 1, true, false, false}, {2, 3, true, false, false}};
    const auto spaced = GenerateKeyframeCollection(apart, 5);
    // Frame 0 [I0], frame 1 [], frame 2 [I1], frames 3-4 [].
    EXPECT_EQ(spaced.collection.size(), 3u);
    EXPECT_EQ(spaced.index, (std::vector<int>{0, 1, 2, 1, 1}));
}

TEST(KeyframeTables, FlatListSortsByFrameThenTypeThenIndex) {
    const std::vector<KeyframeActionInfo> actions{
        {2, 5, false, false, true},   // Enter(2,0) Exit(5,0)
        {2, 3, true, false, false},   // Instant(2,1)
        {0, 2, false, false, false},  // Enter(0,2) Exit(2,2)
        {1, 9, false, true, false},   // Enter(1,3) Exit(0,3): endless exits at 0
    };
    const auto keyframes = GenerateKeyframes(actions);
    std::vector<std::string> sorted;
    for (int i : SortKeyframes(keyframes)) {
        const auto& k = keyframes[static_cast<std::size_t>(i)];
        sorted.push_back(std::to_string(k.frame) + ":" + std::to_string(static_cast<int>(k.type)) + ":" +
                         std::to_string(k.index));
    }
    EXPECT_EQ(sorted,
              (std::vector<std::string>{"0:-1:3", "0:1:2", "1:1:3", "2:-1:2", "2:0:1", "2:1:0", "5:-1:0"}));
}

}  // namespace
