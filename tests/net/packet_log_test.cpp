/*
 * Drives PacketLog with a clock the tests set by hand and reads back what it logged. Lines go in
 * under a key, the first ones of a window come out at once and the rest are only counted, and a
 * later line or a Flush turns that count into one summary line. Time moves only when a test
 * changes `now`, so the edges of a window are hit exactly.
 */
#include "net/packet_log.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "engine/exception.h"
#include "common/log_capture.h"

namespace client::Net {
namespace {

using engine::LogType;

class PacketLogTest : public ::testing::Test {
protected:
    testsupport::LogCapture log;
    double now = 50.0;
    // The lambda reads `now` through `this` at each call, so a test moves the clock by assigning
    // the member.
    PacketLog packets{[this] { return now; }};
};

TEST_F(PacketLogTest, EachKeyLogsABurstPerWindowAndCountsTheRest) {
    // Indexes 0 to kBurst - 1 are logged and the last 7 are only counted, which is the 7 in the
    // summary below.
    for (int i = 0; i < PacketLog::kBurst + 7; ++i)
        packets.Error("bad size", "bad size:" + std::to_string(i));
    packets.Error("other", "other line");
    EXPECT_EQ(log.CountContaining("bad size:"), std::size_t{PacketLog::kBurst});
    EXPECT_TRUE(log.Has(LogType::Error, "bad size:0"));
    EXPECT_FALSE(log.Has(LogType::Error, "bad size:" + std::to_string(PacketLog::kBurst)));
    EXPECT_TRUE(log.Has(LogType::Error, "other line"));

    now += PacketLog::kWindowSeconds - 0.5;
    packets.Flush();
    EXPECT_EQ(log.CountContaining("suppressed"), 0u) << "the window is still open";
    // Together with the step above, exactly kWindowSeconds have now passed, and that already
    // counts as a new window.
    now += 0.5;
    packets.Error("bad size", "bad size:late");  // a line of the next window brings the count first
    EXPECT_TRUE(log.Has(LogType::Error, "bad size: 7 similar lines suppressed"));
    EXPECT_TRUE(log.Has(LogType::Error, "bad size:late"));
    packets.Flush();
    EXPECT_EQ(log.CountContaining("suppressed"), 1u);
}

TEST_F(PacketLogTest, FlushReportsACountAfterTheFloodStops) {
    for (int i = 0; i < PacketLog::kBurst + 1; ++i) packets.Error("k", "line");
    now += PacketLog::kWindowSeconds;
    packets.Flush();
    EXPECT_TRUE(log.Has(LogType::Error, "k: 1 similar lines suppressed"));
    // A whole further window passes without a line, so this Flush has no count left and the total
    // stays at 1.
    now += PacketLog::kWindowSeconds;
    packets.Flush();
    EXPECT_EQ(log.CountContaining("suppressed"), 1u);
}

TEST_F(PacketLogTest, AClockThatGoesBackStartsANewWindow) {
    for (int i = 0; i < PacketLog::kBurst + 2; ++i) packets.Error("k", "line");
    // One second back must end the window too, or lines would stay suppressed until the clock
    // caught up again.
    now -= 1.0;
    packets.Error("k", "after the jump");
    EXPECT_TRUE(log.Has(LogType::Error, "k: 2 similar lines suppressed"));
    EXPECT_TRUE(log.Has(LogType::Error, "after the jump"));
}

TEST_F(PacketLogTest, LinesAndExceptionsAreEscaped) {
    // The explicit length 6 keeps the NUL byte: four letters, \0 and \x01. A plain literal would
    // end at the NUL.
    packets.Write(LogType::Warning, "w", std::string("name\0\x01", 6));
    EXPECT_TRUE(log.Has(LogType::Warning, "name\\x00\\x01"));
    packets.Exception("handler", engine::ArgumentException("bad \x1B text"));
    EXPECT_TRUE(log.Has(LogType::Exception, "ArgumentException: bad \\x1B text"));
    packets.Exception("handler", std::runtime_error("plain\n"));
    EXPECT_TRUE(log.Has(LogType::Exception, "Exception: plain\\x0A"));
    EXPECT_FALSE(log.AnyControlByte());
}

}  // namespace
}  // namespace client::Net
