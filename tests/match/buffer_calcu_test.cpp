/*
 * Checks the ping smoothing of the static BufferCalcu through a fake ping source that returns the
 * fixture's `ping`. Each test sets `ping`, asks for a value and compares it with a sum worked out
 * by hand. The state is static, so it is reset before and after each test.
 */
#include "match/buffer_calcu.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class BufferCalcuTest : public ::testing::Test {
protected:
    void SetUp() override {
        BufferCalcu::Reset();
        BufferCalcu::SetPingSource([this] { return ping; });
    }
    void TearDown() override {
        // The source refers to this fixture, so it must be gone before the fixture is destroyed.
        BufferCalcu::SetPingSource(nullptr);
        BufferCalcu::Reset();
    }
    float Sample(float value) {
        ping = value;
        return BufferCalcu::AvePing(0);
    }
    float ping = 0.0f;
};

TEST_F(BufferCalcuTest, TheAverageIsNeverBelowTheLatestSample) {
    EXPECT_EQ(Sample(100.7f), 100.0f) << "samples are truncated";
    EXPECT_FLOAT_EQ(BufferCalcu::startingCorrect(), 0.1f);
    EXPECT_EQ(Sample(200), 200.0f) << "the average 150 is below the sample";
    // (100 + 200 + 60) / 3 = 120, which is above the sample, so the average itself comes back.
    EXPECT_EQ(Sample(60), 120.0f);
}

TEST_F(BufferCalcuTest, TheThirtyFirstSampleReplacesTheFirst) {
    Sample(300);
    for (int i = 1; i < 30; ++i) Sample(0);
    EXPECT_EQ(BufferCalcu::total(), 300);
    EXPECT_EQ(BufferCalcu::returnPing(), 10.0f);
    EXPECT_EQ(Sample(30), 30.0f) << "sum 300 - 300 + 30 over 30 is 1, below the sample 30";
    EXPECT_EQ(BufferCalcu::total(), 30);
    EXPECT_EQ(Sample(0), 1.0f) << "the divisor stays 30";
    EXPECT_EQ(BufferCalcu::number(), 30);
}

TEST_F(BufferCalcuTest, OnlyEveryTenthFrameSamples) {
    ping = 80;
    EXPECT_EQ(BufferCalcu::BufferTime(10), 80.0f);
    ping = 500;
    EXPECT_EQ(BufferCalcu::BufferTime(15), 80.0f) << "the previous result, no sample";
    EXPECT_EQ(BufferCalcu::number(), 1);
    // The samples 80 and 500 average 290, so the newer 500 wins.
    EXPECT_EQ(BufferCalcu::BufferTime(20), 500.0f);
}

TEST_F(BufferCalcuTest, WithoutTheLinkThePingIsMinusOne) {
    BufferCalcu::SetPingSource(nullptr);
    EXPECT_EQ(BufferCalcu::GetPing(), -1.0f);
}

}  // namespace
