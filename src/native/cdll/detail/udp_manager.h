// UDP connection manager over ENet: reliable ordered packets on channel 0, one client host per
// outgoing connection and one host per listening address.
#pragma once

#include <enet/enet.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "native/cdll/cdll.h"

namespace cdll {

class UdpManager {
public:
    explicit UdpManager(const CdllUdpHandlers& handlers);
    ~UdpManager();
    UdpManager(const UdpManager&) = delete;
    UdpManager& operator=(const UdpManager&) = delete;

    bool Listen(const char* ip, std::int32_t port, std::int32_t maxPeers, std::int32_t* boundPort);
    void SetTimeout(std::int32_t limit, std::int32_t minimum, std::int32_t maximum);
    std::int32_t Connect(const char* ip, std::int32_t port, std::int32_t timeoutMs, std::int32_t bufferSize);
    bool Send(std::int32_t id, const std::uint8_t* data, std::int32_t size);
    void Update();
    void Disconnect(std::int32_t id);
    std::int32_t PendingSends(std::int32_t id);
    float PingTime(std::int32_t id);
    float PacketLost(std::int32_t id);

private:
    struct Link {
        ENetHost* ownHost = nullptr;  // the client host of an outgoing link; null for accepted peers
        ENetPeer* peer = nullptr;
        bool connected = false;
        std::string ip;
        std::int32_t port = 0;
        std::chrono::steady_clock::time_point deadline;
    };
    struct Event {
        enum Kind { Connected, Recv, Disconnected } kind;
        std::int32_t id;
        std::string ip;
        std::int32_t port = 0;
        /// A received packet: its place in the poll's byte store (m_pendingBytes).
        std::size_t dataOff = 0;
        std::size_t dataLen = 0;
        std::int32_t param = 0;
    };

    void Service(ENetHost* host, bool listening);
    void Drop(std::int32_t id);
    void ApplyTimeout(ENetPeer* peer) const;
    void Dispatch(const std::vector<Event>& events, const std::vector<std::uint8_t>& bytes);

    CdllUdpHandlers m_handlers;
    std::recursive_mutex m_mutex;
    std::map<std::int32_t, Link> m_links;
    std::vector<ENetHost*> m_listenHosts;
    std::vector<Event> m_pending;
    /// The bytes of the pending packets, one store per poll instead of one allocation per packet.
    std::vector<std::uint8_t> m_pendingBytes;
    std::int32_t m_nextId = 1;
    std::int32_t m_timeoutLimit = 0, m_timeoutMin = 0, m_timeoutMax = 0;
};

}  // namespace cdll
