// A development lockstep server for the development match path: peers connect over reliable UDP and
// must present the connection key first; once every client has sent GAME_CONNECT each gets
// GAME_CREATED, once all have loaded GAME_START, and from then on GAME_SYNC relays the inputs of
// every frame at the sync rate. Reports are compared by index and a disagreement is answered with
// GAME_DESYNC. The key is a setting (see DevMatchSettings); it is never logged.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "native/cdll/cdll.h"

namespace fray::devpeer {

/// Where the development server listens and the key it takes: the environment (FRAY_DEVMATCH_KEY,
/// FRAY_DEVMATCH_BIND, FRAY_DEVMATCH_PORT) over the settings file (FRAY_DEVMATCH_SETTINGS, else the
/// shipped devmatch.json).
struct DevMatchSettings {
    std::string connectKey;
    std::string bind = "127.0.0.1";
    std::int32_t port = 9050;

    /// Throws std::runtime_error when the file cannot be read or holds no key.
    static DevMatchSettings Load();
};

struct LockstepServerOptions {
    std::int32_t clients = 2;
    std::int32_t syncRate = 30;
    std::int32_t reportInterval = 30;
    std::int32_t randomSeed = 20240601;
    /// The last frame relayed (GAME_STOP follows); -1: no end.
    std::int32_t endFrame = -1;
    /// Seconds a peer has to present the key.
    double keyTimeout = 2.0;
};

class LockstepServer {
public:
    LockstepServer(DevMatchSettings settings, LockstepServerOptions options);
    ~LockstepServer();
    LockstepServer(const LockstepServer&) = delete;
    LockstepServer& operator=(const LockstepServer&) = delete;

    /// The bound port, or -1.
    std::int32_t Listen();
    void Start();
    void Stop();
    void Poll();

    bool started() const { return m_started.load(); }
    std::int32_t framesSent() const { return m_nextFrame.load(); }
    std::int32_t desyncsSent() const { return m_desyncs.load(); }
    std::int32_t refusedPeers() const { return m_refused.load(); }
    std::int32_t acceptedPeers() const { return m_accepted.load(); }
    std::int32_t reportsCompared() const { return m_compared.load(); }

private:
    struct Peer {
        std::int32_t id = -1;
        bool keyed = false;
        double keyDeadline = 0.0;
        std::int32_t clientId = -1;
        bool loaded = false;
    };

    static void OnConnected(void* user, std::int32_t id, const char* ip, std::int32_t port);
    static void OnRecv(void* user, std::int32_t id, const std::uint8_t* data, std::int32_t size);
    static void OnDisconnect(void* user, std::int32_t id, std::int32_t reason);

    Peer* Find(std::int32_t id);
    void OnPacket(Peer& peer, std::span<const std::uint8_t> packet);
    void Send(const Peer& peer, std::int32_t code, const std::string& text);
    void SendAll(std::int32_t code, const std::string& text);
    void Refuse(Peer& peer);
    void TickFrames();

    DevMatchSettings m_settings;
    LockstepServerOptions m_options;
    CdllUdp* m_udp = nullptr;
    std::recursive_mutex m_mutex;
    std::vector<Peer> m_peers;
    std::int32_t m_connected = 0;
    struct Input {
        std::int32_t clientId;
        std::vector<std::uint8_t> data;
    };
    std::vector<Input> m_pending;
    std::map<std::int32_t, std::map<std::int32_t, std::vector<std::uint8_t>>> m_reports;
    std::atomic<bool> m_started{false};
    std::atomic<std::int32_t> m_nextFrame{0};
    std::atomic<std::int32_t> m_desyncs{0};
    std::atomic<std::int32_t> m_refused{0};
    std::atomic<std::int32_t> m_accepted{0};
    std::atomic<std::int32_t> m_compared{0};
    bool m_stopped = false;
    double m_startTime = 0.0;
    std::atomic<bool> m_running{false};
    std::thread m_thread;
};

}  // namespace fray::devpeer
