/*
 * Checks the wrapper that runs a callable and turns whatever it throws into a false result and a
 * report. The fixture listens to the debug log and keeps type and text of each entry, so a test
 * can count the reports and compare their wording. A caller can pass its own report function,
 * which replaces the log entry.
 */
#include "engine/guard.h"
#include "engine/exception.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/log.h"

namespace {

struct Entry {
    engine::LogType type;
    std::string text;
};

class GuardTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Expected failures would otherwise clutter the test output; TearDown switches the sink on
        // again.
        engine::Debug::SetStderrSink(false);
        m_id =
            engine::Debug::AddListener([this](engine::LogType type, std::string_view text, std::string_view) {
                // The text arrives as a view, so it is copied into an owned string to stay valid
                // after the callback.
                log.push_back({type, std::string(text)});
            });
    }
    void TearDown() override {
        // The listener captures this fixture and must be gone before the log vector is destroyed.
        engine::Debug::RemoveListener(m_id);
        engine::Debug::SetStderrSink(true);
    }
    std::vector<Entry> log;

private:
    std::uint64_t m_id = 0;
};

TEST_F(GuardTest, ReportsEachKindOfFailureAndNeverThrows) {
    struct Case {
        const char* name;
        void (*body)();
        engine::LogType type;
        const char* text;
    };
    // An engine exception is reported under its own type name and other standard exceptions under
    // "Exception". A thrown int carries no text, so the label passed to GuardedCall is used and
    // the entry is an Error.
    const Case cases[] = {
        {"engine failure", [] { throw engine::NullReferenceException("no unit"); },
         engine::LogType::Exception, "NullReferenceException: no unit"},
        {"standard failure", [] { throw std::out_of_range("index 9"); }, engine::LogType::Exception,
         "Exception: index 9"},
        {"foreign value", [] { throw 42; }, engine::LogType::Error, "Unknown exception in a test body"},
    };
    for (const Case& c : cases) {
        log.clear();
        EXPECT_FALSE(engine::GuardedCall("a test body", c.body)) << c.name;
        // ASSERT rather than EXPECT, since log[0] below needs an entry.
        ASSERT_EQ(log.size(), 1u) << c.name;
        EXPECT_EQ(log[0].type, c.type) << c.name;
        EXPECT_EQ(log[0].text, c.text) << c.name;
    }
}

TEST_F(GuardTest, NormalReturnIsTrueAndLogsNothing) {
    int runs = 0;
    EXPECT_TRUE(engine::GuardedCall("a test body", [&] { ++runs; }));
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(log.empty());
}

TEST_F(GuardTest, CustomReportGetsTheFailureAndAThrowingReportIsContained) {
    std::string seen;
    EXPECT_FALSE(engine::GuardedCall(
        "a test body", [] { throw engine::InvalidCastException("int to bool"); },
        [&](const std::exception& e) { seen = engine::ExceptionText(e); }));
    EXPECT_EQ(seen, "InvalidCastException: int to bool");
    EXPECT_TRUE(log.empty());

    // This report throws while handling a failure; the call must still return false instead of
    // letting the second exception out.
    const auto throwingReport = [](const std::exception&) { throw std::runtime_error("report failed"); };
    EXPECT_FALSE(engine::GuardedCall(
        "a test body", [] { throw std::runtime_error("x"); }, throwingReport));
    EXPECT_EQ(engine::ExceptionText(std::runtime_error("plain")), "Exception: plain");
}

}  // namespace
