// The real hub against the development peer over loopback TCP and UDP.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "common/reserved_port.h"
#include "dev_peer.h"
#include "net/client_net.h"
#include "net/match_flags.h"
#include "common/log_capture.h"

namespace client::Net {
namespace {

using engine::LogType;
using fray::devpeer::DevPeer;
using fray::devpeer::MakePacket;
using fray::devpeer::Role;

// The ids are compared with what the dispatcher reports, so the hub has to hand them over
// unchanged.
constexpr std::uint32_t kGateHello = 0x04000029;
constexpr std::uint32_t kRaceFrame = 0x0E000012;

// Each test gets a fresh hub and a fresh peer. The hub's handlers only record what they are given,
// and the tests wait for those records to change while polling, then compare them with what the
// peer saw.
class LoopbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The flag is static and so outlives a test. It starts off, which sends race traffic over
        // UDP unless a test turns it on.
        MatchFlags::bTcp = false;
        peer.Start();
        ASSERT_TRUE(hub.Init());
        for (auto server : {NetServer::Login, NetServer::Gate, NetServer::Race}) {
            // The server value is captured per handler, so a record shows which link's dispatcher
            // was called and a packet delivered to the wrong one fails the test.
            hub.SetDispatcher(
                server, [this, server](std::uint32_t id, NetStream& body, std::int32_t, std::uintptr_t) {
                    // Takes just the unread part, from readPos up to WritePos, and copies it so
                    // that the record does not depend on the stream after the handler returns.
                    got.push_back({server, id,
                                   std::vector<std::uint8_t>(body.array() + body.readPos(),
                                                             body.array() + body.WritePos())});
                    return DispatchOutcome::kDelivered;
                });
        }
        hub.onGSDisconnect = [this](std::int32_t code, std::int32_t) { gateDowns.push_back(code); };
        hub.onRSConnected = [this](std::int32_t id) { raceUps.push_back(id); };
        hub.onRSDisconnect = [this](std::int32_t id, std::int32_t) { raceDowns.push_back(id); };
    }
    // Runs before the members are destroyed, so the peer has stopped while the hub still exists.
    // Resetting the flag keeps a TCP race test from changing the transport of the next test.
    void TearDown() override {
        peer.Stop();
        MatchFlags::bTcp = false;
    }
    /// Polls the hub (TCP and race) until done() or five seconds pass.
    bool Until(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < end) {
            hub.Update();
            hub.UpdateUDP();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // One last look after the deadline, without another poll, for a condition that turned true
        // during the final sleep.
        return done();
    }
    // Returns the hub's own answer, so a test can also expect a refusal. The value travels as four
    // little-endian bytes, which is why tests with values below 256 compare only the first body
    // byte.
    bool SendRace(std::int32_t value) {
        return hub.SendMessage(NetServer::Race, 0x000E0012, "", [value](NetStream& s) {
            s.Write(value);
            return s.GetCurPos();
        });
    }

    struct Got {
        NetServer server;
        std::uint32_t id;
        std::vector<std::uint8_t> body;
    };
    // Log and peer are declared ahead of the hub, so they are built before it and destroyed after
    // it.
    testsupport::LogCapture log;
    DevPeer peer;
    ClientNet hub;
    std::vector<Got> got;
    // gateDowns keeps disconnect codes, while the two race lists keep connection ids. A test that
    // needs the code of a race disconnect has to look in the log.
    std::vector<std::int32_t> gateDowns, raceUps, raceDowns;
};

TEST_F(LoopbackTest, GateDisconnectThenReconnect) {
    const std::int32_t port = peer.Listen(Role::Gate);
    ASSERT_GT(port, 0);
    // Set before connecting, because the peer sends it when a connection arrives. It is repeated
    // for the second connection, which is why the test later waits for two packets.
    peer.Greet(Role::Gate, MakePacket(kGateHello, std::vector<std::uint8_t>{1, 2}));
    hub.ConnectToGate("127.0.0.1", port);
    ASSERT_TRUE(Until([&] { return got.size() == 1; }));
    EXPECT_EQ(got[0].server, NetServer::Gate);
    EXPECT_EQ(got[0].id, kGateHello);
    EXPECT_EQ(got[0].body, (std::vector<std::uint8_t>{1, 2}));
    EXPECT_TRUE(log.Has(LogType::Log, "Connect to gate sucess"));
    // Kept to prove that the second connect produces a different socket and not the old handle
    // again.
    const CHOCK first = hub.gateSock;

    peer.Drop(Role::Gate);
    ASSERT_TRUE(Until([&] { return !gateDowns.empty(); }));
    // Once the drop has been reported, the handle must be zero and a send must return false
    // instead of using the dead link.
    EXPECT_EQ(hub.gateSock.pSock, 0u);
    EXPECT_FALSE(hub.SendMessage(NetServer::Gate, 0x00040012, "", [](NetStream&) { return 0; }));

    hub.ConnectToGate("127.0.0.1", port);
    ASSERT_TRUE(Until([&] { return got.size() == 2; }));
    EXPECT_FALSE(CallCPlusPlus::SameSock(first, hub.gateSock));
    EXPECT_TRUE(hub.SendMessage(NetServer::Gate, 0x00040012, "", [](NetStream&) { return 0; }));
    ASSERT_TRUE(Until([&] { return !peer.Received(Role::Gate).empty(); }));
    // A writer that adds nothing yields a packet equal to one made from the id alone.
    EXPECT_EQ(peer.Received(Role::Gate)[0].bytes, MakePacket(0x00040012));
    // Still one: neither the reconnect nor the send may report the old drop a second time.
    EXPECT_EQ(gateDowns.size(), 1u);
}

// The link never came up, so the hub has to know from the pending connect which handler the
// failure belongs to. The missing error line shows that it was not treated as an unknown socket.
TEST_F(LoopbackTest, FailedConnectReachesItsLinkHandler) {
    const cdll_test::ReservedPort closed(SOCK_STREAM);
    ASSERT_GT(closed.port(), 0);
    hub.ConnectToGate("127.0.0.1", closed.port());
    ASSERT_TRUE(Until([&] { return !gateDowns.empty(); }));
    EXPECT_EQ(gateDowns[0], CDLL_CODE_CONNECT_FAILED);
    EXPECT_FALSE(log.Has(LogType::Error, "unkonw sock disconnect"));
}

TEST_F(LoopbackTest, GatePingAnsweredThenTimedOut) {
    const std::int32_t port = peer.Listen(Role::Gate);
    float now = 10.0f;
    // The hub reads the time from this variable, so the 15 second steps are taken by assignment
    // and nothing has to sleep through them.
    hub.SetClock([&] { return now; });
    hub.ConnectToGate("127.0.0.1", port);
    ASSERT_TRUE(Until([&] { return hub.gateSock.pSock != 0; }));

    hub.UpdatePing();  // before 15 s of real time: nothing
    EXPECT_EQ(hub.lastSendTime, 0.0f);
    // lastSendTime is still 0, so at 10 the gap was too short, while at 20 it is past 15 and the
    // first ping goes out.
    now = 20.0f;
    hub.UpdatePing();
    EXPECT_EQ(hub.lastSendTime, 20.0f);
    EXPECT_FALSE(hub.bRecvPingRet);
    // Moved on before polling, since the answer is timed when a poll handles it: 20.25 - 20 =
    // 0.25.
    now = 20.25f;
    ASSERT_TRUE(Until([&] { return hub.bRecvPingRet; }));
    EXPECT_EQ(peer.PingsReceived(), 1);
    EXPECT_FLOAT_EQ(hub.gateRtt(), 0.25f);

    peer.AnswerPings(false);
    // Exactly 15 s after the ping sent at 20, so the second one is due.
    now = 35.0f;
    hub.UpdatePing();
    // Waiting for the ping to arrive makes sure that the silence which follows comes from the peer
    // and not from a ping that was never sent.
    ASSERT_TRUE(Until([&] { return peer.PingsReceived() == 2; }));
    now = 49.0f;
    hub.UpdatePing();  // still inside the 15 s
    EXPECT_TRUE(gateDowns.empty());
    // The ping left at 35, so 49 is 14 s later and keeps the link, while 50 reaches the 15 s limit
    // and closes it.
    now = 50.0f;
    hub.UpdatePing();
    EXPECT_TRUE(log.Has(LogType::Log, "Ping TimeOut Disconnect"));
    EXPECT_EQ(hub.gateSock.pSock, 0u);
    // The handle is cleared inside UpdatePing, but the handler is waited for with further polls,
    // and its code tells a local close from a drop by the peer.
    ASSERT_TRUE(Until([&] { return !gateDowns.empty(); }));
    EXPECT_EQ(gateDowns[0], CDLL_CODE_CLOSED_LOCALLY);
    now = 51.0f;
    hub.UpdatePing();  // no gate link left: no new ping
    // Waits until the peer has lost the connection, so that a stray third ping would have had time
    // to be counted.
    ASSERT_TRUE(Until([&] { return peer.Connections(Role::Gate) == 0; }));
    EXPECT_EQ(peer.PingsReceived(), 2);
}

TEST_F(LoopbackTest, UdpRaceLinkOverEnet) {
    const std::int32_t port = peer.Listen(Role::RaceUdp);
    ASSERT_GT(port, 0);
    // -1 is the answer while there is no race link, which keeps it apart from a measured time of 0
    // or more.
    EXPECT_EQ(hub.PingTime(), -1.0f);
    ASSERT_TRUE(hub.InitUDP());
    EXPECT_FALSE(SendRace(1));  // UDP side up, no race connection yet
    ASSERT_TRUE(hub.ConnectToRaceUdpServer("127.0.0.1", port));
    // The two ends of an ENet handshake finish at different moments, so both are awaited before
    // traffic starts.
    ASSERT_TRUE(Until([&] { return hub.isUdpConnect() && peer.Connections(Role::RaceUdp) == 1; }));
    EXPECT_EQ(raceUps, std::vector<std::int32_t>{hub.raceSockID});

    // All twenty are accepted without a poll in between. The polls in the wait that follows let
    // them go out, and they must arrive in sending order.
    for (std::int32_t i = 0; i < 20; ++i) ASSERT_TRUE(SendRace(i));
    ASSERT_TRUE(Until([&] { return peer.Received(Role::RaceUdp).size() == 20; }));
    const auto received = peer.Received(Role::RaceUdp);
    for (std::int32_t i = 0; i < 20; ++i) EXPECT_EQ(received[static_cast<std::size_t>(i)].body()[0], i);

    ASSERT_TRUE(peer.Send(Role::RaceUdp, MakePacket(kRaceFrame, std::vector<std::uint8_t>{9, 0, 0, 0})));
    ASSERT_TRUE(Until([&] { return !got.empty(); }));
    EXPECT_EQ(got[0].server, NetServer::Race);
    EXPECT_GE(hub.PingTime(), 0.0f);
    EXPECT_GE(hub.PacketLost(), 0.0f);

    hub.DisconnectUDP();
    EXPECT_FALSE(hub.isUdpConnect());
    // The hub counts itself as disconnected at once, but the peer learns of it only through the
    // network, hence the wait.
    ASSERT_TRUE(Until([&] { return peer.Disconnects(Role::RaceUdp) == 1; }));
    hub.DisconnectUDP();  // nothing left to drop
    // A disconnect asked for by the caller is not reported through the race handler, in contrast
    // to a drop by the server.
    EXPECT_TRUE(raceDowns.empty());
}

TEST_F(LoopbackTest, ALongReliableRaceGreetingArrivesWholeAndInOrder) {
    constexpr std::int32_t kPackets = 60000;
    const std::int32_t port = peer.Listen(Role::RaceUdp);
    for (std::int32_t i = 0; i < kPackets; ++i) {
        // The packet's index is its body, copied in and out in native byte order, so a lost,
        // repeated or swapped packet shows up as a mismatch at its position.
        std::uint8_t body[4];
        std::memcpy(body, &i, 4);
        peer.Greet(Role::RaceUdp, MakePacket(kRaceFrame, body));
    }
    ASSERT_TRUE(hub.InitUDP());
    ASSERT_TRUE(hub.ConnectToRaceUdpServer("127.0.0.1", port));
    // Until() gives up after five seconds, so this test polls by itself with 30 s to spare, and
    // drives only the race side.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (got.size() < kPackets && std::chrono::steady_clock::now() < end) {
        hub.UpdateUDP();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Must stop the test on a shortfall, because the loop below indexes got up to kPackets.
    ASSERT_EQ(got.size(), static_cast<std::size_t>(kPackets));
    for (std::int32_t i = 0; i < kPackets; ++i) {
        std::int32_t value = -1;
        std::memcpy(&value, got[static_cast<std::size_t>(i)].body.data(), 4);
        ASSERT_EQ(value, i);
    }
}

TEST_F(LoopbackTest, UdpRaceServerDropReachesRaceHandler) {
    const std::int32_t port = peer.Listen(Role::RaceUdp);
    ASSERT_TRUE(hub.InitUDP());
    ASSERT_TRUE(hub.ConnectToRaceUdpServer("127.0.0.1", port));
    ASSERT_TRUE(Until([&] { return hub.isUdpConnect() && peer.Connections(Role::RaceUdp) == 1; }));
    // Read while the link is up, to compare with the id the handler gets after the drop.
    const std::int32_t id = hub.raceSockID;
    peer.Drop(Role::RaceUdp);
    ASSERT_TRUE(Until([&] { return !raceDowns.empty(); }));
    EXPECT_EQ(raceDowns[0], id);
    EXPECT_FALSE(hub.isUdpConnect());
}

TEST_F(LoopbackTest, RacePollOnAPickThreadWhileTheMainThreadWatchesTheLink) {
    const std::int32_t port = peer.Listen(Role::RaceUdp);
    ASSERT_TRUE(hub.InitUDP());
    ASSERT_TRUE(hub.ConnectToRaceUdpServer("127.0.0.1", port));
    ASSERT_TRUE(Until([&] { return hub.isUdpConnect() && peer.Connections(Role::RaceUdp) == 1; }));
    const std::int32_t id = hub.raceSockID;
    std::atomic<bool> stop{false};
    // The handler may append to raceDowns from this thread, so the main thread leaves that list
    // alone until after join(). The thread has its own time limit and ends even if stop is never
    // set.
    std::thread pick([&] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!stop.load() && std::chrono::steady_clock::now() < end) {
            hub.UpdateUDP();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    peer.Drop(Role::RaceUdp);
    // Until() is not used here, as it would poll from the main thread too. This loop only reads
    // the link state while the other thread does the polling.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    bool dropped = false;
    while (!dropped && std::chrono::steady_clock::now() < end) {
        dropped = !hub.isUdpConnect();
        if (!dropped) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        (void)hub.gateRtt();  // a status display reads the link figures meanwhile
    }
    stop = true;
    // Joined before the assertion: a failing ASSERT returns from the test, and destroying a
    // std::thread that is still joinable ends the whole process.
    pick.join();
    ASSERT_TRUE(dropped);
    EXPECT_EQ(raceDowns, std::vector<std::int32_t>{id});
}

TEST_F(LoopbackTest, FailedUdpRaceConnectReachesRaceHandler) {
    const cdll_test::ReservedPort silent(SOCK_DGRAM);  // takes the datagrams, never answers
    ASSERT_GT(silent.port(), 0);
    EXPECT_FALSE(hub.ConnectToRaceUdpServer("127.0.0.1", silent.port()));  // no UDP side yet
    ASSERT_TRUE(hub.InitUDP());
    ASSERT_TRUE(hub.ConnectToRaceUdpServer("127.0.0.1", silent.port()));
    ASSERT_TRUE(Until([&] { return !raceDowns.empty(); }));  // the hub's connect time-out is 1 s
    // The attempt already has a positive id, although the connection never came up and
    // onRSConnected was not called.
    EXPECT_GE(raceDowns[0], 1);
    // The fixture's handler drops the code, so the time-out is checked through the log line, which
    // holds id and code.
    EXPECT_TRUE(log.Has(LogType::Log, "OnNetUdpDisconnect " + std::to_string(raceDowns[0]) + ":" +
                                          std::to_string(CDLL_CODE_CONNECT_TIMEOUT)));
    EXPECT_FALSE(hub.isUdpConnect());
    EXPECT_TRUE(raceUps.empty());
    hub.OnNetUdpDisconnect(raceDowns[0], 0);  // that connect is over: its id is foreign now
    // The late call with a finished id must not reach the handler again.
    EXPECT_EQ(raceDowns.size(), 1u);
}

TEST_F(LoopbackTest, RaceOverTcpUsesTheTcpSideForPollAndSend) {
    const std::int32_t port = peer.Listen(Role::RaceTcp);
    ASSERT_TRUE(hub.InitUDP());  // a UDP side from an earlier race must not capture the sends
    // Set after InitUDP and before connecting, so both transports exist and only the flag decides
    // which one the race poll and SendRace use.
    MatchFlags::bTcp = true;
    ASSERT_TRUE(hub.ConnectToRaceServer("127.0.0.1", port));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Until() would also call Update() and could hide a race poll that does nothing for TCP.
    while (hub.raceSock.pSock == 0 && std::chrono::steady_clock::now() < end) {
        hub.UpdateUDP();  // the race poll alone drives the TCP side now
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_NE(hub.raceSock.pSock, 0u);
    EXPECT_TRUE(log.Has(LogType::Log, "Connect to RaceServer TCP sucess"));
    // Over TCP the handler gets the socket's dwAllocID, where the UDP link reports raceSockID.
    EXPECT_EQ(raceUps, std::vector<std::int32_t>{static_cast<std::int32_t>(hub.raceSock.dwAllocID)});
    ASSERT_TRUE(SendRace(5));
    ASSERT_TRUE(Until([&] { return peer.Received(Role::RaceTcp).size() == 1; }));
    EXPECT_EQ(peer.Received(Role::RaceTcp)[0].body()[0], 5);
    ASSERT_TRUE(peer.Send(Role::RaceTcp, MakePacket(kRaceFrame)));
    ASSERT_TRUE(Until([&] { return !got.empty(); }));
    EXPECT_EQ(got[0].server, NetServer::Race);
}

TEST_F(LoopbackTest, LoginLinkExchange) {
    const std::int32_t port = peer.Listen(Role::Login);
    // The peer answers whenever this request id comes in, so the reply can arrive only after the
    // send below.
    peer.Reply(Role::Login, 0x00020029, MakePacket(0x02000012, std::vector<std::uint8_t>{0, 0, 0, 0}));
    hub.ConnecttoLS("127.0.0.1", port);
    // The connect completes during polling, so the send has to wait for a nonzero handle.
    ASSERT_TRUE(Until([&] { return hub.loginSock.pSock != 0; }));
    ASSERT_TRUE(hub.SendMessage(NetServer::Login, 0x00020029, "", [](NetStream& s) {
        s.WriteString("account");
        return s.GetCurPos();
    }));
    ASSERT_TRUE(Until([&] { return !got.empty(); }));
    EXPECT_EQ(got[0].server, NetServer::Login);
    EXPECT_EQ(got[0].id, 0x02000012u);
    const auto sent = peer.Received(Role::Login);
    ASSERT_EQ(sent.size(), 1u);
    // Two bytes of length count, then the seven letters of "account".
    EXPECT_EQ(sent[0].body().size(), 2u + 7u);
}

TEST_F(LoopbackTest, SendsFromTwoThreadsNeverMixInTheSharedSendBuffer) {
    const std::int32_t port = peer.Listen(Role::Gate);
    hub.ConnectToGate("127.0.0.1", port);
    ASSERT_TRUE(Until([&] { return hub.gateSock.pSock != 0; }));
    constexpr std::int32_t kPerThread = 300;
    auto sender = [this](std::uint8_t tag) {
        for (std::int32_t i = 0; i < kPerThread; ++i) {
            // Each body is 64 copies of the thread's tag plus a four-byte counter, 68 bytes in
            // all. The result is not checked here, since a refused send would leave the total
            // below 600 and fail the wait.
            hub.SendMessage(NetServer::Gate, 0x00040012, "", [tag, i](NetStream& s) {
                for (int k = 0; k < 64; ++k) s.Write(static_cast<std::uint8_t>(tag));
                s.Write(i);
                return s.GetCurPos();
            });
            if (i % 16 == 0) hub.Update();  // polls share the lock with the sends
        }
    };
    std::thread other(sender, std::uint8_t{0xAA});
    // The main thread runs the same loop at the same time with another tag, so the two compete for
    // the buffer.
    sender(0x55);
    other.join();
    ASSERT_TRUE(Until([&] { return peer.Received(Role::Gate).size() == 2 * kPerThread; }));
    // Packets of the two threads may arrive in any interleaving. What must hold is that one body
    // never contains both 0x55 and 0xAA.
    for (const auto& p : peer.Received(Role::Gate)) {
        const auto body = p.body();
        ASSERT_EQ(body.size(), 68u);
        EXPECT_TRUE(
            std::all_of(body.begin(), body.begin() + 64, [&](std::uint8_t b) { return b == body[0]; }));
    }
}

}  // namespace
}  // namespace client::Net
