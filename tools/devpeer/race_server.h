// A development race server: it validates the clients of one race, starts it when every client has
// loaded, relays each frame's commands to all clients as race records (paced at the logic rate),
// hands the seats without a client to clients as bots, compares the clients' state reports and
// announces a desync, and lets a client that lost its link resume the record stream where it left it.
// Each client seat has a UDP port of its own on 127.0.0.1, so that one client's link can be dropped
// and refused for a while without touching the others.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "native/cdll/cdll.h"

namespace fray::devpeer {

struct RaceServerOptions {
    /// Seats of the race; seats from `clients` on are bots run by the clients.
    std::int32_t players = 2;
    std::int32_t clients = 2;
    std::int32_t fps = 30;
    /// The last frame relayed (the end record follows it); -1: no end.
    std::int32_t endFrame = -1;
    std::string ip = "127.0.0.1";
};

class RaceServer {
public:
    explicit RaceServer(RaceServerOptions options);
    ~RaceServer();
    RaceServer(const RaceServer&) = delete;
    RaceServer& operator=(const RaceServer&) = delete;

    /// Opens one port per client seat; false when one cannot be bound.
    bool Listen();
    std::vector<std::int32_t> ports() const;

    /// Polls on a thread of its own every millisecond until Stop.
    void Start();
    void Stop();
    /// One step: the links' events, then the frames that are due.
    void Poll();

    /// Drops the seat's link and refuses it for `seconds` (its port is closed meanwhile).
    void DropFor(std::int32_t seat, double seconds);

    bool started() const { return m_started.load(); }
    std::int32_t framesSent() const { return m_nextFrame.load(); }
    std::int32_t desyncsSent() const { return m_desyncs.load(); }
    std::int32_t reconnects() const { return m_reconnects.load(); }
    /// Frames whose reports all clients sent and that agreed.
    std::int32_t reportsCompared() const { return m_compared.load(); }

private:
    struct Seat {
        CdllUdp* host = nullptr;
        std::int32_t port = 0;
        std::int32_t conn = -1;  // the validated connection
        bool live = false;
        bool loaded = false;
        double reopenAt = -1.0;
    };
    struct HostContext {
        RaceServer* server;
        std::int32_t seat;
    };

    static void OnConnected(void* user, std::int32_t id, const char* ip, std::int32_t port);
    static void OnRecv(void* user, std::int32_t id, const std::uint8_t* data, std::int32_t size);
    static void OnDisconnect(void* user, std::int32_t id, std::int32_t reason);

    bool Open(std::int32_t seat, std::int32_t port);
    void OnPacket(std::int32_t seat, std::int32_t id, std::span<const std::uint8_t> packet);
    void Validate(std::int32_t seat, std::int32_t id, std::span<const std::uint8_t> body);
    void Send(std::int32_t seat, std::uint32_t cmdId, std::span<const std::uint8_t> body);
    void SendConn(std::int32_t seat, std::int32_t id, std::uint32_t cmdId,
                  std::span<const std::uint8_t> body);
    /// Appends records to the stream and sends them to every live client.
    void Relay(const std::vector<std::uint8_t>& records);
    void StartRace();
    void TickFrames();
    void OnReport(std::int32_t seat, std::uint32_t frame, std::span<const std::uint8_t> data);

    RaceServerOptions m_options;
    std::vector<Seat> m_seats;
    std::vector<HostContext> m_contexts;
    std::recursive_mutex m_mutex;
    std::vector<std::uint8_t> m_history;
    struct Pending {
        std::uint8_t seat;
        std::vector<std::uint8_t> command;
    };
    std::vector<Pending> m_pending;
    std::map<std::uint32_t, std::map<std::int32_t, std::vector<std::uint8_t>>> m_reports;
    std::atomic<bool> m_started{false};
    std::atomic<std::int32_t> m_nextFrame{0};
    std::atomic<std::int32_t> m_desyncs{0};
    std::atomic<std::int32_t> m_reconnects{0};
    std::atomic<std::int32_t> m_compared{0};
    bool m_ended = false;
    double m_startTime = 0.0;
    std::atomic<bool> m_running{false};
    std::thread m_thread;
};

}  // namespace fray::devpeer
