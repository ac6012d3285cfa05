// A plain socket-library UDP client for the servers' tests: it records what arrives.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <thread>
#include <vector>

#include "native/cdll/cdll.h"
#include "wire.h"

namespace fray::devpeer {

// The library gets this object's address for its callbacks, so the client must stay where it is
// until it is destroyed. Packets are kept whole, headers included, and never removed.
struct RawUdpClient {
    CdllUdp* udp = nullptr;
    std::int32_t id = -1;
    bool connected = false;
    bool disconnected = false;
    std::vector<std::vector<std::uint8_t>> packets;

    RawUdpClient() {
        const CdllUdpHandlers h{this, &OnConnected, &OnRecv, &OnDisconnect};
        udp = CdllUdpCreate(&h);
    }
    ~RawUdpClient() { CdllUdpDestroy(udp); }
    // Success is judged by the callback, not by the returned id. The flag is never reset, so a new
    // connection needs a new client.
    bool Connect(std::int32_t port) {
        id = CdllUdpConnect(udp, "127.0.0.1", port, 1000, 20480);
        return Until([this] { return connected; });
    }
    void Send(std::span<const std::uint8_t> bytes) {
        CdllUdpSend(udp, id, bytes.data(), static_cast<std::int32_t>(bytes.size()));
    }
    /// Sends a packet with the 8-byte header.
    void SendPacket(std::uint32_t cmdId, std::span<const std::uint8_t> body) {
        WireWriter w;
        w.U32(cmdId).U32(0).Bytes(body);
        Send(w.bytes());
    }
    /// Polls until the condition holds or 5 s have passed.
    bool Until(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // A condition that already holds returns without polling, and it is tested once more after
        // the deadline so that a packet from the last round still counts.
        while (!done() && std::chrono::steady_clock::now() < end) {
            CdllUdpUpdate(udp);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    /// Packets whose first 4 bytes are `head`.
    std::vector<std::vector<std::uint8_t>> With(std::uint32_t head) const {
        // The matches are copies and stay valid while more packets arrive. Packets under 4 bytes
        // are skipped before their head is read.
        std::vector<std::vector<std::uint8_t>> out;
        for (const auto& p : packets)
            if (p.size() >= 4 && WireReader(p).U32() == head) out.push_back(p);
        return out;
    }

    static void OnConnected(void* u, std::int32_t, const char*, std::int32_t) {
        static_cast<RawUdpClient*>(u)->connected = true;
    }
    static void OnRecv(void* u, std::int32_t, const std::uint8_t* d, std::int32_t n) {
        // Copies the bytes, so the record does not depend on the library's buffer after the
        // callback returns.
        static_cast<RawUdpClient*>(u)->packets.emplace_back(d, d + n);
    }
    static void OnDisconnect(void* u, std::int32_t, std::int32_t) {
        static_cast<RawUdpClient*>(u)->disconnected = true;
    }
};

}  // namespace fray::devpeer
