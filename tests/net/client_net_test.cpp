// The hub without sockets: parse and dispatch, link routing, disconnects, the send path.
#include "net/client_net.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/log_capture.h"
#include "engine/exception.h"
#include "net/match_flags.h"

namespace client::Net {
namespace {

using engine::LogType;
using testsupport::LogCapture;

// The top byte of an id names the server, 0x02 login, 0x04 gate and 0x0E race, and the low byte
// tells the two test messages apart. Install rebuilds the no-fields id from this pattern, so a
// change here without one there leaves the header-only packet unmatched.
constexpr std::uint32_t kGateNoFields = 0x04000029;  // a gate message without fields
constexpr std::uint32_t kGateOneInt = 0x04000012;    // a gate message with one int32
constexpr std::uint32_t kLoginOneInt = 0x02000012;

// Lays out a packet as the hub receives it: the id in little-endian order, four zero bytes, then
// the body, so an empty body gives exactly 8 bytes. Only the bytes up to WritePos are copied out
// of the stream.
std::vector<std::uint8_t> Packet(std::uint32_t id, std::vector<std::uint8_t> body = {}) {
    NetStream s;
    s.Write(id);
    s.Write(std::uint32_t{0});
    if (!body.empty()) s.Write(std::span<const std::uint8_t>(body));
    return std::vector<std::uint8_t>(s.array(), s.array() + s.WritePos());
}

// What the installed table saw for one message. bodySize is taken before any field is read and
// excludes the header; value and decoderResult stay 0 for the no-fields message.
struct Delivery {
    NetServer server;
    std::uint32_t id;
    std::int32_t bodySize;
    std::int32_t value;
    std::int32_t decoderResult;
    std::uintptr_t sender;
};

// A two-message id table per server, decoding the way the catalogue's decoders do.
class HubTest : public ::testing::Test {
protected:
    // bTcp is static and outlives the fixture, so it is reset here and again in TearDown to keep
    // one test's setting from reaching the next.
    void SetUp() override {
        MatchFlags::bTcp = false;
        Install(NetServer::Login, kLoginOneInt);
        Install(NetServer::Gate, kGateOneInt);
        Install(NetServer::Race, 0x0E000012);
    }
    void TearDown() override { MatchFlags::bTcp = false; }

    // Gives the server a table that knows two ids and answers with the outcome for each case. A
    // message is recorded only once it has been handled in full, so an empty deliveries list means
    // that no handler finished.
    void Install(NetServer server, std::uint32_t intMessage) {
        // Keeps the server byte and swaps in 0x29: 0x04000012 becomes 0x04000029, which is
        // kGateNoFields.
        const std::uint32_t noFields = (intMessage & 0xFF000000u) | 0x29u;
        hub.SetDispatcher(server,
                          [this, server, intMessage, noFields](std::uint32_t id, NetStream& body,
                                                               std::int32_t iSize, std::uintptr_t sender) {
                              Delivery d{server, id, body.readSize(), 0, 0, sender};
                              if (id == noFields) {
                                  deliveries.push_back(d);
                                  return DispatchOutcome::kDelivered;
                              }
                              if (id != intMessage) return DispatchOutcome::kUnknownId;
                              // Only the read is guarded. A short body is logged and reported as
                              // malformed here, while the exception thrown for 666 below lies
                              // outside the try and travels on to the hub.
                              try {
                                  d.value = body.unmarshal_int();
                              } catch (const UnmarshalException& e) {
                                  engine::Debug::LogError(std::string("malformed : ") + e.what());
                                  return DispatchOutcome::kMalformed;
                              }
                              // The position counts from the start of the packet, so after one int
                              // it is 8 + 4 = 12.
                              d.decoderResult = body.GetCurPos();
                              // Throws before the push, so a failing handler leaves no delivery
                              // behind.
                              if (d.value == 666) throw std::runtime_error("handler failed");
                              deliveries.push_back(d);
                              (void)iSize;
                              return DispatchOutcome::kDelivered;
                          });
    }

    // Declared before the hub, so it is constructed first and destroyed last and is still there
    // for anything the hub logs while being torn down.
    LogCapture log;
    ClientNet hub;
    std::vector<Delivery> deliveries;
};

// Eight bytes is the smallest packet accepted: the header alone, with a body size of 0. The third
// argument reaches the dispatcher unchanged as the sender.
TEST_F(HubTest, EightBytePacketIsDispatchedWithEmptyBody) {
    const auto p = Packet(kGateNoFields);
    EXPECT_TRUE(hub.ProcessTCData(p.data(), 8, 77));
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(deliveries[0].bodySize, 0);
    EXPECT_EQ(deliveries[0].sender, 77u);
}

// The size argument decides, not the storage behind it: the vector really holds 8 bytes, yet a
// stated 7 is refused. A null pointer is refused even with a sufficient size.
TEST_F(HubTest, ShortPacketsAreRefusedOnEveryServer) {
    const auto p = Packet(kGateNoFields);
    EXPECT_FALSE(hub.ProcessTCData(p.data(), 7, 0));
    EXPECT_FALSE(hub.ProcessRCData(p.data(), 7, 0));
    EXPECT_FALSE(hub.ProcessLCData(p.data(), 0, 0));
    EXPECT_FALSE(hub.ProcessLCData(nullptr, 8, 0));
    EXPECT_TRUE(deliveries.empty());
}

// The body holds 6 bytes and the decoder takes 4. The two left over are no error, so a message
// with extra trailing data still gets through.
TEST_F(HubTest, BodyLongerThanFieldsIsDeliveredWithOffsetOfFirstUnreadByte) {
    const auto p = Packet(kGateOneInt, {5, 0, 0, 0, 0xAA, 0xBB});
    EXPECT_TRUE(hub.ProcessTCData(p.data(), static_cast<std::int32_t>(p.size()), 0));
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(deliveries[0].value, 5);
    EXPECT_EQ(deliveries[0].bodySize, 6);
    EXPECT_EQ(deliveries[0].decoderResult, 12);  // offset in the parse buffer, header included
}

// The login table answers kUnknownId for a gate id, and the call still returns true. A true result
// therefore means the packet was acceptable, not that a handler ran.
TEST_F(HubTest, IdOfAnotherServerIsIgnoredWithoutLog) {
    const auto p = Packet(kGateOneInt, {1, 0, 0, 0});
    EXPECT_TRUE(hub.ProcessLCData(p.data(), static_cast<std::int32_t>(p.size()), 0));
    EXPECT_TRUE(deliveries.empty());
    EXPECT_EQ(log.Count(LogType::Error), 0u);
}

// The limit is inclusive: one byte over kParseBufferSize is refused, exactly that size is
// delivered. Resizing pads at the end, so the id and the int stay valid in front.
TEST_F(HubTest, PacketBeyondParseBufferIsLoggedAndDropped) {
    std::vector<std::uint8_t> p = Packet(kGateOneInt, {1, 0, 0, 0});
    p.resize(ClientNet::kParseBufferSize + 1);
    EXPECT_FALSE(hub.ProcessTCData(p.data(), static_cast<std::int32_t>(p.size()), 0));
    EXPECT_TRUE(deliveries.empty());
    EXPECT_TRUE(log.Has(LogType::Error, "65535-byte parse buffer"));
    p.resize(ClientNet::kParseBufferSize);
    EXPECT_TRUE(hub.ProcessTCData(p.data(), static_cast<std::int32_t>(p.size()), 0));
    EXPECT_EQ(deliveries.size(), 1u);
}

// Globals, so that the check after the replacement reads nothing of the running table's captures.
bool g_tableAlive = false;
bool g_aliveAfterReplace = false;
// Owned through a shared_ptr held in the handler's captures, so its destructor marks the moment
// when the last copy of that handler is destroyed.
struct TableSentinel {
    ~TableSentinel() { g_tableAlive = false; }
};

// A handler may replace the table it is running from. The hub has to hold on to the running one
// until the call returns, or the captures would be destroyed while the lambda still uses them.
TEST_F(HubTest, TableReplacedByItsOwnHandlerStaysAliveUntilTheDispatchEnds) {
    g_tableAlive = true;
    g_aliveAfterReplace = false;
    auto sentinel = std::make_shared<TableSentinel>();
    ClientNet* const h = &hub;
    hub.SetDispatcher(NetServer::Gate,
                      [h, sentinel](std::uint32_t, NetStream&, std::int32_t, std::uintptr_t) {
                          h->SetDispatcher(NetServer::Gate, nullptr);
                          g_aliveAfterReplace = g_tableAlive;
                          return DispatchOutcome::kDelivered;
                      });
    // Drops the test's own reference. With it in place the sentinel would outlive the table, and
    // neither check on g_tableAlive would say anything about the hub.
    sentinel.reset();
    const auto p = Packet(kGateOneInt, {1, 0, 0, 0});
    EXPECT_TRUE(hub.ProcessTCData(p.data(), static_cast<std::int32_t>(p.size()), 0));
    EXPECT_TRUE(g_aliveAfterReplace);
    EXPECT_FALSE(g_tableAlive);  // released once the dispatch returned
}

// An empty dispatcher is a valid state: the packet is accepted and dropped, with the same true
// result as for an unknown id.
TEST_F(HubTest, NoTableInstalledIgnoresEveryId) {
    hub.SetDispatcher(NetServer::Gate, nullptr);
    const auto p = Packet(kGateOneInt, {1, 0, 0, 0});
    EXPECT_TRUE(hub.ProcessTCData(p.data(), static_cast<std::int32_t>(p.size()), 0));
    EXPECT_TRUE(deliveries.empty());
}

class HubLinkTest : public HubTest {
protected:
    // The addresses must be set before the connected callbacks, because the hub picks the link by
    // comparing the reported address and port with these three configurations.
    void SetUp() override {
        HubTest::SetUp();
        hub._lsCfg = {"10.0.0.1", 1000};
        hub._gsCfg = {"10.0.0.2", 2000};
        hub._rsCfg = {"10.0.0.3", 3000};
        hub.OnNetConnected(login, "10.0.0.1", 1000);
        hub.OnNetConnected(gate, "10.0.0.2", 2000);
        hub.OnNetConnected(race, "10.0.0.3", 3000);
        hub.onLSDisconnect = [this](std::int32_t c, std::int32_t) { downs.push_back({NetServer::Login, c}); };
        hub.onGSDisconnect = [this](std::int32_t c, std::int32_t) { downs.push_back({NetServer::Gate, c}); };
        hub.onRSDisconnect = [this](std::int32_t c, std::int32_t) { downs.push_back({NetServer::Race, c}); };
    }
    void Recv(const CHOCK& s, const std::vector<std::uint8_t>& p) {
        hub.OnNetRecv(s, p.data(), static_cast<std::int32_t>(p.size()));
    }

    // The second number is pSock, which dispatchers receive as the sender; the first is the id
    // handed to the connected callbacks. All six differ, so a mix-up between links shows in the
    // assertions.
    CHOCK login{1, 11}, gate{2, 12}, race{3, 13};
    std::vector<std::pair<NetServer, std::int32_t>> downs;
};

// Both numbers of the handle must match a link. The fourth packet carries the gate's pSock with
// the login id and reaches no table, which leaves three deliveries.
TEST_F(HubLinkTest, PacketsRouteByTheConnectionTheyArriveOn) {
    Recv(login, Packet(kLoginOneInt, {1, 0, 0, 0}));
    Recv(gate, Packet(kGateOneInt, {2, 0, 0, 0}));
    Recv(race, Packet(0x0E000012, {3, 0, 0, 0}));
    Recv(CHOCK{1, 12}, Packet(kGateOneInt, {4, 0, 0, 0}));  // same pSock, other alloc id: no link
    ASSERT_EQ(deliveries.size(), 3u);
    EXPECT_EQ(deliveries[0].server, NetServer::Login);
    EXPECT_EQ(deliveries[1].server, NetServer::Gate);
    EXPECT_EQ(deliveries[1].sender, 12u);
    EXPECT_EQ(deliveries[2].server, NetServer::Race);
}

// The two failures take different paths: the three-byte int is caught inside the table and logged
// as an error, while 666 (0x029A, sent as 9A 02) throws out of the table and the hub logs it as an
// exception. Neither stops the third packet.
TEST_F(HubLinkTest, MalformedOrFailingPacketIsDroppedAndTheNextStillDelivered) {
    Recv(gate, Packet(kGateOneInt, {1, 0, 0}));           // int cut short
    Recv(gate, Packet(kGateOneInt, {0x9A, 0x02, 0, 0}));  // 666: the handler throws
    Recv(gate, Packet(kGateOneInt, {7, 0, 0, 0}));
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(deliveries[0].value, 7);
    EXPECT_TRUE(log.Has(LogType::Error, "unmarshal_int"));
    EXPECT_TRUE(log.Has(LogType::Exception, "handler failed"));
}

// This dispatcher has no try block of its own, so the unmarshal error reaches the hub, which logs
// it as an error rather than as an exception.
TEST_F(HubLinkTest, RawUnmarshalErrorFromADispatcherIsCaughtPerPacket) {
    hub.SetDispatcher(NetServer::Gate, [](std::uint32_t, NetStream& body, std::int32_t, std::uintptr_t) {
        body.unmarshal_long();
        return DispatchOutcome::kDelivered;
    });
    Recv(gate, Packet(kGateOneInt, {1, 0}));
    EXPECT_TRUE(log.Has(LogType::Error, "unmarshal_long"));
}

// On the gate link anything under 8 bytes is taken as a ping answer, so 7 bytes produce the ping
// size error. The same bytes on the race link are simply not delivered.
TEST_F(HubLinkTest, ShortGatePacketsAreTheNoFieldsCaseOnlyFromEightBytes) {
    Recv(gate, std::vector<std::uint8_t>(7, 0));
    EXPECT_TRUE(deliveries.empty());
    EXPECT_TRUE(log.Has(LogType::Error, "Pingret data is error size:7"));
    Recv(race, std::vector<std::uint8_t>(7, 0));
    EXPECT_TRUE(deliveries.empty());
}

// The size alone decides. The wrong sizes are filled with 0xFB, the first byte of a real ping, and
// still do not count, while five zero bytes do.
TEST_F(HubLinkTest, OnlyFiveByteGatePacketsAnswerThePing) {
    hub.bRecvPingRet = false;
    for (std::int32_t size : {6, 4, 1}) {
        Recv(gate, std::vector<std::uint8_t>(static_cast<std::size_t>(size), 0xFB));
        EXPECT_FALSE(hub.bRecvPingRet) << size;
        EXPECT_TRUE(log.Has(LogType::Error, "Pingret data is error size:" + std::to_string(size)));
    }
    // A marker value, so that a change made by the receive path would show.
    hub.set_gateRtt(-1.0f);
    Recv(gate, std::vector<std::uint8_t>(5, 0x00));  // any contents; the values are not compared
    EXPECT_TRUE(hub.bRecvPingRet);
    EXPECT_EQ(hub.gateRtt(), -1.0f);  // measured only on the thread that drives the ping
}

TEST_F(HubLinkTest, PingIsDueFifteenSecondsAfterTheLastOne) {
    struct Case {
        float lastSend, now;
        bool sent;
    };
    // Floats above 2^24 are 2 apart, so 16777233 cannot be represented and the first clock value
    // past that deadline is 16777234. A float sum would tie down to 16777232 and make the
    // sixth-row interval of 14 seconds count as due.
    const Case cases[] = {
        {0.0f, 10.0f, false},
        {0.0f, 15.0f, true},
        {20.0f, 34.99f, false},
        {20.0f, 35.0f, true},
        // 16777218 + 15 rounds to 16777232 in float; the deadline is the exact sum 16777233.
        {16777218.0f, 16777232.0f, false},
        {16777218.0f, 16777234.0f, true},
    };
    for (const Case& c : cases) {
        hub.lastSendTime = c.lastSend;
        // Starts each case as answered, so a flag that is false afterwards can only come from a
        // ping being sent.
        hub.bRecvPingRet = true;
        hub.SetClock([&] { return c.now; });
        hub.UpdatePing();
        EXPECT_EQ(hub.lastSendTime, c.sent ? c.now : c.lastSend) << c.lastSend << " " << c.now;
        EXPECT_EQ(hub.bRecvPingRet, !c.sent) << c.lastSend << " " << c.now;
    }
}

// The reason passed in comes out as the callback's first argument. Since pSock is zeroed,
// repeating the gate disconnect matches no link and downs stays at three.
TEST_F(HubLinkTest, DisconnectReachesItsLinkAndClearsTheHandle) {
    hub.OnNetDisconnect(gate, 4, 0);
    hub.OnNetDisconnect(login, 5, 0);
    hub.OnNetDisconnect(race, 6, 0);
    EXPECT_EQ(downs, (std::vector<std::pair<NetServer, std::int32_t>>{
                         {NetServer::Gate, 4}, {NetServer::Login, 5}, {NetServer::Race, 6}}));
    EXPECT_EQ(hub.gateSock.pSock, 0u);
    EXPECT_EQ(hub.loginSock.pSock, 0u);
    EXPECT_EQ(hub.raceSock.pSock, 0u);
    hub.OnNetDisconnect(gate, 4, 0);  // the same connection again is now unknown
    EXPECT_EQ(downs.size(), 3u);
}

// A handle that belongs to no link fires no callback and leaves the existing links as they were.
TEST_F(HubLinkTest, UnknownDisconnectIsLoggedAndIgnored) {
    hub.OnNetDisconnect(CHOCK{9, 99}, 3, 0);
    EXPECT_TRUE(downs.empty());
    EXPECT_TRUE(log.Has(LogType::Error, "unkonw sock disconnect : 3"));
    EXPECT_EQ(hub.loginSock.pSock, 11u);
}

// Login and gate share one address here, and login is filled first while gate stays at 0. The last
// call has the race port but another host, so the race link keeps its earlier handle.
TEST_F(HubLinkTest, ConnectedCallbackFillsTheFirstLinkWithThatAddress) {
    ClientNet other;
    other._lsCfg = {"127.0.0.1", 5};
    other._gsCfg = {"127.0.0.1", 5};
    std::vector<std::int32_t> raceUp;
    other.onRSConnected = [&](std::int32_t id) { raceUp.push_back(id); };
    CHOCK s{42, 7};
    other.OnNetConnected(s, "127.0.0.1", 5);
    EXPECT_EQ(other.loginSock.pSock, 7u);
    EXPECT_EQ(other.gateSock.pSock, 0u);
    other._rsCfg = {"127.0.0.2", 6};
    other.OnNetConnected(s, "127.0.0.2", 6);
    EXPECT_EQ(raceUp, std::vector<std::int32_t>{42});
    CHOCK stray{1, 1};
    other.OnNetConnected(stray, "127.0.0.9", 6);
    EXPECT_EQ(other.raceSock.pSock, 7u);
}

// The host alone is not enough: port 999 is refused and raceSockID stays at -1, the value for no
// UDP side. Once connected, data is accepted only under the current id, 4.
TEST_F(HubLinkTest, UdpConnectDataAndDisconnectFollowTheRaceAddress) {
    std::vector<std::int32_t> up;
    hub.onRSConnected = [&](std::int32_t id) { up.push_back(id); };
    hub.OnNetUdpConnected(4, "10.0.0.3", 999);
    EXPECT_EQ(hub.raceSockID, -1);
    EXPECT_TRUE(log.Has(LogType::Error, "Unknow Udp Connect 10.0.0.3:999"));
    hub.OnNetUdpConnected(4, "10.0.0.3", 3000);
    EXPECT_EQ(hub.raceSockID, 4);
    EXPECT_TRUE(hub.isUdpConnect());
    EXPECT_TRUE(log.Has(LogType::Log, "Raceserver Connected : 10.0.0.3:3000-4"));
    EXPECT_EQ(up, std::vector<std::int32_t>{4});

    const auto p = Packet(0x0E000012, {8, 0, 0, 0});
    hub.OnNetUdpRecv(5, p.data(), static_cast<std::int32_t>(p.size()));
    EXPECT_TRUE(log.Has(LogType::Error, "Unknow Udp Data : 5. Cur:4"));
    hub.OnNetUdpRecv(4, p.data(), static_cast<std::int32_t>(p.size()));
    hub.OnNetUdpRecv(4, p.data(), 7);
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(deliveries[0].value, 8);
    // UDP messages carry the pSock of the race link, 13, as their sender, not the UDP id 4.
    EXPECT_EQ(deliveries[0].sender, 13u);

    hub.OnNetUdpDisconnect(5, 1);
    EXPECT_EQ(hub.raceSockID, 4);
    // Id 5 was ignored above, but a first argument of 0 takes the race side down although the
    // current id is 4, and the callback receives that 0.
    hub.OnNetUdpDisconnect(0, 1);
    EXPECT_EQ(hub.raceSockID, -1);
    EXPECT_EQ(downs, (std::vector<std::pair<NetServer, std::int32_t>>{{NetServer::Race, 0}}));
}

// The clock reads a local variable, so the log's time window is moved by hand. It is still open 5
// seconds after the flood and closed after 10, when Update writes one line with the 5000 - kBurst
// messages held back.
TEST_F(HubLinkTest, AFloodOfBadPacketsLogsABurstThenTheCountOfTheRest) {
    float now = 100.0f;
    hub.SetClock([&] { return now; });
    const std::vector<std::uint8_t> empty;
    constexpr int kFlood = 5000;
    for (int i = 0; i < kFlood; ++i) Recv(gate, empty);
    hub.OnNetUdpRecv(9, empty.data(), 0);  // another kind of error keeps its own budget
    EXPECT_EQ(log.CountContaining("Pingret data is error size:0"), std::size_t{PacketLog::kBurst});
    EXPECT_TRUE(log.Has(LogType::Error, "Unknow Udp Data : 9. Cur:-1"));

    now += 5.0f;
    hub.Update();  // inside the window: nothing new
    EXPECT_FALSE(log.Has(LogType::Error, "similar lines suppressed"));
    now += 5.0f;
    hub.Update();
    EXPECT_TRUE(
        log.Has(LogType::Error, "Pingret data is error size: " + std::to_string(kFlood - PacketLog::kBurst) +
                                    " similar lines suppressed"));
    hub.Update();
    EXPECT_EQ(log.CountContaining("similar lines suppressed"), 1u) << "a count is logged once";

    Recv(gate, std::vector<std::uint8_t>(6, 0));  // a new window logs again
    EXPECT_TRUE(log.Has(LogType::Error, "Pingret data is error size:6"));
}

TEST_F(HubLinkTest, ReceivedTextInErrorsIsEscaped) {
    // The explicit length of 13 keeps the embedded NUL and the y after it; built from the literal
    // alone, the string would end at the NUL.
    hub.OnNetUdpConnected(4, std::string("10.0.0.3\n\x01x\0y", 13), 999);
    EXPECT_TRUE(log.Has(LogType::Error, "Unknow Udp Connect 10.0.0.3\\x0A\\x01x\\x00y:999"));
    hub.OnNetUdpConnected(5, "10.0.0.3\x1B[2J", 3000);
    EXPECT_TRUE(log.Has(LogType::Log, "Raceserver Connected : 10.0.0.3\\x1B[2J:3000-5"));
    hub.SetDispatcher(NetServer::Gate,
                      [](std::uint32_t, NetStream&, std::int32_t, std::uintptr_t) -> DispatchOutcome {
                          // 0x07 is a control byte and 0xFF can never occur in UTF-8, so both are
                          // escaped. E5 B0 8F is a complete three-byte character and passes
                          // through unchanged.
                          throw engine::FormatException("player name \"\x07\xFF\xE5\xB0\x8F\"");
                      });
    Recv(gate, Packet(kGateOneInt, {1, 0, 0, 0}));
    EXPECT_TRUE(log.Has(LogType::Exception, "FormatException: player name \"\\x07\\xFF\xE5\xB0\x8F\""))
        << "control bytes and broken UTF-8 escaped, valid UTF-8 kept";
    ClientNet::NetLog("tcp connect: bad address a\tb");
    EXPECT_TRUE(log.Has(LogType::Log, "tcp connect: bad address a\\x09b"));
    EXPECT_FALSE(log.AnyControlByte());
}

// The id is set by hand with no UDP connection behind it. Dropping must still clear it, and a
// second drop must be harmless; both statistics report -1 in this state.
TEST_F(HubTest, UdpStatisticsAndDropWithoutUdpSide) {
    EXPECT_EQ(hub.PingTime(), -1.0f);
    EXPECT_EQ(hub.PacketLost(), -1.0f);
    hub.raceSockID = 3;
    hub.DisconnectUDP();
    EXPECT_EQ(hub.raceSockID, -1);
    hub.DisconnectUDP();
    EXPECT_EQ(hub.raceSockID, -1);
}

// A negative result from the body writer cancels the send, while 0 and a positive position both
// let it go out. Login has no send function bound, so that call returns false.
TEST_F(HubTest, SendMessageBuildsHeaderAndBodyInTheSendBuffer) {
    std::vector<std::vector<std::uint8_t>> sent;
    hub.SendCTData = [&](const std::uint8_t* d, std::int32_t n, std::string_view) {
        // Copies the bytes, because the hub builds the next message in the same send buffer.
        sent.emplace_back(d, d + n);
        return true;
    };
    EXPECT_TRUE(hub.SendMessage(NetServer::Gate, 0x00040012, "", [](NetStream&) { return 0; }));
    EXPECT_TRUE(hub.SendMessage(NetServer::Gate, 0x00040039, "", [](NetStream& s) {
        s.Write(std::int32_t{-1});
        return s.GetCurPos();
    }));
    EXPECT_FALSE(hub.SendMessage(NetServer::Gate, 0x00040039, "", [](NetStream&) { return -1; }));
    EXPECT_FALSE(hub.SendMessage(NetServer::Login, 0x00020029, "", [](NetStream&) { return 0; }));  // unbound
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], (std::vector<std::uint8_t>{0x12, 0, 4, 0, 0, 0, 0, 0}));
    EXPECT_EQ(sent[1], (std::vector<std::uint8_t>{0x39, 0, 4, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
}

// With the 8-byte header added, this body no longer fits the send buffer, yet it goes out whole.
// The writer returns 0, so the length sent comes from what was written. The short message
// afterwards is built in the regular buffer again.
TEST_F(HubTest, BodyBeyondTheSendBufferIsSentFromItsOwnStorage) {
    std::vector<std::uint8_t> sent;
    hub.SendCRData = [&](const std::uint8_t* d, std::int32_t n, std::string_view) {
        sent.assign(d, d + n);
        return true;
    };
    const std::vector<std::uint8_t> big(ClientNet::kSendBufferSize, 0x5C);
    EXPECT_TRUE(hub.SendMessage(NetServer::Race, 0x000E0012, "", [&](NetStream& s) {
        s.Write(std::span<const std::uint8_t>(big));
        return 0;
    }));
    ASSERT_EQ(sent.size(), big.size() + 8);
    EXPECT_EQ(sent.back(), 0x5C);
    EXPECT_TRUE(hub.SendMessage(NetServer::Race, 0x000E0039, "", [](NetStream&) { return 0; }));
    EXPECT_EQ(sent.size(), 8u);
    EXPECT_EQ(hub.sendBuffer()[0], 0x39);
}

// The first byte is the type and the other four are the param in little-endian order: CF FC FC 00
// reads back as 0x00FCFCCF.
TEST_F(HubTest, PingCodecWritesTheFiveKeepAliveBytes) {
    NetStream s;
    ClientNet::EncodeTcpPing(s, TcpPing{});
    EXPECT_EQ(std::vector<std::uint8_t>(s.array(), s.array() + s.WritePos()),
              (std::vector<std::uint8_t>{0xFB, 0xCF, 0xFC, 0xFC, 0x00}));
    TcpPing back;
    // Clears the defaults first, since they equal the expected values and would hide a decoder
    // that did nothing.
    back.type = 0;
    back.param = 0;
    ClientNet::DecodeTcpPing(s, back);
    EXPECT_EQ(back.type, 0xFB);
    EXPECT_EQ(back.param, 0x00FCFCCF);
}

// At 100 seconds a ping would be overdue, but without a gate link the flag is set to answered and
// lastSendTime stays at 0.
TEST_F(HubTest, UpdatePingWithoutGateMarksAnsweredAndSendsNothing) {
    hub.bRecvPingRet = false;
    hub.SetClock([] { return 100.0f; });
    hub.UpdatePing();
    EXPECT_TRUE(hub.bRecvPingRet);
    EXPECT_EQ(hub.lastSendTime, 0.0f);
}

}  // namespace
}  // namespace client::Net
