/*
 * Checks the two steps that turn a byte stream into race commands. RaceCMDBuffer collects pieces
 * of any size through pushData, GetRaceCMD yields a header once the record is whole and its frame
 * is due, and ConsumeFront then drops the record. DecodeSyncEntries splits a sync record's data
 * into one block of bytes per seat.
 */
#include "match/race_cmd.h"

#include <gtest/gtest.h>

#include "match/support/race_records.h"

namespace {

using namespace matchtest;

TEST(RaceCMDBufferTest, ARecordSplitInsideItsHeaderIsReadyOnlyWhenWhole) {
    // The record is an 8-byte header and 6 bytes of data: seat, length and a 4-byte command. Each
    // cut gets a new buffer, and from cut 8 on the header is whole while the data is not, which
    // must still count as not ready.
    const auto record = SyncRecord(0, {{1, InputCommand::Item(3)}});
    for (std::size_t cut = 1; cut < record.size(); ++cut) {
        Race::RaceCMDBuffer buffer;
        buffer.pushData(std::span(record).first(cut), static_cast<std::int32_t>(cut));
        EXPECT_FALSE(buffer.GetRaceCMD(0)) << "cut at " << cut;
        buffer.pushData(std::span(record).subspan(cut), static_cast<std::int32_t>(record.size() - cut));
        const auto head = buffer.GetRaceCMD(0);
        ASSERT_TRUE(head) << "cut at " << cut;
        EXPECT_EQ(head->kind(), Race::ERaceCMD::ER_SyncCMD);
        EXPECT_EQ(head->m_iDataLen, 6);
        EXPECT_EQ(buffer.FrontData().size(), 6u);
        buffer.ConsumeFront();
        EXPECT_EQ(buffer.unread(), 0u);
    }
}

TEST(RaceCMDBufferTest, ALaterFrameIsNotDueAndNothingIsConsumed) {
    Race::RaceCMDBuffer buffer;
    const auto record = FrameRecord(7);
    buffer.pushData(record, static_cast<std::int32_t>(record.size()));
    // Asking too early leaves all 8 bytes unread, so the same record is found when frame 7 is
    // asked for.
    EXPECT_FALSE(buffer.GetRaceCMD(6));
    EXPECT_EQ(buffer.unread(), 8u);
    EXPECT_TRUE(buffer.GetRaceCMD(7));
}

TEST(RaceCMDBufferTest, TheLengthIsUnsignedSoAHighLengthWaitsForItsBytes) {
    Race::RaceCMDBuffer buffer;
    // Length 0xFFFF: read as 65535, never as -1 (which would make the record look complete).
    const std::vector<std::uint8_t> header = {0, 0, 0, 0, 0xFF, 0xFF, 0, 11};
    buffer.pushData(header, 8);
    // Pushing does not parse. The header is read by GetRaceCMD, which keeps the length even though
    // it returns nothing while the data is short.
    EXPECT_EQ(buffer.head().m_iDataLen, 0);
    EXPECT_FALSE(buffer.GetRaceCMD(0));
    EXPECT_EQ(buffer.head().m_iDataLen, 65535);
}

TEST(RaceCMDBufferTest, PushTakesAtMostTheStatedSize) {
    Race::RaceCMDBuffer buffer;
    const auto two = Join({FrameRecord(0), FrameRecord(1)});
    // Of the 16 bytes offered only the stated 8 are taken, and a negative size takes none.
    buffer.pushData(two, 8);
    EXPECT_EQ(buffer.unread(), 8u);
    buffer.pushData(two, -5);
    EXPECT_EQ(buffer.unread(), 8u);
}

struct SyncCase {
    const char* name;
    std::vector<std::uint8_t> data;
    std::int32_t count;
    bool ok;
};

// An entry is a seat, a length and that many bytes: 1, 2, 9, 9 is seat 1 with two bytes. The count
// and the data have to run out together.
TEST(RaceSyncEntriesTest, EntriesMustFillTheDataExactly) {
    const std::vector<SyncCase> cases = {
        {"two entries", {1, 2, 9, 9, 3, 1, 7}, 2, true},      {"no entries", {}, 0, true},
        {"entry runs past the data", {1, 4, 9, 9}, 1, false}, {"length byte missing", {1}, 1, false},
        {"bytes left over", {1, 1, 9, 5}, 1, false},          {"more entries than data", {1, 1, 9}, 2, false},
    };
    for (const SyncCase& c : cases) {
        std::vector<Race::ClientSyncDat> out;
        EXPECT_EQ(Race::DecodeSyncEntries(c.data, c.count, out), c.ok) << c.name;
        if (!c.ok) {
            // A failure leaves no partial result, even where the first entry was whole, as in the
            // case with more entries than data.
            EXPECT_TRUE(out.empty()) << c.name;
        }
    }
    std::vector<Race::ClientSyncDat> out;
    ASSERT_TRUE(Race::DecodeSyncEntries(std::vector<std::uint8_t>{1, 2, 9, 8, 3, 1, 7}, 2, out));
    EXPECT_EQ(out[0].m_iSeat, 1);
    EXPECT_EQ(out[0].m_data, (std::vector<std::uint8_t>{9, 8}));
    EXPECT_EQ(out[1].m_iSeat, 3);
    EXPECT_EQ(out[1].m_data, (std::vector<std::uint8_t>{7}));
}

}  // namespace
