// A development match server: peers present the connection key first, then ask for a match
// (MATCH_REQUEST); once `matchCount` peers wait, each gets MATCH_RESULT naming the lockstep server, its
// client id, a hash key and the players. A request for another match size is rejected
// (MATCH_REQUEST_REJECTED); MATCH_CANCEL takes a waiting peer out. The key is never logged.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "lockstep_server.h"
#include "native/cdll/cdll.h"

namespace fray::devpeer {

struct MatchServerOptions {
    std::int32_t matchCount = 2;
    /// Where the lockstep server of the matches listens, and the key it takes.
    std::string lockstepIp = "127.0.0.1";
    std::int32_t lockstepPort = 0;
    std::string lockstepKey;
    double keyTimeout = 2.0;
};

class MatchServer {
public:
    MatchServer(DevMatchSettings settings, MatchServerOptions options);
    ~MatchServer();
    MatchServer(const MatchServer&) = delete;
    MatchServer& operator=(const MatchServer&) = delete;

    std::int32_t Listen();
    void Start();
    void Stop();
    void Poll();

    std::int32_t matchesMade() const { return m_matches.load(); }
    std::int32_t rejected() const { return m_rejected.load(); }
    std::int32_t refusedPeers() const { return m_refused.load(); }
    /// Keyed peers whose request waits for a match.
    std::int32_t waitingPeers();

private:
    struct Peer {
        std::int32_t id = -1;
        bool keyed = false;
        double keyDeadline = 0.0;
        bool waiting = false;
        std::string requestJson;  // the ClientData of its request
    };
    static void OnConnected(void* user, std::int32_t id, const char* ip, std::int32_t port);
    static void OnRecv(void* user, std::int32_t id, const std::uint8_t* data, std::int32_t size);
    static void OnDisconnect(void* user, std::int32_t id, std::int32_t reason);
    Peer* Find(std::int32_t id);
    void OnPacket(Peer& peer, std::span<const std::uint8_t> packet);
    void Send(const Peer& peer, std::int32_t code, const std::string& text);
    void TryMatch();

    DevMatchSettings m_settings;
    MatchServerOptions m_options;
    CdllUdp* m_udp = nullptr;
    std::recursive_mutex m_mutex;
    std::vector<Peer> m_peers;
    std::int32_t m_nextHash = 7919;
    std::atomic<std::int32_t> m_matches{0};
    std::atomic<std::int32_t> m_rejected{0};
    std::atomic<std::int32_t> m_refused{0};
    std::atomic<bool> m_running{false};
    std::thread m_thread;
};

/// Whether `packet` is the connection request (int32 length, then exactly that many bytes) with
/// `key`, compared whole whatever the place of the first difference.
bool PresentsKey(std::span<const std::uint8_t> packet, const std::string& key);

}  // namespace fray::devpeer
