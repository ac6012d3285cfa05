// DevPeer: a small scriptable login, gate and race server on the socket library, for tests and local
// runs. Each role listens on its own port (0 picks one); packets use the client's 8-byte header.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "native/cdll/cdll.h"

namespace fray::devpeer {

enum class Role { Login = 0, Gate = 1, RaceTcp = 2, RaceUdp = 3 };

/// One packet as the peer received it (header included).
struct PeerPacket {
    std::uint32_t cmdId = 0;
    std::vector<std::uint8_t> bytes;
    /// The bytes after the 8-byte header (empty for shorter packets).
    std::vector<std::uint8_t> body() const;
};

/// A packet with the 8-byte header (cmdId, flag 0) and the body.
std::vector<std::uint8_t> MakePacket(std::uint32_t cmdId, std::span<const std::uint8_t> body = {});

class DevPeer {
public:
    /// Reliable UDP packets a connection may have unacknowledged before the peer holds back the rest.
    static constexpr std::int32_t kUdpWindow = 512;

    /// A scripted answer: given the packet, the packets to send back on the same connection.
    using Rule = std::function<std::vector<std::vector<std::uint8_t>>(const PeerPacket&)>;

    DevPeer();
    ~DevPeer();
    DevPeer(const DevPeer&) = delete;
    DevPeer& operator=(const DevPeer&) = delete;

    /// Listens for one role; the bound port, or -1.
    std::int32_t Listen(Role role, const std::string& ip = "127.0.0.1", std::int32_t port = 0);

    /// Packets sent to every new connection of the role, in order.
    void Greet(Role role, std::vector<std::uint8_t> packet);
    /// Answers packets of cmdId on that role (replaces an earlier rule for the same id).
    void On(Role role, std::uint32_t cmdId, Rule rule);
    /// Canned answer: always the same packet.
    void Reply(Role role, std::uint32_t cmdId, std::vector<std::uint8_t> packet);
    /// Whether gate keep-alive pings (exactly FB CF FC FC 00) are echoed; on by default. Other short
    /// gate packets are recorded like any packet.
    void AnswerPings(bool answer) { m_answerPings = answer; }

    /// Sends one packet to every connection of the role; false when there is none.
    bool Send(Role role, std::span<const std::uint8_t> packet);
    /// Closes every connection of the role.
    void Drop(Role role);

    std::vector<PeerPacket> Received(Role role);
    std::int32_t Connections(Role role);
    /// Connections accepted so far, closed ones included.
    std::int32_t Accepted(Role role);
    std::int32_t Disconnects(Role role);
    std::int32_t PingsReceived() const { return m_pings.load(); }

    /// One poll of every manager, on the calling thread.
    void Poll();
    /// Polls on a thread of the peer's own every millisecond until Stop.
    void Start();
    void Stop();

private:
    /// Packets of one connection that wait for room: what a send cannot take now goes out in later
    /// polls, in order, so a long greeting never floods the link's queue.
    struct Outbox {
        CHOCK tcp{};
        std::int32_t udp = -1;
        std::deque<std::vector<std::uint8_t>> packets;
    };
    struct RoleState {
        std::vector<CHOCK> tcpConns;
        std::vector<std::int32_t> udpConns;
        std::vector<Outbox> outboxes;
        std::vector<std::vector<std::uint8_t>> greetings;
        std::map<std::uint32_t, Rule> rules;
        std::vector<PeerPacket> received;
        std::int32_t accepted = 0;
        std::int32_t disconnects = 0;
    };

    static void TcpConnected(void* user, CHOCK* s, const char* ip, std::int32_t port);
    static void TcpRecv(void* user, CHOCK* s, const std::uint8_t* data, std::int32_t size);
    static void TcpDisconnect(void* user, CHOCK* s, std::int32_t code, std::int32_t param);
    static void UdpConnected(void* user, std::int32_t id, const char* ip, std::int32_t port);
    static void UdpRecv(void* user, std::int32_t id, const std::uint8_t* data, std::int32_t size);
    static void UdpDisconnect(void* user, std::int32_t id, std::int32_t param);

    struct TcpContext {
        DevPeer* peer;
        Role role;
    };
    void OnConnected(Role role, const CHOCK* tcp, std::int32_t udp);
    void OnPacket(Role role, const CHOCK* tcp, std::int32_t udp, const std::uint8_t* data, std::int32_t size);
    void OnDisconnected(Role role, const CHOCK* tcp, std::int32_t udp);
    /// Sends or queues one packet behind those already waiting on the connection.
    void SendTo(Role role, const CHOCK* tcp, std::int32_t udp, std::span<const std::uint8_t> packet);
    /// Hands one packet to the library: false when the link has no room for it now (a TCP send queue
    /// that is full, or kUdpWindow reliable packets not yet acknowledged); a refused packet of a link
    /// that is gone counts as done.
    bool TrySend(Role role, const Outbox& box, std::span<const std::uint8_t> packet);
    Outbox* FindOutbox(RoleState& r, const CHOCK* tcp, std::int32_t udp);
    /// Sends what waits in every outbox while the links have room.
    void DrainOutboxes();

    std::recursive_mutex m_mutex;
    TcpContext m_ctx[3];
    CdllTcp* m_tcp[3] = {nullptr, nullptr, nullptr};
    CdllUdp* m_udp = nullptr;
    RoleState m_roles[4];
    std::atomic<bool> m_answerPings{true};
    std::atomic<std::int32_t> m_pings{0};
    std::atomic<bool> m_running{false};
    std::thread m_thread;
};

}  // namespace fray::devpeer
