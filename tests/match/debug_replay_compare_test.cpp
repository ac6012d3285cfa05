/*
 * Tests the comparison of debug notes between two runs of the same replay, first as a plain
 * function over two lists, then through the component. The component turns note recording on,
 * keeps the texts of the first run and compares a later run against them. A difference sets its
 * desync flag and ends the repetition.
 */
#include "match/debug_replay_compare.h"

#include <gtest/gtest.h>

#include "match/support/match_fixture.h"

namespace {

using namespace matchtest;

std::vector<DebugNote::NoteFunc> Notes(const std::vector<std::string>& texts) {
    std::vector<DebugNote::NoteFunc> out;
    // The text is captured by value, so the functions stay valid after the source list is gone.
    for (const std::string& t : texts) out.push_back([t] { return t; });
    return out;
}

class DebugReplayCompareTest : public BattleScene {};

TEST_F(DebugReplayCompareTest, EqualRunsValidateEveryThousandthNote) {
    std::vector<std::string> first;
    // Indexes 0 to 2000 include three multiples of 1000 (0, 1000 and 2000), hence three "Validate"
    // lines.
    for (int i = 0; i < 2001; ++i) first.push_back("note " + std::to_string(i));
    EXPECT_FALSE(DebugReplayCompare::CompareNotes(first, Notes(first)));
    EXPECT_EQ(log.CountContaining("Validate"), 3u);
    EXPECT_TRUE(log.Has(engine::LogType::Log, "Note 0 Validate"));
    EXPECT_TRUE(log.Has(engine::LogType::Log, "Note 2000 Validate"));
    EXPECT_FALSE(log.Has(engine::LogType::Error));
}

TEST_F(DebugReplayCompareTest, DifferentExtraAndMissingNotesAreErrors) {
    const std::vector<std::string> first = {"a", "b", "c", "d"};
    // The second run differs at index 1 and ends there, so indexes 2 and 3 of the first run are
    // reported as missing.
    EXPECT_TRUE(DebugReplayCompare::CompareNotes(first, Notes({"a", "x"})));
    EXPECT_TRUE(log.Has(engine::LogType::Error, "On Desync Note 1: \n[0]b \n[1]x"));
    EXPECT_TRUE(log.Has(engine::LogType::Error, "Desync Less Note 2: \n[0]c"));
    EXPECT_TRUE(log.Has(engine::LogType::Error, "Desync Less Note 3: \n[0]d"));
    EXPECT_EQ(log.CountContaining("Desync Less Note"), 2u) << "one line per missing note";
    EXPECT_TRUE(DebugReplayCompare::CompareNotes({"a"}, Notes({"a", "b"})));
    EXPECT_TRUE(log.Has(engine::LogType::Error, "Desync More Note 1: \n[0]b"));
}

TEST_F(DebugReplayCompareTest, TheFirstRunIsKeptAndALaterDifferingRunStopsTheReplays) {
    auto* compare = MakeNode("DebugReplayCompare")->AddComponent<DebugReplayCompare>();
    EXPECT_TRUE(DebugNote::debugNoteEnable);
    Frame(0.02f);  // first run: the replay path is empty, so nothing is played
    EXPECT_EQ(compare->runs(), 1);
    EXPECT_TRUE(log.Has(engine::LogType::Error, "Replay Not Found: "));
    compare->OnAddNote(0, [] { return std::string("one"); });
    compare->OnAddNote(1, [] { return std::string("two"); });
    // With nothing to compare against yet, the end of the first run turns its functions into
    // stored texts, empties the list and asks for another run.
    compare->OnReplayFinished();
    EXPECT_TRUE(log.Has(engine::LogType::Log, "Debug Note 2 Wait To Compare"));
    ASSERT_TRUE(compare->noteToCompare());
    EXPECT_EQ(*compare->noteToCompare(), (std::vector<std::string>{"one", "two"}));
    EXPECT_TRUE(compare->playAgain);
    EXPECT_TRUE(compare->noteFuncs().empty());
    // The second run repeats only "one", so the stored "two" at index 1 has no partner.
    compare->OnAddNote(0, [] { return std::string("one"); });
    compare->OnReplayFinished();
    EXPECT_TRUE(compare->desync);
    EXPECT_TRUE(compare->debugBreak);
    EXPECT_TRUE(log.Has(engine::LogType::Error, "Desync Less Note 1: \n[0]two"));
    // The count is taken before the frames run, so an extra replay started in them would show.
    const int runs = compare->runs();
    Frame(0.02f);  // starts the replay-again routine; the break flag lasts one frame
    Frame(0.02f);
    Frame(0.02f);
    EXPECT_FALSE(compare->debugBreak);
    EXPECT_EQ(compare->runs(), runs) << "a desync ends the replays";
    // Destroying the component must switch recording off again, or the static flag would stay on
    // for later tests.
    engine::Object::DestroyImmediate(&compare->node());
    EXPECT_FALSE(DebugNote::debugNoteEnable);
}

}  // namespace
