/*
 * Tests the static note journal: notes are functions that yield text, kept only while the journal
 * is switched on and announced to listeners with their index. The fixture restores the switch, the
 * listeners and the notes, since they would carry over into later tests.
 */
#include "match/debug_note.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class DebugNoteTest : public ::testing::Test {
protected:
    void SetUp() override { DebugNote::ClearDebugNote(); }
    void TearDown() override {
        DebugNote::debugNoteEnable = false;
        // Listeners may hold references to a test's local variables, so they must not outlive it.
        DebugNote::onAddNoteFunc.Clear();
        DebugNote::ClearDebugNote();
    }
};

TEST_F(DebugNoteTest, RecordsOnlyWhileOnAndAnnouncesEachNote) {
    std::vector<std::int32_t> indexes;
    std::vector<std::string> texts;
    DebugNote::onAddNoteFunc.Add(Delegate<void(std::int32_t, DebugNote::NoteFunc)>::From(
        this, [&](std::int32_t index, DebugNote::NoteFunc note) {
            indexes.push_back(index);
            texts.push_back(note());
        }));
    // This note is dropped and uses up no index, so "first" still gets 0.
    DebugNote::Add([] { return std::string("off"); });
    DebugNote::debugNoteEnable = true;
    DebugNote::Add([] { return std::string("first"); });
    DebugNote::Add([] { return std::string("second"); });
    EXPECT_EQ(DebugNote::count(), 2);
    EXPECT_EQ(indexes, (std::vector<std::int32_t>{0, 1}));
    EXPECT_EQ(texts, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(DebugNote::NoteText(1), "second");
    EXPECT_EQ(DebugNote::NoteText(2), "");
    EXPECT_FALSE(DebugNote::dumpFolder().empty());
}

TEST_F(DebugNoteTest, AListenerMayClearTheJournal) {
    DebugNote::debugNoteEnable = true;
    // The listener empties the journal while Add is still announcing, so Add must cope with its
    // new entry vanishing during the call.
    DebugNote::onAddNoteFunc.Add(Delegate<void(std::int32_t, DebugNote::NoteFunc)>::From(
        this, [](std::int32_t, DebugNote::NoteFunc) { DebugNote::ClearDebugNote(); }));
    DebugNote::Add([] { return std::string("gone"); });
    EXPECT_EQ(DebugNote::count(), 0);
}

}  // namespace
