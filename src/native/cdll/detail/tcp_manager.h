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
        std::vector<std::uint8_t> in;
        std::size_t inLen = 0;
        std::vector<std::uint8_t> out;
        std::size_t outOff = 0;
    };
    struct Event {
        enum Kind { Connected, Recv, Disconnected } kind;
        CHOCK handle;
        std::string ip;
        std::int32_t port = 0;
        std::vector<std::uint8_t> data;
        std::int32_t code = 0;
    };

    Conn* Find(const CHOCK& h);
    CHOCK NextHandle();
    /// Closes and forgets the connection, queueing its disconnect event.
    void Close(std::map<std::uintptr_t, std::unique_ptr<Conn>>::iterator it, std::int32_t code);
    /// Writes queued bytes until the socket would block; false on a socket error.
    bool Flush(Conn& c);
    /// Reads what is there and cuts frames; returns a disconnect code, or -1 to keep the link.
    std::int32_t Receive(Conn& c);
    void Dispatch(std::vector<Event>& events);

    CdllTcpHandlers m_handlers;
    std::recursive_mutex m_mutex;
    std::map<std::uintptr_t, std::unique_ptr<Conn>> m_conns;
    std::vector<int> m_listeners;
    std::vector<Event> m_pending;
    std::uint32_t m_nextAllocId = 1;
    std::uintptr_t m_nextSock = 1;
};

}  // namespace cdll
