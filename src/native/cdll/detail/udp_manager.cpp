/*
 * Carries packets over ENet for outgoing and accepted links, each known to the caller by an
 * integer id that is also stored in the ENet peer's data field. An outgoing link owns a host with
 * a single peer, while accepted links share the host that listens. Update services the hosts under
 * m_mutex, where Service turns ENet events into m_pending and m_pendingBytes, then drops ended
 * links and runs the callbacks with the lock released. Links that ended are only marked during the
 * walk, by a null peer, and destroyed after it.
 */
#include "native/cdll/detail/udp_manager.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "native/cdll/detail/log.h"
#include "native/cdll/detail/socket_util.h"

namespace cdll {
namespace {

// Bounds the work for one host in one Update; further events wait for the next one.
constexpr int kMaxEventsPerHost = 1024;
// A poll's packet store is kept for the next poll up to this size; a larger one is freed.
constexpr std::size_t kMaxKeptBytes = 1 << 20;

// The first call decides: its result is kept, so a failed initialisation is not tried again and
// later Listen and Connect calls fail early.
bool InitEnet() {
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] { ok = enet_initialize() == 0; });
    return ok;
}

bool ToEnetAddress(const char* ip, std::int32_t port, ENetAddress& out) {
    sockaddr_storage addr{};
    socklen_t len = 0;
    if (!ResolveAddress(ip, port, addr, len) || addr.ss_family != AF_INET) return false;  // ENet 1.3 is IPv4
    // ENet keeps the host in network byte order, as sin_addr does, but the port in host order, so
    // neither is converted.
    out.host = reinterpret_cast<sockaddr_in*>(&addr)->sin_addr.s_addr;
    out.port = static_cast<enet_uint16>(port);
    return true;
}

std::string EnetHostText(const ENetAddress& a) {
    char text[INET_ADDRSTRLEN] = {};
    in_addr in{};
    in.s_addr = a.host;
    inet_ntop(AF_INET, &in, text, sizeof(text));
    return text;
}

// Reads back the id that Connect or Service stored in the peer; a peer whose data is null gives 0.
std::int32_t PeerId(const ENetPeer* peer) {
    return static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(peer->data));
}

}  // namespace

UdpManager::UdpManager(const CdllUdpHandlers& handlers) : m_handlers(handlers) {
    if (!InitEnet()) Log("udp: ENet initialisation failed");
}

// Links go first, because accepted peers live inside the listening hosts and must not be touched
// once those are destroyed. The remote sides are told at once, but no disconnect callback runs.
UdpManager::~UdpManager() {
    std::lock_guard lock(m_mutex);
    for (auto& [id, link] : m_links) {
        if (link.peer != nullptr) enet_peer_disconnect_now(link.peer, 0);
        if (link.ownHost != nullptr) enet_host_destroy(link.ownHost);
    }
    m_links.clear();
    for (ENetHost* h : m_listenHosts) enet_host_destroy(h);
}

bool UdpManager::Listen(const char* ip, std::int32_t port, std::int32_t maxPeers, std::int32_t* boundPort) {
    if (!InitEnet()) return false;
    ENetAddress addr{};
    if (!ToEnetAddress(ip, port, addr)) {
        Log(std::string("udp listen: bad address ") + (ip ? ip : "(null)"));
        return false;
    }
    // At least one peer slot, one channel, and no bandwidth limit in either direction, which is
    // what the two zeros mean to ENet.
    ENetHost* host = enet_host_create(&addr, static_cast<std::size_t>(maxPeers > 0 ? maxPeers : 1), 1, 0, 0);
    if (host == nullptr) {
        Log("udp listen: cannot bind " + std::string(ip) + ":" + std::to_string(port));
        return false;
    }
    ENetAddress bound{};
    // Port 0 lets the system choose, so the actual port is read back from the socket.
    enet_socket_get_address(host->socket, &bound);
    if (boundPort != nullptr) *boundPort = bound.port;
    std::lock_guard lock(m_mutex);
    m_listenHosts.push_back(host);
    return true;
}

// The values are kept for links made later and applied at once to present ones. Negative figures
// become 0, so a call with -1, 5000, 30000 changes only the minimum and maximum from ENet's
// defaults.
void UdpManager::SetTimeout(std::int32_t limit, std::int32_t minimum, std::int32_t maximum) {
    std::lock_guard lock(m_mutex);
    m_timeoutLimit = limit > 0 ? limit : 0;
    m_timeoutMin = minimum > 0 ? minimum : 0;
    m_timeoutMax = maximum > 0 ? maximum : 0;
    for (auto& [id, link] : m_links)
        if (link.peer != nullptr) ApplyTimeout(link.peer);
}

void UdpManager::ApplyTimeout(ENetPeer* peer) const {
    // Zero keeps ENet's default for that value.
    enet_peer_timeout(peer, static_cast<enet_uint32>(m_timeoutLimit), static_cast<enet_uint32>(m_timeoutMin),
                      static_cast<enet_uint32>(m_timeoutMax));
}

// Returns an id as soon as the request is on its way; success, refusal or timeout follows as a
// callback from Update. On -1 there is no link and no callback. The host is built before the lock
// is taken, since nothing else knows it yet.
std::int32_t UdpManager::Connect(const char* ip, std::int32_t port, std::int32_t timeoutMs,
                                 std::int32_t bufferSize) {
    if (!InitEnet()) return -1;
    ENetAddress addr{};
    if (!ToEnetAddress(ip, port, addr)) {
        Log(std::string("udp connect: bad address ") + (ip ? ip : "(null)"));
        return -1;
    }
    ENetHost* host = enet_host_create(nullptr, 1, 1, 0, 0);
    if (host == nullptr) return Log("udp connect: cannot create a host"), -1;
    // The buffer size is only a hint: packets up to the TCP frame limit are accepted, so a large
    // reconnect or report packet is not lost to a smaller figure.
    host->maximumPacketSize =
        static_cast<std::size_t>(bufferSize > CDLL_MAX_FRAME_SIZE ? bufferSize : CDLL_MAX_FRAME_SIZE);
    ENetPeer* peer = enet_host_connect(host, &addr, 1, 0);
    if (peer == nullptr) {
        enet_host_destroy(host);
        return Log("udp connect: no peer"), -1;
    }
    std::lock_guard lock(m_mutex);
    const std::int32_t id = m_nextId++;
    if (m_nextId <= 0) m_nextId = 1;
    // Set before the host is first serviced, because Service finds the link of an event only
    // through this id.
    peer->data = reinterpret_cast<void*>(static_cast<std::intptr_t>(id));
    ApplyTimeout(peer);
    Link link;
    link.ownHost = host;
    link.peer = peer;
    link.ip = ip;
    link.port = port;
    link.deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 10000);
    m_links.emplace(id, std::move(link));
    // Sends the connect request now; otherwise it would wait until the next Update services the
    // host.
    enet_host_flush(host);
    return id;
}

// Data is copied into a reliable packet on channel 0, so packets of a link arrive in order. True
// means queued with ENet, not received by the other side.
bool UdpManager::Send(std::int32_t id, const std::uint8_t* data, std::int32_t size) {
    if (size < 0 || (size > 0 && data == nullptr)) return false;
    std::lock_guard lock(m_mutex);
    auto it = m_links.find(id);
    // A connected link has a peer whenever the lock is free: Update drops links whose peer became
    // null before it releases the lock.
    if (it == m_links.end() || !it->second.connected) return false;
    ENetPacket* packet = enet_packet_create(data, static_cast<std::size_t>(size), ENET_PACKET_FLAG_RELIABLE);
    if (packet == nullptr) return false;
    if (enet_peer_send(it->second.peer, 0, packet) != 0) {
        // ENet takes over the packet only when enet_peer_send succeeds; after a failure it still
        // belongs to this method.
        enet_packet_destroy(packet);
        return false;
    }
    enet_host_flush(it->second.peer->host);
    return true;
}

// The caller holds m_mutex. A timeout of 0 handles what has arrived without waiting. With
// listening set, a connect event creates a link; otherwise it completes the one that Connect
// stored.
void UdpManager::Service(ENetHost* host, bool listening) {
    ENetEvent ev;
    for (int n = 0; n < kMaxEventsPerHost; ++n) {
        const int rc = enet_host_service(host, &ev, 0);
        if (rc <= 0) {
            if (rc < 0) Log("udp: service failed");
            return;
        }
        switch (ev.type) {
            case ENET_EVENT_TYPE_CONNECT: {
                if (listening) {
                    const std::int32_t id = m_nextId++;
                    if (m_nextId <= 0) m_nextId = 1;
                    ev.peer->data = reinterpret_cast<void*>(static_cast<std::intptr_t>(id));
                    ApplyTimeout(ev.peer);
                    Link link;
                    link.peer = ev.peer;
                    link.connected = true;
                    link.ip = EnetHostText(ev.peer->address);
                    link.port = ev.peer->address.port;
                    // Queued before the link is moved into the map, as the move may leave link.ip
                    // empty.
                    m_pending.push_back({Event::Connected, id, link.ip, link.port, 0, 0, 0});
                    m_links.emplace(id, std::move(link));
                } else {
                    auto it = m_links.find(PeerId(ev.peer));
                    if (it == m_links.end()) break;
                    it->second.connected = true;
                    m_pending.push_back(
                        {Event::Connected, it->first, it->second.ip, it->second.port, 0, 0, 0});
                }
                break;
            }
            case ENET_EVENT_TYPE_RECEIVE: {
                const std::int32_t id = PeerId(ev.peer);
                if (m_links.count(id) != 0) {
                    m_pending.push_back(
                        {Event::Recv, id, {}, 0, m_pendingBytes.size(), ev.packet->dataLength, 0});
                    // The bytes are copied because the packet is destroyed right below. The event
                    // keeps the offset taken before this insert, which stays right when the store
                    // reallocates.
                    m_pendingBytes.insert(m_pendingBytes.end(), ev.packet->data,
                                          ev.packet->data + ev.packet->dataLength);
                }
                // A received packet belongs to the receiver, so it is freed even when its link is
                // no longer known.
                enet_packet_destroy(ev.packet);
                break;
            }
            case ENET_EVENT_TYPE_DISCONNECT: {
                const std::int32_t id = PeerId(ev.peer);
                auto it = m_links.find(id);
                if (it == m_links.end()) break;
                const bool wasConnected = it->second.connected;
                // The remote's own disconnect value wins when it is not zero: 7 is reported as 7.
                // With 0, a link that had connected reports CDLL_CODE_TIMEOUT and one that had not
                // reports CDLL_CODE_CONNECT_FAILED.
                const std::int32_t param = ev.data != 0   ? static_cast<std::int32_t>(ev.data)
                                           : wasConnected ? CDLL_CODE_TIMEOUT
                                                          : CDLL_CODE_CONNECT_FAILED;
                m_pending.push_back({Event::Disconnected, id, {}, 0, 0, 0, param});
                // The peer is reset by ENet; an own host is destroyed after the walk over hosts.
                it->second.peer = nullptr;
                break;
            }
            case ENET_EVENT_TYPE_NONE:
                break;
        }
    }
}

void UdpManager::Update() {
    std::vector<Event> events;
    std::vector<std::uint8_t> bytes;
    {
        std::lock_guard lock(m_mutex);
        // Served before the walk over m_links, because accepting a peer inserts into that map.
        for (ENetHost* h : m_listenHosts) Service(h, true);
        const auto now = std::chrono::steady_clock::now();
        // Ids are collected and dropped after the walk, since erasing the current entry would
        // break the loop.
        std::vector<std::int32_t> dead;
        for (auto& [id, link] : m_links) {
            if (link.ownHost != nullptr && link.peer != nullptr) Service(link.ownHost, false);
            // Also catches accepted links, whose peer was set to null while their listening host
            // was served above. The deadline below concerns outgoing links only, as accepted ones
            // start out connected.
            if (link.peer == nullptr) {
                dead.push_back(id);
            } else if (!link.connected && now >= link.deadline) {
                Log("udp connect to " + link.ip + ":" + std::to_string(link.port) + " timed out");
                m_pending.push_back({Event::Disconnected, id, {}, 0, 0, 0, CDLL_CODE_CONNECT_TIMEOUT});
                // A reset tells neither the remote nor this side, so the event is queued by hand.
                // The null peer then keeps Drop from disconnecting it again, leaving only the host
                // to destroy.
                enet_peer_reset(link.peer);
                link.peer = nullptr;
                dead.push_back(id);
            }
        }
        for (std::int32_t id : dead) Drop(id);
        // Events and bytes leave together, because each packet event is an offset into this very
        // store.
        events.swap(m_pending);
        bytes.swap(m_pendingBytes);
    }
    Dispatch(events, bytes);
    // The storage serves the next poll, unless a callback queued work meanwhile or a burst left it
    // large.
    events.clear();
    bytes.clear();
    std::lock_guard lock(m_mutex);
    if (m_pending.empty()) m_pending.swap(events);
    if (m_pendingBytes.empty() && bytes.capacity() <= kMaxKeptBytes) m_pendingBytes.swap(bytes);
}

// Queues no event: Update has already queued one for the links it drops, and a local Disconnect
// gets none. An accepted link has no ownHost, so the listening host and its other peers live on.
// The caller holds m_mutex.
void UdpManager::Drop(std::int32_t id) {
    auto it = m_links.find(id);
    if (it == m_links.end()) return;
    if (it->second.peer != nullptr) {
        enet_peer_disconnect_now(it->second.peer, 0);
    }
    if (it->second.ownHost != nullptr) enet_host_destroy(it->second.ownHost);
    m_links.erase(it);
}

// The link is gone when this returns, and no disconnect callback follows, unlike in TcpManager. A
// batch already being dispatched is a separate list and is not filtered.
void UdpManager::Disconnect(std::int32_t id) {
    std::lock_guard lock(m_mutex);
    Drop(id);
    // Events of this link still queued from an earlier walk are dropped with it.
    std::erase_if(m_pending, [id](const Event& e) { return e.id == id; });
}

// Adds commands not yet sent to those sent but not acknowledged; -1 means the link is unknown.
// These are ENet commands rather than packets: a packet too large for one datagram is split and
// counts once per fragment.
std::int32_t UdpManager::PendingSends(std::int32_t id) {
    std::lock_guard lock(m_mutex);
    auto it = m_links.find(id);
    if (it == m_links.end() || it->second.peer == nullptr) return -1;
    ENetPeer* peer = it->second.peer;
    const std::size_t n =
        enet_list_size(&peer->outgoingCommands) + enet_list_size(&peer->sentReliableCommands);
    return static_cast<std::int32_t>(std::min<std::size_t>(n, 0x7FFFFFFF));
}

// ENet's smoothed round trip in milliseconds, or -1 for an unknown link.
float UdpManager::PingTime(std::int32_t id) {
    std::lock_guard lock(m_mutex);
    auto it = m_links.find(id);
    if (it == m_links.end() || it->second.peer == nullptr) return -1.0f;
    return static_cast<float>(it->second.peer->roundTripTime);
}

float UdpManager::PacketLost(std::int32_t id) {
    std::lock_guard lock(m_mutex);
    auto it = m_links.find(id);
    if (it == m_links.end() || it->second.peer == nullptr) return -1.0f;
    // ENet stores the loss as a fraction of ENET_PEER_PACKET_LOSS_SCALE, which is 65536, so a
    // stored 32768 becomes 50 percent.
    return static_cast<float>(it->second.peer->packetLoss) * 100.0f /
           static_cast<float>(ENET_PEER_PACKET_LOSS_SCALE);
}

// Runs without the lock held by this manager's Update, so callbacks may call back into it. Address
// text and packet bytes are valid only during the call, as Update clears both lists afterwards. An
// exception is logged and the next event still runs.
void UdpManager::Dispatch(const std::vector<Event>& events, const std::vector<std::uint8_t>& bytes) {
    for (const auto& e : events) {
        try {
            switch (e.kind) {
                case Event::Connected:
                    if (m_handlers.connected)
                        m_handlers.connected(m_handlers.user, e.id, e.ip.c_str(), e.port);
                    break;
                case Event::Recv:
                    if (m_handlers.recv)
                        m_handlers.recv(m_handlers.user, e.id, bytes.data() + e.dataOff,
                                        static_cast<std::int32_t>(e.dataLen));
                    break;
                case Event::Disconnected:
                    if (m_handlers.disconnect) m_handlers.disconnect(m_handlers.user, e.id, e.param);
                    break;
            }
        } catch (const std::exception& ex) {
            Log(std::string("udp callback failed: ") + ex.what());
        } catch (...) {
            Log("udp callback failed");
        }
    }
}

}  // namespace cdll
