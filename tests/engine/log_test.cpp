/*
 * Checks how Debug hands a log line to its listeners and to stderr. The fixture registers a
 * listener that copies lines into entries_; the tests log through the static Debug functions and
 * read that vector right after, so delivery must be finished when the call returns. Listeners and
 * the stderr switch outlive a single test, which is why TearDown undoes both.
 */
#include "engine/log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/exception.h"

namespace {

// Owns its text, because the view passed to a listener need not outlive the call.
struct Entry {
    engine::LogType type;
    std::string condition;
};

class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Debug::SetStderrSink(false);
        id_ = engine::Debug::AddListener(
            [this](engine::LogType type, std::string_view condition, std::string_view) {
                entries_.push_back({type, std::string(condition)});
            });
    }
    void TearDown() override {
        // The listener captures this, so it must go before the fixture does.
        // RemovedListenerHearsNothing has already removed the id, so a second removal has to be
        // tolerated.
        engine::Debug::RemoveListener(id_);
        engine::Debug::SetStderrSink(true);
    }
    std::uint64_t id_ = 0;
    std::vector<Entry> entries_;
};

TEST_F(LogTest, EachLevelReachesListenersWithItsType) {
    engine::Debug::Log("a");
    engine::Debug::LogWarning("b");
    engine::Debug::LogError("c");
    engine::Debug::LogException(engine::NullReferenceException("d"));
    ASSERT_EQ(entries_.size(), 4u);
    EXPECT_EQ(entries_[0].type, engine::LogType::Log);
    EXPECT_EQ(entries_[1].type, engine::LogType::Warning);
    EXPECT_EQ(entries_[2].type, engine::LogType::Error);
    EXPECT_EQ(entries_[3].type, engine::LogType::Exception);
    EXPECT_EQ(entries_[3].condition, "NullReferenceException: d");
}

TEST_F(LogTest, RemovedListenerHearsNothing) {
    engine::Debug::RemoveListener(id_);
    engine::Debug::Log("gone");
    EXPECT_TRUE(entries_.empty());
}

TEST_F(LogTest, ThrowingListenerDoesNotStopOthers) {
    auto bad = engine::Debug::AddListener([](engine::LogType, std::string_view, std::string_view) {
        throw std::runtime_error("listener failure");
    });
    // The listener's exception must not reach the caller either, or the test would fail here.
    engine::Debug::LogWarning("still delivered");
    engine::Debug::RemoveListener(bad);
    ASSERT_EQ(entries_.size(), 1u);
    EXPECT_EQ(entries_[0].condition, "still delivered");
}

TEST_F(LogTest, ListenersChangedDuringALineTakeEffectFromTheNextLine) {
    std::vector<std::string> heard;
    std::uint64_t self = 0;
    std::uint64_t added = 0;
    // The id is captured by reference because it is known only once AddListener has returned.
    self = engine::Debug::AddListener([&](engine::LogType, std::string_view text, std::string_view) {
        heard.push_back("self:" + std::string(text));
        engine::Debug::RemoveListener(self);
        added = engine::Debug::AddListener([&](engine::LogType, std::string_view t, std::string_view) {
            heard.push_back("added:" + std::string(t));
        });
    });
    // On "first" the outer listener removes itself and adds the inner one, which must not hear
    // that same line. On "second" the inner one answers alone.
    engine::Debug::Log("first");
    engine::Debug::Log("second");
    engine::Debug::RemoveListener(added);
    EXPECT_EQ(heard, (std::vector<std::string>{"self:first", "added:second"}));
}

}  // namespace

namespace {

TEST(LogSinkTest, StderrShowsStrayControlBytesEscapedButKeepsLineBreaksAndTabs) {
    engine::Debug::SetStderrSink(true);
    ::testing::internal::CaptureStderr();
    // The length counts a, NUL, b, ESC, [, 2, J, tab, c, newline and d. Without it the string
    // would end at the NUL.
    engine::Debug::LogWarning(std::string("a\0b\x1b[2J\tc\nd", 11));
    const std::string written = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(written, "[Warning] a\\x00b\\x1B[2J\tc\nd\n");
}

}  // namespace
