// Incoming packets through the hub into the handler slots of the catalogue.
#include "net/protocol/protocol_binding.h"

#include <gtest/gtest.h>

#include "net/protocol/protocol_codecs.h"
#include "net/protocol/protocol_send.h"
#include "support/log_lines.h"
#include "support/wire_bytes.h"

namespace client::Net {
namespace {

using testing::Hex;
using testing::LogLines;

// The binding refers to the hub, so `net` is declared first: members are destroyed in reverse
// order, and the dispatchers are removed while the hub still exists.
class BoundHub : public ::testing::Test {
protected:
    ClientNet net;
    ProtocolBinding binding{net};
    ProtocolSlots& slots = binding.slots;
    LogLines log;

    // Passes a whole packet, header included, to the entry point of the given server and returns
    // the hub's answer. The packet buffer lives only for this call, so a message that a handler
    // keeps must own its contents.
    bool Feed(NetServer server, const std::string& hex, std::uintptr_t sender = 77) {
        auto packet = Hex(hex);
        const auto size = static_cast<std::int32_t>(packet.size());
        switch (server) {
            case NetServer::Login:
                return net.ProcessLCData(packet.data(), size, sender);
            case NetServer::Gate:
                return net.ProcessTCData(packet.data(), size, sender);
            case NetServer::Race:
                return net.ProcessRCData(packet.data(), size, sender);
        }
        // Reached only for a value outside the three servers.
        return false;
    }
};

TEST_F(BoundHub, DeliversTheDecodedMessageWithSizeAndSender) {
    std::shared_ptr<SeLC_PlayerLoginRet> got;
    int gotSize = 0;
    std::uintptr_t gotSender = 0;
    slots.onProcessLC_PlayerLoginRet.Set(
        [&](const std::shared_ptr<SeLC_PlayerLoginRet>& m, int size, PacketSender s) {
            // Storing the shared pointer keeps the message alive after Feed has returned, so its
            // fields can be checked outside the handler.
            got = m;
            gotSize = size;
            gotSender = s;
        });
    EXPECT_TRUE(Feed(NetServer::Login, "12 00 00 02 00 00 00 00  02 01 00 00 07 00 00 00 09 00 00 00"));
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->m_iCMD, 0x02000012u);
    EXPECT_EQ(got->dwPlayerID, 258u);
    EXPECT_EQ(got->eReason, SeLoginReason::LFR_SESSION_ERROR);
    // The size counts the whole packet: 8 bytes of header and 12 of body.
    EXPECT_EQ(gotSize, 20);
    EXPECT_EQ(gotSender, 77u);
}

TEST_F(BoundHub, EmptySlotIsReportedWithTheQualifiedClassName) {
    // A missing handler is not a failure: the packet still counts as processed, and the log line
    // is the only trace of it.
    EXPECT_TRUE(Feed(NetServer::Login, "31 00 00 02 00 00 00 00  01 00 00 00 02 00 00 00 00 00"));
    EXPECT_TRUE(log.Contains("onUnHandleProtocol : client.Net.SeLC_ClientVersion"));
    EXPECT_TRUE(Feed(NetServer::Gate, "59 00 00 04 00 00 00 00"));
    EXPECT_TRUE(log.Contains("onUnHandleProtocol : client.Net.SeTC_KickPlayer"));
}

TEST_F(BoundHub, EachServerKnowsOnlyItsOwnIds) {
    bool called = false;
    // The generic lambda accepts whatever arguments the slot passes, for tests that only need to
    // know whether a call came.
    slots.onProcessTC_HeartBeat.Set([&](auto&&...) { called = true; });
    // The gate's heartbeat id arriving on the login link is not a login message.
    EXPECT_TRUE(Feed(NetServer::Login, "36 00 00 04 00 00 00 00"));
    EXPECT_FALSE(called);
    EXPECT_TRUE(log.lines().empty()) << "an unknown id is ignored without a log";
    EXPECT_TRUE(Feed(NetServer::Gate, "36 00 00 04 00 00 00 00"));
    EXPECT_TRUE(called);
}

TEST_F(BoundHub, BadBodiesReachNoHandlerAndTheNextPacketStillDoes) {
    int battles = 0;
    int notices = 0;
    slots.onProcessTC_BattleInfo.Set([&](auto&&...) { ++battles; });
    slots.onProcessTC_TeamNotice.Set([&](auto&&...) { ++notices; });
    // 40 bytes of battle statistics: the fixed honour array does not fit, the body is refused.
    EXPECT_FALSE(Feed(NetServer::Gate, "10 00 00 04 00 00 00 00" + std::string(80, '0')));
    // A notice that ends inside its last field.
    EXPECT_FALSE(Feed(NetServer::Gate, "1E 00 00 04 00 00 00 00  2A 00 00 00 03 00 00 00 07 00"));
    // The two bodies fail in different ways. The first is refused by the decoder's return value,
    // the second by an exception, whose text names the read that ran out.
    EXPECT_TRUE(log.Contains("SeTC_BattleInfo"));
    EXPECT_TRUE(log.Contains("SeTC_TeamNotice : unmarshal_uint"));
    EXPECT_EQ(battles, 0);
    EXPECT_EQ(notices, 0);
    EXPECT_TRUE(Feed(NetServer::Gate, "1E 00 00 04 00 00 00 00  2A 00 00 00 03 00 00 00 07 00 00 00"));
    // The count is 1 and not 2, so the cut notice before it was not delivered late or in part.
    EXPECT_EQ(notices, 1);
    // A body longer than its fields is still delivered.
    EXPECT_TRUE(Feed(NetServer::Gate, "1E 00 00 04 00 00 00 00  2A 00 00 00 03 00 00 00 07 00 00 00 FF"));
    EXPECT_EQ(notices, 2);
}

TEST_F(BoundHub, RacePacketsReachRaceSlots) {
    std::vector<std::uint8_t> stream;
    slots.onProcessRC_RacePack.Set(
        [&](const std::shared_ptr<SeRC_RacePack>& m, int, PacketSender) { stream = m->acData; });
    EXPECT_TRUE(Feed(NetServer::Race, "01 00 00 0E 00 00 00 00  05 00 00 00 01 02 03 04 05"));
    // The leading 05 00 00 00 is the byte count and does not become part of the data.
    EXPECT_EQ(stream, Hex("01 02 03 04 05"));
}

TEST_F(BoundHub, AKeptRaceMessageKeepsItsContentsWhileLaterPacketsArrive) {
    std::shared_ptr<SeRC_RacePack> first;
    std::vector<std::vector<std::uint8_t>> seen;
    slots.onProcessRC_RacePack.Set([&](const std::shared_ptr<SeRC_RacePack>& m, int, PacketSender) {
        // Only the first message is kept itself; of each one the handler copies the data. The pool
        // may reuse the later messages but not this one.
        if (!first) first = m;
        seen.push_back(m->acData);
    });
    EXPECT_TRUE(Feed(NetServer::Race, "01 00 00 0E 00 00 00 00  03 00 00 00 0A 0B 0C"));
    EXPECT_TRUE(Feed(NetServer::Race, "01 00 00 0E 00 00 00 00  02 00 00 00 01 02"));
    // The empty body follows one with two bytes, so bytes left in a reused message would show up
    // in `seen`.
    EXPECT_TRUE(Feed(NetServer::Race, "01 00 00 0E 00 00 00 00  00 00 00 00"));
    EXPECT_FALSE(Feed(NetServer::Race, "01 00 00 0E 00 00 00 00  09 00 00 00 01"));  // dropped
    EXPECT_TRUE(Feed(NetServer::Race, "01 00 00 0E 00 00 00 00  01 00 00 00 FF"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->iSize, 3);
    EXPECT_EQ(first->acData, Hex("0A 0B 0C"));
    // Five packets give four entries, because the one that announced 9 bytes and held 1 reached no
    // handler.
    EXPECT_EQ(seen, (std::vector<std::vector<std::uint8_t>>{Hex("0A 0B 0C"), Hex("01 02"), {}, Hex("FF")}))
        << "every delivery starts from a fresh message, whatever the one before held";
}

TEST_F(BoundHub, HandlersMaySendFromInsideTheirDelivery) {
    std::vector<std::vector<std::uint8_t>> sent;
    // Stands in for the connection: it copies the bytes and reports success, so the sent packet
    // can be examined after the delivery.
    net.SendCTData = [&](const std::uint8_t* d, std::int32_t n, std::string_view) {
        sent.emplace_back(d, d + n);
        return true;
    };
    slots.onProcessTC_EncryptKey.Set([&](auto&&...) {
        SeMobileInfo device;
        EXPECT_TRUE(SendCT_PlayerValidate(net, 0x51565244, 1, 2, 1, 1, device, ""));
    });
    EXPECT_TRUE(Feed(NetServer::Gate, "29 00 00 04 00 00 00 00  00 00 01 00 00 00"));
    ASSERT_EQ(sent.size(), 1u);
    // The body has eight integers, 32 bytes, and four empty texts of 2 bytes each, which makes 40
    // after the 8-byte header.
    EXPECT_EQ(sent[0].size(), 8u + 40u);
}

TEST(ProtocolBindingLifetime, RemovesItsDispatchersWhenDestroyed) {
    ClientNet net;
    int calls = 0;
    {
        // The inner scope ends the binding before the hub. A dispatcher left behind would call
        // into slots that no longer exist.
        ProtocolBinding binding(net);
        binding.slots.onProcessRC_HeartBeat.Set([&](auto&&...) { ++calls; });
        auto packet = Hex("12 00 00 0E 00 00 00 00");
        net.ProcessRCData(packet.data(), 8, 0);
    }
    auto packet = Hex("12 00 00 0E 00 00 00 00");
    // The second packet is the same as the first but finds no dispatcher, so the count stays at 1.
    net.ProcessRCData(packet.data(), 8, 0);
    EXPECT_EQ(calls, 1);
}

TEST(GProtocol, BindsTheProcessHub) {
    int calls = 0;
    GProtocol::Slots().onProcessRC_RaceReady.Set([&](auto&&...) { ++calls; });
    auto packet = Hex("42 00 00 0E 00 00 00 00");
    EXPECT_TRUE(GNet::Net().ProcessRCData(packet.data(), 8, 0));
    // These slots are shared by the whole process and outlive the test, while the handler refers
    // to the local `calls`. It has to be cleared here; the check above is an EXPECT, so this line
    // runs even if that check fails.
    GProtocol::Slots().onProcessRC_RaceReady.Set(nullptr);
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace client::Net
