/*
 * Runs three TCP managers and one UDP manager, one per role, and answers their traffic from
 * scripted greetings and rules. Library events enter through the static handlers, which forward to
 * OnConnected, OnPacket and OnDisconnected. Whatever goes out passes through SendTo, which sends
 * at once or parks the packet in the connection's outbox for a later Poll to drain. One recursive
 * mutex guards the role state, so a handler or a rule can lock again on a thread that already
 * holds it. Nothing moves unless Poll is called, either by the owner or by the thread that Start
 * creates.
 */
#include "dev_peer.h"

#include <algorithm>
#include <chrono>

namespace fray::devpeer {
namespace {

constexpr std::uint8_t kPingType = 0xFB;
constexpr std::int32_t kPingSize = 5;

// Little-endian: the bytes 01 02 00 00 give 0x0201, or 513. The caller must make sure that four
// bytes are there.
std::uint32_t ReadU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Both fields must match, so a handle with the same pSock but another dwAllocID counts as a
// different connection.
bool Same(const CHOCK& a, const CHOCK& b) {
    return a.dwAllocID == b.dwAllocID && a.pSock == b.pSock;
}

}  // namespace

std::vector<std::uint8_t> PeerPacket::body() const {
    // Without this check, begin() + 8 would run past the end of a short packet.
    if (bytes.size() <= 8) return {};
    return std::vector<std::uint8_t>(bytes.begin() + 8, bytes.end());
}

// The id goes out lowest byte first, so 0x1234 becomes 34 12 00 00. Bytes 4 to 7 keep the zeros
// from the constructor, which supply the flag.
std::vector<std::uint8_t> MakePacket(std::uint32_t cmdId, std::span<const std::uint8_t> body) {
    std::vector<std::uint8_t> p(8 + body.size(), 0);
    for (int i = 0; i < 4; ++i) p[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(cmdId >> (8 * i));
    std::copy(body.begin(), body.end(), p.begin() + 8);
    return p;
}

DevPeer::DevPeer() {
    for (int i = 0; i < 3; ++i) {
        // The managers share the same static handlers, and this context is how a handler learns
        // its role. Its address is handed out, so m_ctx must stay in place for as long as the
        // managers live.
        m_ctx[i] = {this, static_cast<Role>(i)};
        CdllTcpHandlers h{&m_ctx[i], &TcpConnected, &TcpRecv, &TcpDisconnect};
        m_tcp[i] = CdllTcpCreate(&h);
    }
    CdllUdpHandlers u{this, &UdpConnected, &UdpRecv, &UdpDisconnect};
    m_udp = CdllUdpCreate(&u);
}

DevPeer::~DevPeer() {
    // The polling thread has to be joined before the managers it updates are destroyed.
    Stop();
    for (CdllTcp*& t : m_tcp) {
        CdllTcpDestroy(t);
        t = nullptr;
    }
    CdllUdpDestroy(m_udp);
}

std::int32_t DevPeer::Listen(Role role, const std::string& ip, std::int32_t port) {
    std::int32_t bound = -1;
    // RaceUdp has index 3 and m_tcp holds three entries, so this role must branch off before the
    // lookup below.
    if (role == Role::RaceUdp) return CdllUdpListen(m_udp, ip.c_str(), port, 16, &bound) ? bound : -1;
    return CdllTcpListen(m_tcp[static_cast<int>(role)], ip.c_str(), port, &bound) ? bound : -1;
}

void DevPeer::Greet(Role role, std::vector<std::uint8_t> packet) {
    std::lock_guard lock(m_mutex);
    m_roles[static_cast<int>(role)].greetings.push_back(std::move(packet));
}

void DevPeer::On(Role role, std::uint32_t cmdId, Rule rule) {
    std::lock_guard lock(m_mutex);
    m_roles[static_cast<int>(role)].rules[cmdId] = std::move(rule);
}

// Stored as an ordinary rule through On, so a later On or Reply for the same id replaces it.
void DevPeer::Reply(Role role, std::uint32_t cmdId, std::vector<std::uint8_t> packet) {
    On(role, cmdId, [packet](const PeerPacket&) { return std::vector<std::vector<std::uint8_t>>{packet}; });
}

// True means that there was a connection to send to, not that the packet has left; it may still be
// waiting in an outbox.
bool DevPeer::Send(Role role, std::span<const std::uint8_t> packet) {
    std::lock_guard lock(m_mutex);
    RoleState& r = m_roles[static_cast<int>(role)];
    if (r.tcpConns.empty() && r.udpConns.empty()) return false;
    for (const CHOCK& c : r.tcpConns) SendTo(role, &c, -1, packet);
    for (std::int32_t id : r.udpConns) SendTo(role, nullptr, id, packet);
    return true;
}

void DevPeer::Drop(Role role) {
    std::lock_guard lock(m_mutex);
    RoleState& r = m_roles[static_cast<int>(role)];
    // Waiting packets are discarded first, so no later drain tries to send them on closed links.
    r.outboxes.clear();
    for (const CHOCK& c : r.tcpConns) CdllTcpDisconnect(m_tcp[static_cast<int>(role)], &c);
    for (std::int32_t id : r.udpConns) CdllUdpDisconnect(m_udp, id);
    // UDP connections are counted and forgotten right here, while TCP entries leave the list
    // through OnDisconnected.
    if (role == Role::RaceUdp) {
        r.disconnects += static_cast<std::int32_t>(r.udpConns.size());
        r.udpConns.clear();
    }
}

// Returns a copy taken under the lock, so the caller can inspect it while polling goes on. Reading
// does not empty the log.
std::vector<PeerPacket> DevPeer::Received(Role role) {
    std::lock_guard lock(m_mutex);
    return m_roles[static_cast<int>(role)].received;
}

std::int32_t DevPeer::Connections(Role role) {
    std::lock_guard lock(m_mutex);
    const RoleState& r = m_roles[static_cast<int>(role)];
    return static_cast<std::int32_t>(r.tcpConns.size() + r.udpConns.size());
}

std::int32_t DevPeer::Accepted(Role role) {
    std::lock_guard lock(m_mutex);
    return m_roles[static_cast<int>(role)].accepted;
}

std::int32_t DevPeer::Disconnects(Role role) {
    std::lock_guard lock(m_mutex);
    return m_roles[static_cast<int>(role)].disconnects;
}

void DevPeer::Poll() {
    std::lock_guard lock(m_mutex);
    for (CdllTcp* t : m_tcp) CdllTcpUpdate(t);
    CdllUdpUpdate(m_udp);
    // Draining comes after the updates, so answers queued during this poll get another try before
    // it ends.
    DrainOutboxes();
}

void DevPeer::Start() {
    if (m_running.exchange(true)) return;
    m_thread = std::thread([this] {
        while (m_running.load()) {
            Poll();
            // Poll has released the mutex by now, which gives other threads their chance to take
            // it.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
}

// Joins the polling thread, so it must be called from a different one; a rule run by that thread
// must not call it.
void DevPeer::Stop() {
    if (!m_running.exchange(false)) return;
    if (m_thread.joinable()) m_thread.join();
}

// The tcp pointer decides which key is compared. The result points into r.outboxes and is valid
// until that vector changes.
DevPeer::Outbox* DevPeer::FindOutbox(RoleState& r, const CHOCK* tcp, std::int32_t udp) {
    for (Outbox& box : r.outboxes) {
        if (tcp != nullptr ? Same(box.tcp, *tcp) : box.udp == udp) return &box;
    }
    return nullptr;
}

bool DevPeer::TrySend(Role role, const Outbox& box, std::span<const std::uint8_t> packet) {
    const auto n = static_cast<std::int32_t>(packet.size());
    if (role != Role::RaceUdp) {
        return CdllTcpSend(m_tcp[static_cast<int>(role)], &box.tcp, packet.data(), n) != CDLL_SEND_QUEUE_FULL;
    }
    const std::int32_t pending = CdllUdpPendingSends(m_udp, box.udp);
    // With 511 packets pending one more is sent, at 512 it is refused, and a negative count falls
    // through to true, so the packet is dropped as done.
    if (pending >= kUdpWindow) return false;
    if (pending >= 0) CdllUdpSend(m_udp, box.udp, packet.data(), n);
    return true;
}

void DevPeer::SendTo(Role role, const CHOCK* tcp, std::int32_t udp, std::span<const std::uint8_t> packet) {
    RoleState& r = m_roles[static_cast<int>(role)];
    Outbox* box = FindOutbox(r, tcp, udp);
    // An outbox is created by the first packet to a connection and then kept, even when empty,
    // until the link goes or Drop clears it.
    if (box == nullptr) {
        Outbox fresh;
        if (tcp != nullptr) fresh.tcp = *tcp;
        fresh.udp = udp;
        r.outboxes.push_back(std::move(fresh));
        box = &r.outboxes.back();
    }
    // The direct send is tried just when nothing waits. Otherwise a new packet could overtake
    // older ones as soon as room appears.
    if (box->packets.empty() && TrySend(role, *box, packet)) return;
    box->packets.emplace_back(packet.begin(), packet.end());
}

void DevPeer::DrainOutboxes() {
    for (int i = 0; i < 4; ++i) {
        const auto role = static_cast<Role>(i);
        // A refusal ends the loop for that one box, so a congested connection does not hold up the
        // others.
        for (Outbox& box : m_roles[i].outboxes) {
            while (!box.packets.empty() && TrySend(role, box, box.packets.front())) box.packets.pop_front();
        }
    }
}

void DevPeer::OnConnected(Role role, const CHOCK* tcp, std::int32_t udp) {
    std::lock_guard lock(m_mutex);
    RoleState& r = m_roles[static_cast<int>(role)];
    ++r.accepted;
    if (tcp != nullptr) {
        r.tcpConns.push_back(*tcp);
    } else {
        r.udpConns.push_back(udp);
    }
    // Greetings pass through the outbox too: of 600 sent to a new UDP link with no acknowledgement
    // yet, 512 leave and 88 wait.
    for (const auto& g : r.greetings) SendTo(role, tcp, udp, g);
}

void DevPeer::OnPacket(Role role, const CHOCK* tcp, std::int32_t udp, const std::uint8_t* data,
                       std::int32_t size) {
    std::lock_guard lock(m_mutex);
    static constexpr std::uint8_t kPing[kPingSize] = {kPingType, 0xCF, 0xFC, 0xFC, 0x00};
    // A match must be exact in size and content. Pings are counted but neither recorded in
    // received nor offered to the rules.
    if (role == Role::Gate && size == kPingSize && std::equal(data, data + kPingSize, kPing)) {
        m_pings.fetch_add(1);
        if (m_answerPings.load()) SendTo(role, tcp, udp, std::span<const std::uint8_t>(data, kPingSize));
        return;
    }
    RoleState& r = m_roles[static_cast<int>(role)];
    PeerPacket p;
    // Packets too short to hold an id are filed under 0, so a rule for id 0 answers them as well.
    p.cmdId = size >= 4 ? ReadU32(data) : 0;
    p.bytes.assign(data, data + size);
    // Recorded before the rule lookup, so packets without a rule also show up in Received.
    r.received.push_back(p);
    auto it = r.rules.find(p.cmdId);
    if (it == r.rules.end()) return;
    // The rule runs with the mutex held, so a slow one delays other threads that use the peer.
    for (const auto& answer : it->second(p)) SendTo(role, tcp, udp, answer);
}

void DevPeer::OnDisconnected(Role role, const CHOCK* tcp, std::int32_t udp) {
    std::lock_guard lock(m_mutex);
    RoleState& r = m_roles[static_cast<int>(role)];
    ++r.disconnects;
    // Removes the packets still waiting, so a later connection with the same UDP id cannot inherit
    // them.
    std::erase_if(r.outboxes,
                  [&](const Outbox& box) { return tcp != nullptr ? Same(box.tcp, *tcp) : box.udp == udp; });
    if (tcp != nullptr) {
        std::erase_if(r.tcpConns, [&](const CHOCK& c) { return Same(c, *tcp); });
    } else {
        std::erase(r.udpConns, udp);
    }
}

void DevPeer::TcpConnected(void* user, CHOCK* s, const char*, std::int32_t) {
    auto* ctx = static_cast<TcpContext*>(user);
    ctx->peer->OnConnected(ctx->role, s, -1);
}
void DevPeer::TcpRecv(void* user, CHOCK* s, const std::uint8_t* data, std::int32_t size) {
    auto* ctx = static_cast<TcpContext*>(user);
    ctx->peer->OnPacket(ctx->role, s, -1, data, size);
}
void DevPeer::TcpDisconnect(void* user, CHOCK* s, std::int32_t, std::int32_t) {
    auto* ctx = static_cast<TcpContext*>(user);
    ctx->peer->OnDisconnected(ctx->role, s, -1);
}
void DevPeer::UdpConnected(void* user, std::int32_t id, const char*, std::int32_t) {
    // The UDP manager serves a single role, so its user pointer is the peer itself rather than a
    // TcpContext.
    static_cast<DevPeer*>(user)->OnConnected(Role::RaceUdp, nullptr, id);
}
void DevPeer::UdpRecv(void* user, std::int32_t id, const std::uint8_t* data, std::int32_t size) {
    static_cast<DevPeer*>(user)->OnPacket(Role::RaceUdp, nullptr, id, data, size);
}
void DevPeer::UdpDisconnect(void* user, std::int32_t id, std::int32_t) {
    static_cast<DevPeer*>(user)->OnDisconnected(Role::RaceUdp, nullptr, id);
}

}  // namespace fray::devpeer
