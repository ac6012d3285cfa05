// TCP links of the socket library over loopback: framing, connect and disconnect reports.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "common/reserved_port.h"
#include "native/cdll/cdll.h"
#include "native/cdll/detail/tcp_manager.h"

namespace {

// Runs real TCP links over loopback and checks what the library reports for them. A recorder turns
// the C callbacks into lists; a test sends or closes through one manager, polls until the lists
// hold what it waits for, and then compares them. Callbacks arrive during the polls on the test's
// own thread, so the lists need no lock, and nothing is recorded unless somebody polls. Other
// tests write raw bytes or use a plain socket to control framing, and the last one drives the
// process-wide flat calls.
struct Recorder {
    struct Recv {
        CHOCK sock;
        std::vector<std::uint8_t> data;
    };
    // The three connect lists grow together, so one index describes the same link in each.
    std::vector<CHOCK> connected;
    std::vector<std::string> connectedIp;
    std::vector<std::int32_t> connectedPort;
    std::vector<Recv> received;
    std::vector<std::pair<CHOCK, std::int32_t>> disconnected;
    std::size_t receivedAtDisconnect = 0;  // packets delivered when the last disconnect came
    bool throwOnRecv = false;

    // The lambdas capture nothing, so they convert to C function pointers and find their recorder
    // through the user pointer. The recorder must therefore stay at its address for as long as the
    // manager can call back.
    CdllTcpHandlers Handlers() {
        CdllTcpHandlers h{};
        h.user = this;
        h.connected = [](void* u, CHOCK* s, const char* ip, std::int32_t port) {
            auto* r = static_cast<Recorder*>(u);
            r->connected.push_back(*s);
            r->connectedIp.emplace_back(ip);
            r->connectedPort.push_back(port);
        };
        h.recv = [](void* u, CHOCK* s, const std::uint8_t* d, std::int32_t n) {
            auto* r = static_cast<Recorder*>(u);
            // The bytes are copied, so the record does not depend on how long the library's buffer
            // lives.
            r->received.push_back({*s, std::vector<std::uint8_t>(d, d + n)});
            // Thrown after the packet is stored, so a test can still count packets whose handler
            // failed.
            if (r->throwOnRecv) throw std::runtime_error("handler failure");
        };
        h.disconnect = [](void* u, CHOCK* s, std::int32_t code, std::int32_t) {
            auto* r = static_cast<Recorder*>(u);
            r->disconnected.emplace_back(*s, code);
            r->receivedAtDisconnect = r->received.size();
        };
        return h;
    }
};

// A listening side and a connecting side, each with its own manager and recorder. The managers are
// destroyed in TearDown, before the recorders go as members, so a callback raised during
// destruction still finds its recorder.
class TcpTest : public ::testing::Test {
protected:
    void SetUp() override {
        const CdllTcpHandlers hs = serverSide.Handlers(), hc = clientSide.Handlers();
        server = CdllTcpCreate(&hs);
        client = CdllTcpCreate(&hc);
    }
    void TearDown() override {
        CdllTcpDestroy(client);
        CdllTcpDestroy(server);
    }
    // Polls both managers until done() or five seconds pass.
    bool Pump(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            // Both ends live on this thread, so each round must poll both; waiting on one alone
            // could stall the exchange.
            CdllTcpUpdate(server);
            CdllTcpUpdate(client);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    // Gives in-flight bytes time to arrive.
    void Settle() {
        // The condition never holds, so the whole 50 ms is spent polling. Used where a test must
        // show that something did not happen.
        Pump([] { return false; }, std::chrono::milliseconds(50));
    }
    // Leaves one link open, at index 0 of both connected lists. A failed assertion here returns
    // only from this helper, not from the calling test.
    void ConnectPair() {
        // Port 0 lets the system pick a free port, which comes back in port, so parallel runs do
        // not collide.
        ASSERT_TRUE(CdllTcpListen(server, "127.0.0.1", 0, &port));
        ASSERT_GT(port, 0);
        ASSERT_TRUE(CdllTcpConnect(client, "127.0.0.1", port, 1000, 4096));
        // The two sides may report the link in different polls, so both are awaited before a test
        // reads index 0 of either list.
        ASSERT_TRUE(Pump([&] { return !clientSide.connected.empty() && !serverSide.connected.empty(); }));
    }

    Recorder serverSide, clientSide;
    CdllTcp* server = nullptr;
    CdllTcp* client = nullptr;
    std::int32_t port = 0;
};

TEST_F(TcpTest, ConnectReportsTheGivenAddressAndDeliversWholePackets) {
    ConnectPair();
    EXPECT_EQ(clientSide.connectedIp[0], "127.0.0.1");
    EXPECT_EQ(clientSide.connectedPort[0], port);
    EXPECT_NE(clientSide.connected[0].pSock, 0u);

    // 70000 bytes exceed both the 4096 given at connect and what a 16-bit length could hold, so
    // the packet must be put together from several reads. The empty vector checks that a
    // zero-length packet is still delivered as a packet.
    const std::vector<std::uint8_t> a = {1, 2, 3}, b(70000, 0x42), empty;
    const CHOCK c = clientSide.connected[0];
    EXPECT_EQ(CdllTcpSend(client, &c, a.data(), 3), 0);
    EXPECT_EQ(CdllTcpSend(client, &c, b.data(), static_cast<std::int32_t>(b.size())), 0);
    EXPECT_EQ(CdllTcpSend(client, &c, empty.data(), 0), 0);
    ASSERT_TRUE(Pump([&] { return serverSide.received.size() == 3; }));
    EXPECT_EQ(serverSide.received[0].data, a);
    EXPECT_EQ(serverSide.received[1].data, b);
    EXPECT_TRUE(serverSide.received[2].data.empty());

    const CHOCK s = serverSide.connected[0];
    EXPECT_EQ(CdllTcpSend(server, &s, a.data(), 3), 0);
    ASSERT_TRUE(Pump([&] { return clientSide.received.size() == 1; }));
    // The receive callback must name the same handle the connect callback gave, in both fields,
    // since callers match links by it.
    EXPECT_EQ(clientSide.received[0].sock.pSock, c.pSock);
    EXPECT_EQ(clientSide.received[0].sock.dwAllocID, c.dwAllocID);
}

TEST_F(TcpTest, AnyReceiveBufferFigureStillCarriesWholePackets) {
    ASSERT_TRUE(CdllTcpListen(server, "127.0.0.1", 0, &port));
    // A negative, a zero, an ordinary and the largest possible figure: none may break framing or
    // make the connect fail.
    const std::int32_t sizes[] = {-5, 0, 4096, std::numeric_limits<std::int32_t>::max()};
    for (std::int32_t size : sizes) {
        SCOPED_TRACE(size);
        // Emptied so that index 0 means this round's link. Assigning keeps the object's address,
        // so the user pointer held by the client manager stays valid. The server's recorder is not
        // reset, which is why its count is taken beforehand and its newest entries are read with
        // back().
        clientSide = Recorder{};
        ASSERT_TRUE(CdllTcpConnect(client, "127.0.0.1", port, 1000, size));
        ASSERT_TRUE(Pump([&] { return !clientSide.connected.empty(); }));
        const std::size_t before = serverSide.received.size();
        const std::vector<std::uint8_t> p(5000, 0x17);
        const CHOCK c = clientSide.connected[0];
        ASSERT_EQ(CdllTcpSend(client, &c, p.data(), static_cast<std::int32_t>(p.size())), 0);
        ASSERT_TRUE(Pump([&] { return serverSide.received.size() == before + 1; }));
        EXPECT_EQ(serverSide.received.back().data, p);
        // Read only after the packet has arrived: the server has then reported this round's link,
        // so the last entry is the right one.
        const CHOCK srv = serverSide.connected.back();
        ASSERT_EQ(CdllTcpSend(server, &srv, p.data(), static_cast<std::int32_t>(p.size())), 0);
        ASSERT_TRUE(Pump([&] { return clientSide.received.size() == 1; }));
        EXPECT_EQ(clientSide.received[0].data, p);
    }
}

TEST_F(TcpTest, FrameSplitAcrossReadsAndManyFramesInOneRead) {
    ConnectPair();
    const CHOCK s = serverSide.connected[0];
    // Each frame is a four-byte length, lowest byte first, then the body. These two bytes are half
    // of the length 5; the next piece completes it and brings "he", and the last brings "llo"
    // followed by two whole frames of lengths 1 and 2.
    const std::uint8_t head[] = {5, 0};
    const std::uint8_t rest[] = {0, 0, 'h', 'e'};
    const std::uint8_t tail[] = {'l', 'l', 'o', 1, 0, 0, 0, 'x', 2, 0, 0, 0, 'y', 'z'};
    EXPECT_EQ(CdllTcpSendRaw(server, &s, head, sizeof(head)), 0);
    Settle();  // the client sees two bytes: no packet yet
    EXPECT_TRUE(clientSide.received.empty());
    EXPECT_EQ(CdllTcpSendRaw(server, &s, rest, sizeof(rest)), 0);
    // The length is now known, but only two of its five body bytes are here, so still nothing may
    // be delivered.
    Settle();
    EXPECT_TRUE(clientSide.received.empty());
    EXPECT_EQ(CdllTcpSendRaw(server, &s, tail, sizeof(tail)), 0);
    ASSERT_TRUE(Pump([&] { return clientSide.received.size() == 3; }));
    EXPECT_EQ(clientSide.received[0].data, (std::vector<std::uint8_t>{'h', 'e', 'l', 'l', 'o'}));
    EXPECT_EQ(clientSide.received[1].data, (std::vector<std::uint8_t>{'x'}));
    EXPECT_EQ(clientSide.received[2].data, (std::vector<std::uint8_t>{'y', 'z'}));
}

TEST_F(TcpTest, OversizedFrameClosesTheLink) {
    ConnectPair();
    const CHOCK s = serverSide.connected[0];
    // Read lowest byte first this is 0x7FFFFFFF, or 2147483647: the largest positive 32-bit
    // length, so it tests the size limit and not the handling of a negative number.
    const std::uint8_t huge[] = {0xFF, 0xFF, 0xFF, 0x7F};
    CdllTcpSendRaw(server, &s, huge, sizeof(huge));
    ASSERT_TRUE(Pump([&] { return !clientSide.disconnected.empty(); }));
    EXPECT_EQ(clientSide.disconnected[0].second, CDLL_CODE_FRAME_TOO_LARGE);
    // The link is already gone from the count when its disconnect has been reported.
    EXPECT_EQ(CdllTcpConnectionCount(client), 0);
}

TEST_F(TcpTest, DisconnectsAreReportedOnceOnBothSides) {
    ConnectPair();
    CHOCK c = clientSide.connected[0];
    CdllTcpDisconnect(client, &c);
    EXPECT_TRUE(clientSide.disconnected.empty());  // callbacks only inside the poll
    ASSERT_TRUE(Pump([&] { return !clientSide.disconnected.empty() && !serverSide.disconnected.empty(); }));
    EXPECT_EQ(clientSide.disconnected[0].second, CDLL_CODE_CLOSED_LOCALLY);
    EXPECT_EQ(serverSide.disconnected[0].second, CDLL_CODE_CLOSED_BY_PEER);
    // The handle is stale by now. Dropping it again must do nothing, and the polling that follows
    // gives a wrong second report time to show up.
    CdllTcpDisconnect(client, &c);
    Settle();
    EXPECT_EQ(clientSide.disconnected.size(), 1u);
    const std::uint8_t one = 1;
    EXPECT_EQ(CdllTcpSend(client, &c, &one, 1), CDLL_SEND_UNKNOWN_CONNECTION);
}

TEST_F(TcpTest, StaleHandleWithOtherAllocIdIsRefused) {
    ConnectPair();
    CHOCK forged = clientSide.connected[0];
    // The socket value stays right and only the allocation id differs, so the refusal proves that
    // both fields are compared. Otherwise an old handle could reach a newer link that reuses the
    // same socket value.
    forged.dwAllocID += 100;
    const std::uint8_t one = 1;
    EXPECT_EQ(CdllTcpSend(client, &forged, &one, 1), CDLL_SEND_UNKNOWN_CONNECTION);
    CdllTcpDisconnect(client, &forged);
    // Still one link: the disconnect with the wrong id did not touch the real one.
    EXPECT_EQ(CdllTcpConnectionCount(client), 1);
}

TEST_F(TcpTest, ConnectToClosedPortReportsDisconnectWithoutConnect) {
    const cdll_test::ReservedPort closed(SOCK_STREAM);  // bound, not listening: connects are refused
    ASSERT_GT(closed.port(), 0);
    // Starting the connect succeeds even though the port refuses it; the failure comes later,
    // through the disconnect callback.
    ASSERT_TRUE(CdllTcpConnect(client, "127.0.0.1", closed.port(), 1000, 4096));
    ASSERT_TRUE(Pump([&] { return !clientSide.disconnected.empty(); }));
    EXPECT_TRUE(clientSide.connected.empty());
    EXPECT_EQ(clientSide.disconnected[0].second, CDLL_CODE_CONNECT_FAILED);
}

TEST_F(TcpTest, BadAddressIsRefusedAtOnce) {
    EXPECT_FALSE(CdllTcpConnect(client, "not an address at all", 80, 1000, 4096));
    // 70000 is above 65535, the highest port; cut to 16 bits it would silently become 4464.
    EXPECT_FALSE(CdllTcpConnect(client, "127.0.0.1", 70000, 1000, 4096));
    EXPECT_FALSE(CdllTcpConnect(client, nullptr, 80, 1000, 4096));
    // A server's message may name the address: blanks and control bytes make no host name.
    EXPECT_FALSE(CdllTcpConnect(client, "127.0.0.1\n", 80, 1000, 4096));
    EXPECT_FALSE(CdllTcpConnect(client, " 127.0.0.1", 80, 1000, 4096));
    EXPECT_EQ(CdllTcpConnectionCount(client), 0);
}

TEST_F(TcpTest, ThrowingCallbackDoesNotStopLaterPackets) {
    ConnectPair();
    clientSide.throwOnRecv = true;
    const CHOCK s = serverSide.connected[0];
    const std::uint8_t a = 1, b = 2;
    CdllTcpSend(server, &s, &a, 1);
    CdllTcpSend(server, &s, &b, 1);
    // The first handler call throws after recording, so a count of two shows the exception neither
    // escaped the poll nor cost the second packet.
    ASSERT_TRUE(Pump([&] { return clientSide.received.size() == 2; }));
    EXPECT_EQ(clientSide.received[1].data[0], 2);
}

// A flood of empty frames (4 bytes each on the wire) is cut a bounded number at a time: the work and
// the queue of one poll stay small, and everything still arrives, in order.
TEST_F(TcpTest, AFloodOfEmptyFramesIsDeliveredInBoundedPolls) {
    struct Flood {
        std::size_t empties = 0;
        std::size_t inThisPoll = 0;
        std::vector<std::string> data;  // the non-empty packets
    } flood;
    // Zero-initialised, so the connected and disconnect handlers stay null; only receiving matters
    // here.
    CdllTcpHandlers h{};
    h.user = &flood;
    h.recv = [](void* u, CHOCK*, const std::uint8_t* d, std::int32_t n) {
        auto* f = static_cast<Flood*>(u);
        ++f->inThisPoll;
        if (n == 0) {
            ++f->empties;
        } else {
            f->data.emplace_back(reinterpret_cast<const char*>(d), static_cast<std::size_t>(n));
        }
    };
    CdllTcp* receiver = CdllTcpCreate(&h);
    ASSERT_TRUE(CdllTcpListen(server, "127.0.0.1", 0, &port));
    ASSERT_TRUE(CdllTcpConnect(receiver, "127.0.0.1", port, 1000, 4096));
    // Pump polls the fixture's two managers only, so the extra receiver is polled from inside the
    // condition.
    ASSERT_TRUE(Pump([&] {
        CdllTcpUpdate(receiver);
        return !serverSide.connected.empty();
    }));

    // Every four zero bytes are the header of an empty frame, so 1048576 frames take 4 MiB, sent
    // as four blocks of 1 MiB.
    constexpr std::size_t kEmptyFrames = 1 << 20;  // 4 MiB of zero bytes
    const std::vector<std::uint8_t> zeros(1 << 20, 0);
    const CHOCK s = serverSide.connected[0];
    const std::uint8_t first[] = {'a'}, last[] = {'z'};
    // The "a" before and the "z" after the flood show that order is kept, and the "z" also marks
    // the end of the stream for the loop below.
    ASSERT_EQ(CdllTcpSend(server, &s, first, 1), 0);
    for (std::size_t sent = 0; sent < kEmptyFrames * 4; sent += zeros.size())
        ASSERT_EQ(CdllTcpSendRaw(server, &s, zeros.data(), static_cast<std::int32_t>(zeros.size())), 0);
    ASSERT_EQ(CdllTcpSend(server, &s, last, 1), 0);

    std::size_t largestPoll = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (flood.data.size() < 2 && std::chrono::steady_clock::now() < end) {
        CdllTcpUpdate(server);
        // Reset right before the receiver's poll, so the maximum measures single polls and not a
        // running total.
        flood.inThisPoll = 0;
        CdllTcpUpdate(receiver);
        largestPoll = std::max(largestPoll, flood.inThisPoll);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The fixture does not own this manager, so the test destroys it, while the flood record it
    // points to is still alive.
    CdllTcpDestroy(receiver);
    EXPECT_EQ(flood.empties, kEmptyFrames);
    EXPECT_EQ(flood.data, (std::vector<std::string>{"a", "z"}));
    // The handler counts every packet, empty or not, so this bounds all deliveries of one poll.
    EXPECT_LE(largestPoll, cdll::TcpManager::kMaxFramesPerUpdate);
}

// Frames still waiting behind the per-poll limit when the peer closes are delivered before the
// disconnect is reported.
TEST_F(TcpTest, FramesWaitingAtThePeersCloseArriveBeforeTheDisconnect) {
    ASSERT_TRUE(CdllTcpListen(server, "127.0.0.1", 0, &port));
    // A plain socket lets the test place the bytes and the close back to back, with no library
    // queue on the sending side.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    // Three full polls' worth and five more, so together with the final "z" frame at least four
    // polls are needed and frames must still be waiting after the first.
    constexpr std::size_t kEmptyFrames = 3 * cdll::TcpManager::kMaxFramesPerUpdate + 5;
    std::vector<std::uint8_t> stream(kEmptyFrames * 4, 0);
    const std::uint8_t last[] = {1, 0, 0, 0, 'z'};
    stream.insert(stream.end(), last, last + sizeof(last));
    ASSERT_EQ(send(fd, stream.data(), stream.size(), 0), static_cast<ssize_t>(stream.size()));
    close(fd);  // the close follows the bytes on the wire
    Settle();   // polls the listener too: accept, then everything may come in one read
    ASSERT_TRUE(Pump([&] { return !serverSide.disconnected.empty(); }));
    ASSERT_EQ(serverSide.received.size(), kEmptyFrames + 1);
    EXPECT_EQ(serverSide.received.back().data, std::vector<std::uint8_t>{'z'});
    // The count taken inside the disconnect callback, so a packet delivered after the report would
    // make it fall short even if the total were right.
    EXPECT_EQ(serverSide.receivedAtDisconnect, kEmptyFrames + 1);
    EXPECT_EQ(serverSide.disconnected[0].second, CDLL_CODE_CLOSED_BY_PEER);
}

// The flat interface drives one process-wide manager with plain function pointers, so its callbacks
// can only reach process-wide state; each run of the test starts it afresh.
std::vector<std::string> g_flatEvents;

TEST(CdllFlatTest, TcpRoundTripThroughTheFlatCalls) {
    g_flatEvents.clear();
    Recorder serverSide;
    CdllTcpHandlers h = serverSide.Handlers();
    CdllTcp* server = CdllTcpCreate(&h);
    std::int32_t port = 0;
    ASSERT_TRUE(CdllTcpListen(server, "127.0.0.1", 0, &port));

    // An initialisation without callbacks is refused and must not stand in the way of the proper
    // one below.
    EXPECT_FALSE(InitNet(nullptr, nullptr, nullptr));
    // Static, because the callbacks are plain function pointers and can use only variables that
    // need no capture.
    static CHOCK s_client;
    ASSERT_TRUE(InitNet(
        [](CHOCK* s, const char* ip, std::int32_t) {
            s_client = *s;
            g_flatEvents.push_back(std::string("up ") + ip);
        },
        [](CHOCK*, const std::uint8_t* d, std::int32_t n) {
            g_flatEvents.push_back("recv " + std::string(reinterpret_cast<const char*>(d), n));
        },
        [](CHOCK* s, std::int32_t code, std::int32_t) {
            g_flatEvents.push_back("down " + std::to_string(code));
            // Calls back into the library from inside its own disconnect report, for the link just
            // reported; this must neither hang nor add another event.
            Disconnect(s);
        }));
    ASSERT_TRUE(Connectto("127.0.0.1", port, 1000, 4096));
    // Waits for a total number of events since the start, not for n further ones, and gives up
    // after five seconds.
    auto pump = [&](std::size_t n) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (g_flatEvents.size() < n && std::chrono::steady_clock::now() < end) {
            Update();
            CdllTcpUpdate(server);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    pump(1);
    ASSERT_EQ(g_flatEvents.size(), 1u);
    EXPECT_EQ(g_flatEvents[0], "up 127.0.0.1");
    const std::uint8_t hi[] = {'h', 'i'};
    EXPECT_EQ(SendData(&s_client, hi, 2), 0);
    // Only the server is polled here, so the two bytes must get out without another Update call.
    ASSERT_TRUE([&] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (serverSide.received.empty() && std::chrono::steady_clock::now() < end) {
            CdllTcpUpdate(server);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return !serverSide.received.empty();
    }());
    CHOCK peer = serverSide.connected[0];
    CdllTcpSend(server, &peer, hi, 2);
    // Closed straight after the send: the client must still receive "hi", and before the close is
    // reported.
    CdllTcpDisconnect(server, &peer);
    pump(3);
    ASSERT_EQ(g_flatEvents.size(), 3u);
    EXPECT_EQ(g_flatEvents[1], "recv hi");
    EXPECT_EQ(g_flatEvents[2], "down " + std::to_string(CDLL_CODE_CLOSED_BY_PEER));
    ReleaseNetMgr();
    // With the manager released, the answer is about the missing initialisation, not about the
    // unknown link.
    EXPECT_EQ(SendData(&s_client, hi, 2), CDLL_SEND_NOT_INITIALISED);
    CdllTcpDestroy(server);
}

}  // namespace
