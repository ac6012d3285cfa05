/*
 * Groups waiting peers into matches and tells each one where its lockstep server is. Poll pumps
 * the UDP host, whose events reach the static callbacks and then OnPacket. That method moves a
 * peer from unkeyed to keyed to waiting, and TryMatch sends the results once enough peers wait.
 * The callbacks take no lock themselves and count on Poll holding the mutex that guards m_peers.
 * Call Listen before Start, which runs Poll on a thread until Stop.
 */
#include "match_server.h"

#include <algorithm>
#include <chrono>

#include <nlohmann/json.hpp>

#include "wire.h"

namespace fray::devpeer {
namespace {

constexpr std::int32_t kRequest = 0, kRejected = 1, kCancel = 50, kResult = 1000;
constexpr std::int32_t kMaxText = 20480;

}  // namespace

bool PresentsKey(std::span<const std::uint8_t> packet, const std::string& key) {
    WireReader r(packet);
    const std::int32_t length = r.I32();
    const auto bytes = r.Bytes(length);
    // A short packet, trailing bytes or a different length sets diff at once, yet the loop still
    // runs over the common length. For a three-byte key the one accepted packet is 7 bytes long:
    // the length 3, then the key.
    unsigned diff = r.ok() && r.left() == 0 && bytes.size() == key.size() ? 0u : 1u;
    for (std::size_t i = 0; i < std::min(bytes.size(), key.size()); ++i)
        diff |= static_cast<unsigned>(bytes[i] ^ static_cast<unsigned char>(key[i]));
    return diff == 0;
}

MatchServer::MatchServer(DevMatchSettings settings, MatchServerOptions options)
    : m_settings(std::move(settings)), m_options(std::move(options)) {
    const CdllUdpHandlers handlers{this, &OnConnected, &OnRecv, &OnDisconnect};
    m_udp = CdllUdpCreate(&handlers);
}

MatchServer::~MatchServer() {
    // The polling thread must be joined before the host it uses is destroyed.
    Stop();
    CdllUdpDestroy(m_udp);
}

std::int32_t MatchServer::Listen() {
    std::lock_guard lock(m_mutex);
    std::int32_t bound = -1;
    if (!CdllUdpListen(m_udp, m_settings.bind.c_str(), m_settings.port, 32, &bound)) return -1;
    return bound;
}

void MatchServer::Start() {
    // A second Start changes nothing. Assigning to a std::thread that is still joinable would end
    // the program.
    if (m_running.exchange(true)) return;
    m_thread = std::thread([this] {
        while (m_running) {
            Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
}

void MatchServer::Stop() {
    m_running = false;
    if (m_thread.joinable()) m_thread.join();
}

void MatchServer::Poll() {
    std::lock_guard lock(m_mutex);
    CdllUdpUpdate(m_udp);
    const double now = MonotonicSeconds();
    for (Peer& peer : m_peers) {
        // Runs after the update, so a key that came in during this step counts before the deadline
        // is tested. Departed peers keep their entry with id -1, hence the id test.
        if (peer.id < 1 || peer.keyed || now <= peer.keyDeadline) continue;
        ++m_refused;
        CdllUdpDisconnect(m_udp, peer.id);
        peer.id = -1;
    }
}

std::int32_t MatchServer::waitingPeers() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    std::int32_t count = 0;
    for (const Peer& peer : m_peers)
        if (peer.id >= 1 && peer.waiting) ++count;
    return count;
}

MatchServer::Peer* MatchServer::Find(std::int32_t id) {
    for (Peer& peer : m_peers)
        if (peer.id == id) return &peer;
    return nullptr;
}

void MatchServer::OnConnected(void* user, std::int32_t id, const char*, std::int32_t) {
    auto* self = static_cast<MatchServer*>(user);
    Peer peer;
    peer.id = id;
    peer.keyDeadline = MonotonicSeconds() + self->m_options.keyTimeout;
    self->m_peers.push_back(peer);
}

void MatchServer::OnRecv(void* user, std::int32_t id, const std::uint8_t* data, std::int32_t size) {
    auto* self = static_cast<MatchServer*>(user);
    if (Peer* peer = self->Find(id); peer != nullptr && size >= 0)
        self->OnPacket(*peer, std::span<const std::uint8_t>(data, static_cast<std::size_t>(size)));
}

void MatchServer::OnDisconnect(void* user, std::int32_t id, std::int32_t) {
    auto* self = static_cast<MatchServer*>(user);
    if (Peer* peer = self->Find(id)) {
        // The entry is marked, not erased, so references and pointers into m_peers stay valid. A
        // peer refused earlier already has id -1, so Find misses it here.
        peer->id = -1;
        peer->waiting = false;
    }
}

void MatchServer::Send(const Peer& peer, std::int32_t code, const std::string& text) {
    WireWriter w;
    w.I32(code).I32(static_cast<std::int32_t>(text.size()));
    w.Bytes(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    CdllUdpSend(m_udp, peer.id, w.bytes().data(), static_cast<std::int32_t>(w.bytes().size()));
}

void MatchServer::OnPacket(Peer& peer, std::span<const std::uint8_t> packet) {
    if (!peer.keyed) {
        if (!PresentsKey(packet, m_settings.connectKey)) {
            ++m_refused;
            CdllUdpDisconnect(m_udp, peer.id);
            peer.id = -1;
            return;
        }
        peer.keyed = true;
        // The key packet gets no reply. Only packets after it are read as requests.
        return;
    }
    WireReader r(packet);
    const std::int32_t code = r.I32();
    const std::int32_t length = r.I32();
    const auto bytes =
        length >= 1 && length <= 2 * kMaxText ? r.Bytes(length) : std::span<const std::uint8_t>{};
    const nlohmann::json msg = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (code == kCancel) {
        peer.waiting = false;
        return;
    }
    // A repeated request from a waiting peer is ignored, so its first data stands.
    if (code != kRequest || peer.waiting) return;
    // The order matters: contains must come before operator[], which on a const json object
    // requires the key to exist. A rejected peer stays connected and may ask again.
    if (!msg.is_object() || !msg.contains("matchCount") || msg["matchCount"] != m_options.matchCount ||
        !msg.contains("data") || !msg["data"].is_object()) {
        ++m_rejected;
        Send(peer, kRejected, " ");
        return;
    }
    peer.waiting = true;
    peer.requestJson = msg["data"].dump();
    TryMatch();
}

void MatchServer::TryMatch() {
    std::vector<Peer*> group;
    // Takes the first waiting peers in order of connection, not of request.
    for (Peer& peer : m_peers)
        if (peer.id >= 1 && peer.waiting && static_cast<std::int32_t>(group.size()) < m_options.matchCount)
            group.push_back(&peer);
    if (static_cast<std::int32_t>(group.size()) < m_options.matchCount) return;
    nlohmann::json clients = nlohmann::json::array();
    for (const Peer* peer : group) clients.push_back(nlohmann::json::parse(peer->requestJson));
    for (std::size_t i = 0; i < group.size(); ++i) {
        // ordered_json writes the keys in the order they are set here, where plain json would sort
        // them.
        nlohmann::ordered_json result;
        result["serverIp"] = m_options.lockstepIp;
        result["serverPort"] = m_options.lockstepPort;
        result["clientId"] = static_cast<std::int32_t>(i);
        // Each client gets its own number: the first match of two hands out 7919 and 7920. The
        // clientId is also the peer's index in the clients list, which is the same for the whole
        // group.
        result["clientHashKey"] = m_nextHash++;
        result["connectKey"] = m_options.lockstepKey;
        result["clients"] = clients;
        Send(*group[i], kResult, result.dump());
        group[i]->waiting = false;
    }
    ++m_matches;
}

}  // namespace fray::devpeer
