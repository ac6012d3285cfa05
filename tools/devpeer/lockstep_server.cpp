/*
 * Runs a lockstep match over reliable UDP: it admits peers by key, numbers the clients, starts the
 * match when all have loaded, then broadcasts the collected inputs frame by frame. Poll drives
 * everything: it lets the library deliver events to the static handlers, expires peers that showed
 * no key, and sends the frames that are due. OnPacket moves a peer through its stages and fills
 * m_pending, which TickFrames empties into the next frame. Poll holds the mutex throughout, and
 * the handlers depend on that.
 */
#include "lockstep_server.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "match_server.h"
#include "wire.h"

namespace fray::devpeer {
namespace {

// The code is the first integer of a message. Clients send kConnect, kLoaded, kInput and kReport;
// the others go from the server to the clients.
constexpr std::int32_t kConnect = 5, kCreated = 10, kLoaded = 11, kStart = 100, kInput = 110, kSync = 120,
                       kReport = 130, kDesync = 140, kStop = 1100;
constexpr std::int32_t kMaxText = 20480;

// Packs three bytes into 24 bits and writes them as four characters, with '=' for missing bytes.
// The single byte 0x4D gives indices 19 and 16, hence "TQ==".
std::string Base64(std::span<const std::uint8_t> bytes) {
    static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        std::uint32_t n = static_cast<std::uint32_t>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) n |= static_cast<std::uint32_t>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) n |= bytes[i + 2];
        out += abc[(n >> 18) & 63];
        out += abc[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? abc[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? abc[n & 63] : '=';
    }
    return out;
}

// Returns nullopt for a length that is not a multiple of four or a character outside the alphabet.
// Decoding stops at the first '=', and empty text gives an empty vector, which is not a failure.
std::optional<std::vector<std::uint8_t>> Unbase64(const std::string& text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::vector<std::uint8_t> out;
    std::uint32_t n = 0;
    int bits = 0;
    for (char c : text) {
        int v;
        if (c >= 'A' && c <= 'Z')
            v = c - 'A';
        else if (c >= 'a' && c <= 'z')
            v = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            v = c - '0' + 52;
        else if (c == '+')
            v = 62;
        else if (c == '/')
            v = 63;
        else if (c == '=')
            break;
        else
            return std::nullopt;
        // Old bits simply shift out of the top of n, since the cast below keeps the eight wanted
        // ones. For "TQ==", n becomes 19 * 64 + 16 = 1232 with 12 bits held, and 1232 >> 4 is
        // 0x4D.
        n = n << 6 | static_cast<std::uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<std::uint8_t>(n >> bits));
        }
    }
    return out;
}

// The code is set before the length is checked, so a message with an unusable text still reaches
// the caller's switch, with an empty string. Lengths from 1 to 40960 are accepted.
std::string TextOf(std::span<const std::uint8_t> packet, std::int32_t& code) {
    WireReader r(packet);
    code = r.I32();
    const std::int32_t length = r.I32();
    if (!r.ok() || length < 1 || length > 2 * kMaxText) return {};
    const auto bytes = r.Bytes(length);
    if (!r.ok()) return {};
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

DevMatchSettings DevMatchSettings::Load() {
    DevMatchSettings s;
    const char* file = std::getenv("FRAY_DEVMATCH_SETTINGS");
    const std::string path = file != nullptr ? file : FRAY_DEVMATCH_DEFAULT_SETTINGS;
    std::ifstream in(path);
    // The file is required even when the environment supplies all three values.
    if (!in) throw std::runtime_error("cannot read the development match settings " + path);
    std::stringstream text;
    text << in.rdbuf();
    // Parsing without exceptions turns malformed text into a discarded value, which then fails the
    // is_object test. Fields of the wrong type are skipped below and keep their defaults.
    const nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, false);
    if (!j.is_object()) throw std::runtime_error(path + " is not a JSON object");
    if (j.contains("connectKey") && j["connectKey"].is_string())
        s.connectKey = j["connectKey"].get<std::string>();
    if (j.contains("bind") && j["bind"].is_string()) s.bind = j["bind"].get<std::string>();
    if (j.contains("port") && j["port"].is_number_integer()) s.port = j["port"].get<std::int32_t>();
    // The environment is read after the file so that it wins. A variable that is set but empty
    // also replaces the file's key, and the check below then throws.
    if (const char* key = std::getenv("FRAY_DEVMATCH_KEY")) s.connectKey = key;
    if (const char* bind = std::getenv("FRAY_DEVMATCH_BIND")) s.bind = bind;
    if (const char* port = std::getenv("FRAY_DEVMATCH_PORT")) s.port = std::atoi(port);
    if (s.connectKey.empty()) throw std::runtime_error(path + " holds no connectKey");
    return s;
}

LockstepServer::LockstepServer(DevMatchSettings settings, LockstepServerOptions options)
    : m_settings(std::move(settings)), m_options(options) {
    // At least one client and one frame per second: a rate of zero would keep the due frame at 0
    // for good.
    m_options.clients = std::max(m_options.clients, 1);
    m_options.syncRate = std::max(m_options.syncRate, 1);
    const CdllUdpHandlers handlers{this, &OnConnected, &OnRecv, &OnDisconnect};
    m_udp = CdllUdpCreate(&handlers);
}

LockstepServer::~LockstepServer() {
    // The thread must have ended before the manager it polls is destroyed.
    Stop();
    CdllUdpDestroy(m_udp);
}

std::int32_t LockstepServer::Listen() {
    std::lock_guard lock(m_mutex);
    // Stays -1 on failure. With the default two clients, the call below asks for six places.
    std::int32_t bound = -1;
    // Extra places so that peers without the key can be seen and refused.
    if (!CdllUdpListen(m_udp, m_settings.bind.c_str(), m_settings.port, m_options.clients + 4, &bound))
        return -1;
    return bound;
}

void LockstepServer::Start() {
    if (m_running.exchange(true)) return;
    m_thread = std::thread([this] {
        while (m_running) {
            Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
}

// May be called repeatedly or without Start, because a thread that is not running is not joinable.
void LockstepServer::Stop() {
    m_running = false;
    if (m_thread.joinable()) m_thread.join();
}

void LockstepServer::Poll() {
    std::lock_guard lock(m_mutex);
    // The handlers take no lock of their own and change m_peers, so they rely on running inside
    // this call, under the lock above.
    CdllUdpUpdate(m_udp);
    // The time is taken after the update, so a key that arrived in this poll is accepted before
    // the deadline is tested.
    const double now = MonotonicSeconds();
    for (Peer& peer : m_peers)
        if (peer.id >= 1 && !peer.keyed && now > peer.keyDeadline) Refuse(peer);
    // Frames go out after receiving, so inputs delivered by this poll can still join the next
    // frame.
    if (m_started) TickFrames();
}

// The pointer goes into m_peers and holds until the next connection, which may reallocate the
// vector.
LockstepServer::Peer* LockstepServer::Find(std::int32_t id) {
    for (Peer& peer : m_peers)
        if (peer.id == id) return &peer;
    return nullptr;
}

void LockstepServer::OnConnected(void* user, std::int32_t id, const char*, std::int32_t) {
    auto* self = static_cast<LockstepServer*>(user);
    Peer peer;
    peer.id = id;
    peer.keyDeadline = MonotonicSeconds() + self->m_options.keyTimeout;
    self->m_peers.push_back(peer);
}

void LockstepServer::OnRecv(void* user, std::int32_t id, const std::uint8_t* data, std::int32_t size) {
    auto* self = static_cast<LockstepServer*>(user);
    Peer* peer = self->Find(id);
    // A negative size must be caught before the cast, which would turn it into a huge length.
    if (peer == nullptr || size < 0) return;
    self->OnPacket(*peer, std::span<const std::uint8_t>(data, static_cast<std::size_t>(size)));
}

void LockstepServer::OnDisconnect(void* user, std::int32_t id, std::int32_t) {
    auto* self = static_cast<LockstepServer*>(user);
    // The entry is kept and just loses its id, so its client number is not given out again and its
    // loaded flag still counts.
    if (Peer* peer = self->Find(id)) peer->id = -1;
}

void LockstepServer::Refuse(Peer& peer) {
    ++m_refused;
    // The disconnect needs the id, so it is cleared afterwards. Clearing it keeps Poll from
    // refusing the same peer twice.
    CdllUdpDisconnect(m_udp, peer.id);
    peer.id = -1;
}

// Writes the layout that TextOf reads: code, length, then the text. A text of one space makes a
// packet of 9 bytes. Peers that have gone are skipped.
void LockstepServer::Send(const Peer& peer, std::int32_t code, const std::string& text) {
    if (peer.id < 1) return;
    WireWriter w;
    w.I32(code).I32(static_cast<std::int32_t>(text.size()));
    w.Bytes(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    CdllUdpSend(m_udp, peer.id, w.bytes().data(), static_cast<std::int32_t>(w.bytes().size()));
}

void LockstepServer::SendAll(std::int32_t code, const std::string& text) {
    // Peers without a client number, such as those that have just shown their key, get no
    // broadcasts.
    for (const Peer& peer : m_peers)
        if (peer.clientId >= 0) Send(peer, code, text);
}

void LockstepServer::OnPacket(Peer& peer, std::span<const std::uint8_t> packet) {
    if (!peer.keyed) {
        // The first packet can be nothing but the key. It is used up here and not read as a
        // message.
        if (!PresentsKey(packet, m_settings.connectKey) || m_connected >= m_options.clients) {
            Refuse(peer);
            return;
        }
        peer.keyed = true;
        ++m_accepted;
        return;
    }
    std::int32_t code = 0;
    const std::string text = TextOf(packet, code);
    // Malformed text does not throw. kConnect and kLoaded ignore msg, so their text may be
    // anything, while kInput and kReport test for an object first.
    const nlohmann::json msg = nlohmann::json::parse(text, nullptr, false);
    switch (code) {
        case kConnect: {
            // A repeated connect must not take a second number.
            if (peer.clientId >= 0) break;
            peer.clientId = m_connected++;
            // Numbers run from 0 in order of arrival, and the last client triggers the replies.
            // With two clients, the first gets 0 and waits; the second gets 1, and then both
            // receive kCreated.
            if (m_connected < m_options.clients) break;
            nlohmann::json clients = nlohmann::json::array();
            for (std::int32_t i = 0; i < m_options.clients; ++i)
                clients.push_back({{"clientName", "Player" + std::to_string(i)}, {"clientData", nullptr}});
            for (const Peer& p : m_peers) {
                if (p.clientId < 0) continue;
                // ordered_json writes the fields in the order they are added here, where plain
                // json would sort them by name.
                nlohmann::ordered_json create;
                create["clientId"] = p.clientId;
                create["randomSeed"] = m_options.randomSeed;
                create["syncRate"] = m_options.syncRate;
                create["reportInterval"] = m_options.reportInterval;
                create["gameData"] = "";
                create["clientData"] = clients;
                Send(p, kCreated, create.dump());
            }
            break;
        }
        case kLoaded: {
            peer.loaded = true;
            std::int32_t loaded = 0;
            // Counted afresh on each message, so a client that reports twice is not counted twice.
            for (const Peer& p : m_peers) loaded += p.clientId >= 0 && p.loaded ? 1 : 0;
            if (loaded == m_options.clients && !m_started) {
                m_started = true;
                // Frame times are measured from this moment. Frame 0 is due at once, so TickFrames
                // sends it later in the same poll.
                m_startTime = MonotonicSeconds();
                SendAll(kStart, " ");
            }
            break;
        }
        case kInput: {
            if (!msg.is_object() || !msg.contains("inputData") || !msg["inputData"].is_string()) break;
            // An input must decode to exactly four bytes, which is eight characters of Base64;
            // others are dropped without an answer. It names no frame and simply joins the next
            // one sent.
            if (auto bytes = Unbase64(msg["inputData"].get<std::string>()); bytes && bytes->size() == 4)
                m_pending.push_back({peer.clientId, std::move(*bytes)});
            break;
        }
        case kReport: {
            if (!msg.is_object() || !msg.contains("index") || !msg["index"].is_number_integer()) break;
            const auto index = msg["index"].get<std::int32_t>();
            auto bytes = msg.contains("reportData") && msg["reportData"].is_string()
                             ? Unbase64(msg["reportData"].get<std::string>())
                             : std::nullopt;
            if (!bytes) break;
            auto& reports = m_reports[index];
            // Keyed by client, so a second report for the same index overwrites the first and does
            // not complete the set early.
            reports[peer.clientId] = std::move(*bytes);
            if (static_cast<std::int32_t>(reports.size()) < m_options.clients) break;
            bool agree = true;
            // Comparing with the first entry is enough, because if all equal it they equal one
            // another.
            for (const auto& [c, b] : reports) agree = agree && b == reports.begin()->second;
            if (agree) {
                ++m_compared;
            } else if (m_desyncs++ == 0) {
                nlohmann::ordered_json desync;
                desync["index"] = index;
                desync["reportDatas"] = nlohmann::json::array();
                // The map is sorted by client number, so the reports are listed in that order.
                for (const auto& [c, b] : reports) desync["reportDatas"].push_back(Base64(b));
                SendAll(kDesync, desync.dump());
            }
            // A compared set is no longer needed, and erasing it keeps the map small. The reports
            // reference is invalid from here on.
            m_reports.erase(index);
            break;
        }
        default:
            break;
    }
}

void LockstepServer::TickFrames() {
    // After the stop message no more frames are sent, though Poll still handles incoming packets.
    if (m_stopped) return;
    // Worked out from the start time, so late polls add no drift. At 30 frames per second, 0.11
    // seconds give 3.3, so frame 3 is due; if frame 1 is next, frames 1, 2 and 3 go out in this
    // call.
    const auto due = static_cast<std::int32_t>((MonotonicSeconds() - m_startTime) * m_options.syncRate);
    while (m_nextFrame <= due) {
        // The end frame itself is still sent: with endFrame 10, kStop goes out when frame 11 falls
        // due.
        if (m_options.endFrame >= 0 && m_nextFrame > m_options.endFrame) {
            SendAll(kStop, " ");
            m_stopped = true;
            return;
        }
        nlohmann::ordered_json sync;
        sync["frame"] = m_nextFrame.load();
        // Set up as an array so that a frame without inputs still carries an empty list.
        sync["commands"] = nlohmann::json::array();
        for (const Input& in : m_pending)
            sync["commands"].push_back(
                nlohmann::ordered_json{{"clientId", in.clientId}, {"inputData", Base64(in.data)}});
        // Cleared inside the loop, so an input goes into one frame. When several frames are caught
        // up at once, the first carries the inputs and the rest are empty.
        m_pending.clear();
        SendAll(kSync, sync.dump());
        ++m_nextFrame;
    }
}

}  // namespace fray::devpeer
