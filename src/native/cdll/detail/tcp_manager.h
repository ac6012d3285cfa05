// TCP connection manager: non-blocking POSIX sockets polled by Update, with the length-prefixed
// framing of the library.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "native/cdll/cdll.h"

namespace cdll {

class TcpManager {
public:
    /// Frames one connection delivers per poll at most. What a peer sends cannot make a poll's work or
    /// its queue of callbacks unbounded (a flood of empty frames is 4 bytes each); the rest follow
    /// in later polls, in order.
    static constexpr std::size_t kMaxFramesPerUpdate = 4096;

    explicit TcpManager(const CdllTcpHandlers& handlers) : m_handlers(handlers) {}
    ~TcpManager();
    TcpManager(const TcpManager&) = delete;
    TcpManager& operator=(const TcpManager&) = delete;

    bool Listen(const char* ip, std::int32_t port, std::int32_t* boundPort);
    /// Starts a connect; *handle (when given) receives the connection's handle, which its connected or
    /// disconnect callback will carry.
    bool Connect(const char* ip, std::int32_t port, std::int32_t timeoutMs, std::int32_t bufferSize,
                 CHOCK* handle = nullptr);
    std::int32_t Send(const CHOCK& h, const std::uint8_t* data, std::int32_t size, bool framed);
    void Update();
    void Disconnect(const CHOCK& h);
    /// Closes everything; with notify the disconnect callbacks follow in the next Update.
    void CloseAll(bool notify);
    std::int32_t ConnectionCount();

private:
    enum class State { Connecting, Connected };
    struct Conn {
        int fd = -1;
        CHOCK handle{};
        State state = State::Connecting;
        std::string ip;
        std::int32_t port = 0;
        std::chrono::steady_clock::time_point deadline;
        /// Received bytes: [inStart, inLen) is not yet cut into frames.
        std::vector<std::uint8_t> in;
        std::size_t inStart = 0;
        std::size_t inLen = 0;
        /// Whole frames were left in `in` by the frame limit of a poll: the next poll cuts them
        /// before it reads more.
        bool backlog = false;
        /// The link ended (peer close or socket error) with frames still to deliver: it closes with
        /// this code once they are out; -1 while open.
        std::int32_t endCode = -1;
        std::vector<std::uint8_t> out;
        std::size_t outOff = 0;
    };
    struct Event {
        enum Kind { Connected, Recv, Disconnected } kind;
        CHOCK handle;
        std::string ip;
        std::int32_t port = 0;
        /// A received packet: its place in the poll's byte store (m_pendingBytes).
        std::size_t dataOff = 0;
        std::size_t dataLen = 0;
        std::int32_t code = 0;
    };

    Conn* Find(const CHOCK& h);
    CHOCK NextHandle();
    /// Closes and forgets the connection, queueing its disconnect event.
    void Close(std::map<std::uintptr_t, std::unique_ptr<Conn>>::iterator it, std::int32_t code);
    /// Writes queued bytes until the socket would block; false on a socket error.
    bool Flush(Conn& c);
    /// Reads what is there (unless frames are still waiting) and cuts at most kMaxFramesPerUpdate
    /// frames; returns a disconnect code, or -1 to keep the link.
    std::int32_t Receive(Conn& c);
    /// Cuts the whole frames buffered in `c`, up to the per-poll limit; a disconnect code for a frame
    /// above the size limit, else -1.
    std::int32_t CutFrames(Conn& c);
    void Dispatch(const std::vector<Event>& events, const std::vector<std::uint8_t>& bytes);

    CdllTcpHandlers m_handlers;
    std::recursive_mutex m_mutex;
    std::map<std::uintptr_t, std::unique_ptr<Conn>> m_conns;
    std::vector<int> m_listeners;
    std::vector<Event> m_pending;
    /// The bytes of the pending packets, one store per poll instead of one allocation per packet.
    std::vector<std::uint8_t> m_pendingBytes;
    std::uint32_t m_nextAllocId = 1;
    std::uintptr_t m_nextSock = 1;
};

}  // namespace cdll
