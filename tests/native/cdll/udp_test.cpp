// UDP links of the socket library over loopback ENet: connect, ordered reliable delivery, statistics.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "common/reserved_port.h"
#include "native/cdll/cdll.h"

namespace {

// Runs UDP links between two managers on loopback and checks delivery, counters and the ways a
// link ends. As with TCP, callbacks fill a recorder found through the user pointer, and the
// fixture polls both managers until a condition holds. Links are named by integer ids instead of
// handles, and each manager hands out its own, so a test uses the id given by the side it calls. A
// send needs a finished handshake, which is why most tests connect the pair first.
struct UdpRecorder {
    std::vector<std::int32_t> connected;
    std::vector<std::int32_t> connectedPort;
    std::vector<std::pair<std::int32_t, std::vector<std::uint8_t>>> received;
    std::vector<std::pair<std::int32_t, std::int32_t>> disconnected;

    CdllUdpHandlers Handlers() {
        CdllUdpHandlers h{};
        h.user = this;
        h.connected = [](void* u, std::int32_t id, const char*, std::int32_t port) {
            static_cast<UdpRecorder*>(u)->connected.push_back(id);
            static_cast<UdpRecorder*>(u)->connectedPort.push_back(port);
        };
        h.recv = [](void* u, std::int32_t id, const std::uint8_t* d, std::int32_t n) {
            static_cast<UdpRecorder*>(u)->received.emplace_back(id, std::vector<std::uint8_t>(d, d + n));
        };
        h.disconnect = [](void* u, std::int32_t id, std::int32_t param) {
            static_cast<UdpRecorder*>(u)->disconnected.emplace_back(id, param);
        };
        return h;
    }
};

// Destroys both managers in TearDown, while the recorders their handlers point to still exist.
class UdpTest : public ::testing::Test {
protected:
    void SetUp() override {
        const CdllUdpHandlers hs = serverSide.Handlers(), hc = clientSide.Handlers();
        server = CdllUdpCreate(&hs);
        client = CdllUdpCreate(&hc);
    }
    void TearDown() override {
        CdllUdpDestroy(client);
        CdllUdpDestroy(server);
    }
    bool Pump(const std::function<bool()>& done, int seconds = 5) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end) {
            CdllUdpUpdate(server);
            CdllUdpUpdate(client);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // A last look once the time is up, so the result reflects the state after the final poll.
        return done();
    }
    void ConnectPair() {
        ASSERT_TRUE(CdllUdpListen(server, "127.0.0.1", 0, 4, &port));
        ASSERT_GT(port, 0);
        // The id is given at once, before the handshake; the connected callback later repeats it.
        // Valid ids start at 1.
        id = CdllUdpConnect(client, "127.0.0.1", port, 4000, 20480);
        ASSERT_GE(id, 1);
        ASSERT_TRUE(Pump([&] { return !clientSide.connected.empty() && !serverSide.connected.empty(); }));
    }

    UdpRecorder serverSide, clientSide;
    CdllUdp* server = nullptr;
    CdllUdp* client = nullptr;
    std::int32_t port = 0;
    std::int32_t id = -1;
};

TEST_F(UdpTest, ConnectThenOrderedReliablePacketsBothWays) {
    ConnectPair();
    EXPECT_EQ(clientSide.connected[0], id);
    EXPECT_EQ(clientSide.connectedPort[0], port);
    // All fifty are queued without a poll in between, so they are in flight together and the first
    // byte of each reveals any reordering.
    for (std::uint8_t i = 0; i < 50; ++i) {
        const std::uint8_t pkt[] = {i, static_cast<std::uint8_t>(i * 3)};
        ASSERT_TRUE(CdllUdpSend(client, id, pkt, 2));
    }
    ASSERT_TRUE(Pump([&] { return serverSide.received.size() == 50; }));
    for (std::uint8_t i = 0; i < 50; ++i) EXPECT_EQ(serverSide.received[i].second[0], i);
    // The server's own id for this link. It need not equal the client's, so replies must use it.
    const std::int32_t peer = serverSide.connected[0];
    const std::uint8_t reply[] = {9, 9, 9};
    ASSERT_TRUE(CdllUdpSend(server, peer, reply, 3));
    ASSERT_TRUE(Pump([&] { return clientSide.received.size() == 1; }));
    EXPECT_EQ(clientSide.received[0].first, id);
    EXPECT_EQ(clientSide.received[0].second.size(), 3u);
    EXPECT_GE(CdllUdpPingTime(client, id), 0.0f);
    const float loss = CdllUdpPacketLost(client, id);
    // The bounds also rule out -1, the answer for an unknown id.
    EXPECT_GE(loss, 0.0f);
    EXPECT_LE(loss, 100.0f);
}

TEST_F(UdpTest, PendingSendsCountWhatThePeerHasNotAcknowledged) {
    ConnectPair();
    EXPECT_EQ(CdllUdpPendingSends(client, id), 0);
    // An id that was never given out answers -1, which keeps it apart from 0, a link with nothing
    // pending.
    EXPECT_EQ(CdllUdpPendingSends(client, 77), -1);
    const std::uint8_t pkt[] = {1, 2, 3};
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(CdllUdpSend(client, id, pkt, 3));
    // No poll has run since the sends, so no acknowledgement can have been handled yet.
    EXPECT_GE(CdllUdpPendingSends(client, id), 30) << "sent, not yet acknowledged";
    // Arrival alone is not enough: the acknowledgements travel back afterwards, so the count
    // reaches zero only some polls later.
    ASSERT_TRUE(
        Pump([&] { return serverSide.received.size() == 30 && CdllUdpPendingSends(client, id) == 0; }));
}

TEST_F(UdpTest, PacketsBeyondTheSizeHintArriveWhole) {
    ConnectPair();
    std::vector<std::uint8_t> big(60000);
    // A changing pattern, so that pieces joined in the wrong order are likely to show: byte 37 is
    // 259 cut to 8 bits, which is 3. At 60000 bytes the packet is well beyond the 20480 given at
    // connect.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i * 7);
    ASSERT_TRUE(
        CdllUdpSend(server, serverSide.connected[0], big.data(), static_cast<std::int32_t>(big.size())));
    ASSERT_TRUE(Pump([&] { return clientSide.received.size() == 1; }));
    EXPECT_EQ(clientSide.received[0].second, big);
}

TEST_F(UdpTest, UnknownIdsAnswerMinusOneAndRefuseSends) {
    EXPECT_EQ(CdllUdpPingTime(client, 77), -1.0f);
    EXPECT_EQ(CdllUdpPacketLost(client, 77), -1.0f);
    const std::uint8_t b = 1;
    EXPECT_FALSE(CdllUdpSend(client, 77, &b, 1));
}

TEST_F(UdpTest, SendBeforeConnectedIsRefused) {
    ASSERT_TRUE(CdllUdpListen(server, "127.0.0.1", 0, 4, &port));
    id = CdllUdpConnect(client, "127.0.0.1", port, 4000, 20480);
    const std::uint8_t b = 1;
    // Neither side has been polled, so the handshake cannot have finished; the id exists but does
    // not accept data yet.
    EXPECT_FALSE(CdllUdpSend(client, id, &b, 1));
}

TEST_F(UdpTest, LocalDisconnectReachesThePeerWithoutLocalCallback) {
    ConnectPair();
    CdllUdpDisconnect(client, id);
    ASSERT_TRUE(Pump([&] { return !serverSide.disconnected.empty(); }));
    EXPECT_EQ(serverSide.disconnected[0].first, serverSide.connected[0]);
    // Unlike a TCP link, one closed locally raises no callback on its own side, so the caller must
    // do its own cleanup.
    EXPECT_TRUE(clientSide.disconnected.empty());
    CdllUdpDisconnect(client, id);  // a second drop is harmless
    // The id is forgotten by now and answers like one that never existed.
    EXPECT_EQ(CdllUdpPingTime(client, id), -1.0f);
}

TEST_F(UdpTest, ConnectWithNobodyListeningTimesOut) {
    const cdll_test::ReservedPort silent(SOCK_DGRAM);  // takes the datagrams, never answers
    ASSERT_GT(silent.port(), 0);
    id = CdllUdpConnect(client, "127.0.0.1", silent.port(), 200, 20480);
    // Starting the connect still gives a valid id, as UDP cannot tell at this point that nobody
    // answers.
    ASSERT_GE(id, 1);
    ASSERT_TRUE(Pump([&] { return !clientSide.disconnected.empty(); }));
    EXPECT_TRUE(clientSide.connected.empty());
    EXPECT_EQ(clientSide.disconnected[0].first, id);
    // The callback's last argument carries the reason, here the timeout, and a failed connect
    // reports no connection first.
    EXPECT_EQ(clientSide.disconnected[0].second, CDLL_CODE_CONNECT_TIMEOUT);
}

}  // namespace
