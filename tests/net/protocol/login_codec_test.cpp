// Login messages on the wire, checked byte for byte.
#include <gtest/gtest.h>

#include "net/protocol/protocol_codecs.h"
#include "net/protocol/protocol_send.h"
#include "support/wire_bytes.h"

namespace client::Net {
namespace {

using testing::AttachReading;
using testing::Hex;
using testing::Written;

// On the wire this is 44 52 56 51, the bytes of 0x51565244 with the lowest first.
constexpr auto kMagic = static_cast<std::uint32_t>(SeShareDef::SSD_KERTOW_MAGIC);

TEST(LoginCodec, LoginRequestBody) {
    NetStream s;
    ASSERT_EQ(CLStream::EncodeSeCL_PlayerLogin(kMagic, 1, 2, "3", true, "ab", "", s, 0), 0);
    // Texts carry a 16-bit byte count in front, so "ab" is 02 00 61 62. The flag between the texts
    // takes a single byte.
    EXPECT_EQ(Written(s), Hex("44 52 56 51  01 00 00 00  02 00 00 00  01 00 33  01  02 00 61 62  00 00"));
}

TEST(LoginCodec, LoginRequestPacketCarriesHeaderAndThePasswordTheCallerPasses) {
    testing::RecordingHub link;
    ASSERT_TRUE(SendCL_PlayerLogin(link.net, kMagic, 1, 2, "3", true, "ab", "pw", ""));
    ASSERT_EQ(link.packets.size(), 1u);
    // The send function chooses the link itself; the caller passes only the hub.
    EXPECT_EQ(link.links[0], NetServer::Login);
    EXPECT_EQ(link.packets[0],
              Hex("29 00 02 00 00 00 00 00  44 52 56 51  01 00 00 00  02 00 00 00  01 00 33  01"
                  "  02 00 61 62  02 00 70 77"));
}

TEST(LoginCodec, FreshLoginRequestHoldsTheProtocolConstantAndForceKick) {
    SeCL_PlayerLogin m;
    // The same id opens the packet above as 29 00 02 00.
    EXPECT_EQ(m.m_iCMD, 0x00020029u);
    EXPECT_EQ(m.dwKertowMagic, 0x51565244u);
    EXPECT_TRUE(m.bForceKick);
}

TEST(LoginCodec, LoginRequestMirrorDecoderReadsForceKickTrueOnlyForOne) {
    // Only the flag byte changes between the rounds. The value 02 separates a test for exactly 1
    // from a test for non-zero.
    for (const auto& [byte, expected] : {std::pair{"01", true}, {"02", false}, {"00", false}}) {
        auto body =
            Hex(std::string("44 52 56 51 01 00 00 00 02 00 00 00 01 00 33 ") + byte + " 02 00 61 62 00 00");
        NetStream s;
        AttachReading(s, body);
        SeCL_PlayerLogin m;
        ASSERT_EQ(CLStream::DecodeSeCL_PlayerLogin(s, 0, m), 0);
        EXPECT_EQ(m.bForceKick, expected) << byte;
        EXPECT_EQ(m.acBuildVersion, "3");
        // The texts behind the flag prove that it took exactly one byte, whatever its value.
        EXPECT_EQ(m.acAccount, "ab");
        EXPECT_EQ(m.acPassword, "");
    }
}

TEST(LoginCodec, LoginResultDecodesAndReportsTrailingBytes) {
    struct Case {
        const char* hex;
        int result;
    };
    // The three integers take 12 bytes. The second body has 13, so the decoder returns 12, the
    // offset of the extra EE.
    for (const Case& c : {Case{"02 01 00 00 07 00 00 00 09 00 00 00", 0},
                          Case{"02 01 00 00 07 00 00 00 09 00 00 00 EE", 12}}) {
        auto body = Hex(c.hex);
        NetStream s;
        AttachReading(s, body);
        SeLC_PlayerLoginRet m;
        EXPECT_EQ(LCStream::DecodeSeLC_PlayerLoginRet(s, 0, m), c.result);
        // The fields are checked in both rounds, since a positive result still means a complete
        // message.
        EXPECT_EQ(m.dwPlayerID, 258u);
        EXPECT_EQ(m.eReason, SeLoginReason::LFR_SESSION_ERROR);
        EXPECT_EQ(m.dwSessionID, 9u);
    }
}

TEST(LoginCodec, GateListWithEmptyAddress) {
    auto body = Hex("00 00 50 00 00 00");
    NetStream s;
    AttachReading(s, body);
    SeLC_GateList m;
    EXPECT_EQ(LCStream::DecodeSeLC_GateList(s, 0, m), 0);
    EXPECT_EQ(m.acIP, "");
    // The port is a four-byte integer: 50 00 00 00 is 0x50, or 80.
    EXPECT_EQ(m.iPort, 80);
}

TEST(LoginCodec, ShortBodiesRaiseTheErrorOfTheReadThatRanOut) {
    // In the first row the first integer takes four of the six bytes, and the second finds only
    // two. In the second row the text announces five bytes but one is left, so the error names the
    // read of the bytes and not of the count.
    const testing::DecodeCase cases[] = {
        {"SeLC_ClientVersion", "01 00 00 00 02 00", 0, "unmarshal_uint"},
        {"SeLC_ClientVersion", "01 00 00 00 02 00 00 00 05 00 61", 0, "unmarshal_bytes"},
        {"SeLC_EncryptKey", "01", 0, "unmarshal_short"},
        {"SeLC_EncryptKey", "", 0, "unmarshal_short"},
        {"SeLC_PlayerLoginRet", "02 01 00 00 07 00", 0, "unmarshal_int"},
        {"SeLC_GateList", "00 00 50 00", 0, "unmarshal_int"},
        {"SeLC_GateList", "FF FF 50 00 00 00", 0, "unmarshal_bytes"},  // negative text count
    };
    testing::CheckDecodeCases(cases);
}

}  // namespace
}  // namespace client::Net
