/*
 * Plays a race of three seats with two clients against a race server and checks the start, command
 * relay, desync reports, reconnecting and the reopening of a closed port. The fixture connects
 * each client to its own port and validates it; Load then reports both as loaded, which starts the
 * race. From there the server sends race packs whose blocks join into one stream of records, and
 * the length of that stream is also the offset at which a reconnecting client resumes.
 */
#include "race_server.h"

#include <gtest/gtest.h>

#include "raw_udp_client.h"

namespace fray::devpeer {
namespace {

constexpr std::uint32_t kValidate = 0x000E0012, kLoadEnd = 0x000E0039, kRaceCmd = 0x000E0031,
                        kReport = 0x000E0046, kPing = 0x000E000C;
constexpr std::uint32_t kValidateRet = 0x0E000039, kRacePack = 0x0E000001, kReconPack = 0x0E000036,
                        kReconResult = 0x0E000059, kRobotOwner = 0x0E000011, kDeSyn = 0x0E000014,
                        kPingRet = 0x0E00001B;

// The tests use type 0 for a first connect and type 1 for a reconnect, where offset is the number
// of stream bytes the client already holds.
std::vector<std::uint8_t> ValidateBody(std::int32_t type, std::int32_t seat, std::int32_t offset) {
    WireWriter w;
    w.U32(1).U32(2).U32(3).I32(type).I32(seat).I32(offset).U32(0);
    return w.take();
}

/// The record stream the client received so far (race packs only).
std::vector<std::uint8_t> Stream(const RawUdpClient& c) {
    // After the 8-byte packet header comes a block length and the block itself. Blocks are joined
    // in order of arrival, so the result can be walked record by record.
    std::vector<std::uint8_t> out;
    for (const auto& p : c.With(kRacePack)) {
        WireReader r(std::span<const std::uint8_t>(p).subspan(8));
        const auto block = r.Bytes(r.I32());
        out.insert(out.end(), block.begin(), block.end());
    }
    return out;
}

class RaceServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        RaceServerOptions options;
        options.clients = 2;
        // One seat more than there are clients, so seat 2 is left to a bot.
        options.players = 3;
        server = std::make_unique<RaceServer>(options);
        ASSERT_TRUE(server->Listen());
        server->Start();
        for (int seat = 0; seat < 2; ++seat) {
            ASSERT_TRUE(clients[seat].Connect(server->ports()[static_cast<std::size_t>(seat)]));
            clients[seat].SendPacket(kValidate, ValidateBody(0, seat, 0));
            ASSERT_TRUE(clients[seat].Until([&] { return !clients[seat].With(kValidateRet).empty(); }));
        }
    }
    void Load() {
        WireWriter w;
        w.I32(0).U32(100);
        for (auto& c : clients) c.SendPacket(kLoadEnd, w.bytes());
        // The flag is read from the server itself; polling client 0 only keeps its connection
        // served meanwhile.
        ASSERT_TRUE(clients[0].Until([&] { return server->started(); }));
    }

    std::unique_ptr<RaceServer> server;
    RawUdpClient clients[2];
};

TEST_F(RaceServerTest, StartsWhenAllHaveLoadedAndRelaysCommandsUnderTheirSeats) {
    EXPECT_FALSE(server->started());
    Load();
    ASSERT_TRUE(clients[0].Until([&] { return !clients[0].With(kRobotOwner).empty(); }))
        << "seat 2 has no client: client 2 % 2 = 0 runs its bot";
    EXPECT_TRUE(clients[1].With(kRobotOwner).empty());
    const std::uint8_t command[4] = {1, 2, 3, 4};
    WireWriter mine, bot, foreign;
    // A command is a seat byte, a length and the bytes. Seat 255 means the sender's own, so this
    // one must come back under seat 0.
    mine.U8(255).I32(4).Bytes(command);
    bot.U8(2).I32(4).Bytes(command);
    foreign.U8(2).I32(4).Bytes(command);
    clients[0].SendPacket(kRaceCmd, mine.bytes());
    clients[0].SendPacket(kRaceCmd, bot.bytes());
    clients[1].SendPacket(kRaceCmd, foreign.bytes());  // seat 2 is client 0's bot
    ASSERT_TRUE(clients[1].Until([&] {
        const auto s = Stream(clients[1]);
        // A record has an 8-byte header with the payload length in bytes 4 and 5, low byte first,
        // and the kind in byte 7. With a length of 12 the next record starts 20 bytes on. The
        // loop's bound keeps the header reads inside the stream.
        for (std::size_t at = 0; at + 8 <= s.size();) {
            const std::uint16_t len = static_cast<std::uint16_t>(s[at + 4] | s[at + 5] << 8);
            if (s[at + 7] == 11) return true;
            at += 8 + len;
        }
        return false;
    }));
    const auto s = Stream(clients[1]);
    EXPECT_EQ(s[7], 4) << "the stream begins with START";
    std::vector<std::uint8_t> seats;
    for (std::size_t at = 8; at + 8 <= s.size();) {
        const std::uint16_t len = static_cast<std::uint16_t>(s[at + 4] | s[at + 5] << 8);
        if (s[at + 7] == 11) {
            // Kind 11 packs commands in entries of 6 bytes that start with the seat: a payload of
            // 12 holds two, with their seats at offsets 8 and 14 of the record.
            for (std::size_t e = at + 8; e < at + 8 + len; e += 6) seats.push_back(s[e]);
        }
        at += 8 + len;
    }
    EXPECT_EQ(seats, (std::vector<std::uint8_t>{0, 2})) << "the foreign bot command is dropped";
}

TEST_F(RaceServerTest, DisagreeingReportsAreAnsweredWithOneDesync) {
    Load();
    const std::vector<std::uint8_t> a(44, 1), b(44, 2);
    // Both clients send the same data for frame 0 and different data for frame 30, so one
    // comparison succeeds and one desync names frame 30.
    for (std::uint32_t frame : {0u, 30u}) {
        WireWriter ra, rb;
        ra.U32(frame).I32(10000).I32(44).Bytes(a);
        rb.U32(frame).I32(10000).I32(44).Bytes(frame == 0 ? a : b);
        clients[0].SendPacket(kReport, ra.bytes());
        clients[1].SendPacket(kReport, rb.bytes());
    }
    ASSERT_TRUE(clients[0].Until([&] { return !clients[0].With(kDeSyn).empty(); }));
    EXPECT_EQ(server->reportsCompared(), 1);
    EXPECT_EQ(server->desyncsSent(), 1);
    const auto desync = clients[0].With(kDeSyn)[0];
    WireReader r(std::span<const std::uint8_t>(desync).subspan(8));
    EXPECT_EQ(r.U32(), 30u);
    EXPECT_EQ(r.I32(), 2);
    EXPECT_EQ(r.I32(), 44);
    // Each 44-byte report sits in a fixed block of 5120 bytes after its length: 8 for the header,
    // 8 for frame and count, and 2 * 5124 make 10264.
    EXPECT_EQ(desync.size(), 8u + 8u + 2u * (4u + 5120u));
}

TEST_F(RaceServerTest, AReconnectingClientResumesAtItsByteCount) {
    Load();
    ASSERT_TRUE(clients[1].Until([&] { return Stream(clients[1]).size() > 8 * 20; }));
    // Taken before the drop: packs that still arrive afterwards are not in it, so the server must
    // resume from the offset the client names, even if it has sent more.
    const std::vector<std::uint8_t> before = Stream(clients[1]);
    server->DropFor(1, 0.2);
    ASSERT_TRUE(clients[1].Until([&] { return clients[1].disconnected; }));
    // Outlasts the 0.2 s for which the port is closed.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    RawUdpClient again;
    ASSERT_TRUE(again.Connect(server->ports()[1]));
    again.SendPacket(kValidate, ValidateBody(1, 1, static_cast<std::int32_t>(before.size())));
    ASSERT_TRUE(again.Until([&] { return again.With(kReconResult).size() == 2; }));
    std::vector<std::uint8_t> resumed;
    for (const auto& p : again.With(kReconPack)) {
        WireReader r(std::span<const std::uint8_t>(p).subspan(8));
        // Each pack states where its block begins: if 400 bytes were held and the first block has
        // 64, the next must say 464.
        EXPECT_EQ(r.I32(), static_cast<std::int32_t>(before.size() + resumed.size())) << "offsets follow on";
        const auto block = r.Bytes(r.I32());
        resumed.insert(resumed.end(), block.begin(), block.end());
    }
    EXPECT_GT(resumed.size(), 0u);
    // No commands are sent here, so the records are bare 8-byte headers.
    EXPECT_EQ(resumed.size() % 8, 0u) << "whole frame records";
    EXPECT_EQ(server->reconnects(), 1);
    again.SendPacket(kPing, {});
    EXPECT_TRUE(again.Until([&] { return !again.With(kPingRet).empty(); }));
}

}  // namespace
}  // namespace fray::devpeer

namespace fray::devpeer {
namespace {

TEST_F(RaceServerTest, APortClosedForAWhileAcceptsConnectsAgainAfterwards) {
    server->DropFor(1, 1.0);
    bool connected = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(6);
    int attempts = 0;
    // A failed Connect uses up its whole 5 s wait, so there is time for about two attempts, each
    // with a fresh client. The deadline is checked only between attempts.
    while (!connected && std::chrono::steady_clock::now() < end) {
        RawUdpClient c;
        ++attempts;
        connected = c.Connect(server->ports()[1]);
    }
    EXPECT_TRUE(connected) << attempts << " attempts";
}

}  // namespace
}  // namespace fray::devpeer
