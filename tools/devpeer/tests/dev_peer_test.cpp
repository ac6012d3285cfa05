// The development peer against a plain socket-library client over loopback.
#include "dev_peer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace fray::devpeer {
namespace {

struct UdpClient {
    std::int32_t connected = 0;
    std::vector<std::uint32_t> sequence;  // the 32-bit value each packet's body starts with
    bool intact = true;                   // every packet had the greeting's id and length

    static void OnConnected(void* u, std::int32_t, const char*, std::int32_t) {
        ++static_cast<UdpClient*>(u)->connected;
    }
    static void OnRecv(void* u, std::int32_t, const std::uint8_t* d, std::int32_t n) {
        auto* self = static_cast<UdpClient*>(u);
        if (n != 12) {
            self->intact = false;
            return;
        }
        std::uint32_t value = 0;
        std::memcpy(&value, d + 8, 4);
        self->sequence.push_back(value);
    }
};

TEST(DevPeerUdpTest, ALargeReliableGreetingArrivesWholeAndInOrder) {
    constexpr std::uint32_t kPackets = 60000;
    DevPeer peer;
    const std::int32_t port = peer.Listen(Role::RaceUdp);
    ASSERT_GT(port, 0);
    for (std::uint32_t i = 0; i < kPackets; ++i) {
        std::uint8_t body[4];
        std::memcpy(body, &i, 4);
        peer.Greet(Role::RaceUdp, MakePacket(0x0E000012, body));
    }
    peer.Start();

    UdpClient client;
    const CdllUdpHandlers handlers{&client, &UdpClient::OnConnected, &UdpClient::OnRecv, nullptr};
    CdllUdp* udp = CdllUdpCreate(&handlers);
    ASSERT_GE(CdllUdpConnect(udp, "127.0.0.1", port, 2000, 20480), 1);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (client.sequence.size() < kPackets && std::chrono::steady_clock::now() < end) {
        CdllUdpUpdate(udp);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    CdllUdpDestroy(udp);
    peer.Stop();

    EXPECT_EQ(client.connected, 1);
    EXPECT_TRUE(client.intact);
    ASSERT_EQ(client.sequence.size(), kPackets);
    for (std::uint32_t i = 0; i < kPackets; ++i) ASSERT_EQ(client.sequence[i], i);
}

// A greeting larger than the library's TCP send queue goes out as the queue drains, not cut off.
TEST(DevPeerTcpTest, AGreetingBeyondTheSendQueueArrivesWhole) {
    constexpr int kPackets = 24;  // 24 MiB: beyond the 8 MiB a connection may queue and the kernel's buffers
    DevPeer peer;
    const std::int32_t port = peer.Listen(Role::Gate);
    ASSERT_GT(port, 0);
    for (int i = 0; i < kPackets; ++i) {
        std::vector<std::uint8_t> body(CDLL_MAX_FRAME_SIZE - 8, static_cast<std::uint8_t>(i));
        peer.Greet(Role::Gate, MakePacket(0x04000029, body));
    }
    peer.Start();

    struct Received {
        std::vector<std::uint8_t> marks;  // the fill byte of each packet
        bool whole = true;
    } got;
    CdllTcpHandlers h{};
    h.user = &got;
    h.recv = [](void* u, CHOCK*, const std::uint8_t* d, std::int32_t n) {
        auto* g = static_cast<Received*>(u);
        if (n != CDLL_MAX_FRAME_SIZE) g->whole = false;
        g->marks.push_back(d[n - 1]);
    };
    CdllTcp* tcp = CdllTcpCreate(&h);
    ASSERT_TRUE(CdllTcpConnect(tcp, "127.0.0.1", port, 1000, 4096));
    // Nothing is read until the peer has sent its greeting: the whole of it has to wait on its side.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (peer.Accepted(Role::Gate) == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    while (got.marks.size() < kPackets && std::chrono::steady_clock::now() < end) {
        CdllTcpUpdate(tcp);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    CdllTcpDestroy(tcp);
    peer.Stop();
    EXPECT_TRUE(got.whole);
    ASSERT_EQ(got.marks.size(), std::size_t{kPackets});
    for (int i = 0; i < kPackets; ++i) EXPECT_EQ(got.marks[static_cast<std::size_t>(i)], i);
}

}  // namespace
}  // namespace fray::devpeer
