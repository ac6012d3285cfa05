/*
 * Runs listening, accepted and outgoing TCP links without a thread of its own: Update polls the
 * sockets, moves bytes and turns the results into events for the caller's handlers. Links sit in
 * m_conns under their pSock; state changes and cut frames are queued in m_pending, with payloads
 * in m_pendingBytes, all under m_mutex. Update takes both stores together and runs the callbacks
 * after releasing the lock, so a connect result or a disconnect reaches the handlers only through
 * it. Output goes through Flush, input through Receive and CutFrames, and a stored link ends in
 * Close.
 */
#include "native/cdll/detail/tcp_manager.h"

#include <netinet/tcp.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "native/cdll/detail/log.h"
#include "native/cdll/detail/socket_util.h"

namespace cdll {
namespace {

// Bytes of the length prefix, which counts the payload only, not itself.
constexpr std::size_t kHeader = 4;
// Work per connection and poll, so one busy link cannot starve the others or the caller.
constexpr std::size_t kMaxReadPerUpdate = 4 << 20;
// Connections beyond this stay in the kernel's queue, and the listener polls readable again at the
// next Update.
constexpr int kMaxAcceptsPerUpdate = 64;
// A poll's packet store is kept for the next poll up to this size; a larger one is freed.
constexpr std::size_t kMaxKeptBytes = 1 << 20;

std::string Errno(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

}  // namespace

// No later Update can deliver events, so the links are closed without notice to the handlers.
TcpManager::~TcpManager() {
    CloseAll(false);
}

// The caller holds m_mutex. Update relies on m_nextSock skipping 0 when it wraps, because key 0
// marks a listener in its poll list.
CHOCK TcpManager::NextHandle() {
    CHOCK h{};
    h.dwAllocID = m_nextAllocId++;
    if (m_nextAllocId == 0) m_nextAllocId = 1;
    h.pSock = m_nextSock++;
    if (m_nextSock == 0) m_nextSock = 1;
    return h;
}

// Both fields must match, so a handle whose link is gone gives nullptr. The result is good only
// while m_mutex is held, because Close frees the Conn.
TcpManager::Conn* TcpManager::Find(const CHOCK& h) {
    auto it = m_conns.find(h.pSock);
    if (it == m_conns.end() || it->second->handle.dwAllocID != h.dwAllocID) return nullptr;
    return it->second.get();
}

bool TcpManager::Listen(const char* ip, std::int32_t port, std::int32_t* boundPort) {
    sockaddr_storage addr{};
    socklen_t len = 0;
    if (!ResolveAddress(ip, port, addr, len)) {
        Log(std::string("tcp listen: bad address ") + (ip ? ip : "(null)"));
        return false;
    }
    const int fd = socket(addr.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return Log(Errno("tcp listen: socket")), false;
    const int one = 1;
    // Lets the port be bound again while connections of an earlier listener linger in TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    // The listener must not block: Update accepts until accept4 fails, and a blocking socket would
    // hang there, with m_mutex held, once the queue is empty.
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0 || listen(fd, 64) != 0 ||
        !SetNonBlocking(fd)) {
        Log(Errno("tcp listen: bind"));
        close(fd);
        return false;
    }
    sockaddr_storage bound{};
    socklen_t blen = sizeof(bound);
    // With port 0 the kernel picks a free port, so the number is read back from the socket.
    getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &blen);
    std::string text;
    std::int32_t p = 0;
    AddressText(reinterpret_cast<sockaddr*>(&bound), text, p);
    if (boundPort != nullptr) *boundPort = p;
    std::lock_guard lock(m_mutex);
    m_listeners.push_back(fd);
    return true;
}

// False means the address did not resolve, and no event follows. Past that point the call returns
// true even when the socket or the connect fails at once: the handle exists by then, and the
// failure arrives as a disconnect callback from Update.
bool TcpManager::Connect(const char* ip, std::int32_t port, std::int32_t timeoutMs, std::int32_t bufferSize,
                         CHOCK* handle) {
    sockaddr_storage addr{};
    socklen_t len = 0;
    if (!ResolveAddress(ip, port, addr, len)) {
        Log(std::string("tcp connect: bad address ") + (ip ? ip : "(null)"));
        return false;
    }
    auto c = std::make_unique<Conn>();
    c->ip = ip;
    c->port = port;
    c->deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 10000);
    // Only a starting size: the buffer grows to the frame being read, so a figure beyond the largest
    // frame would only waste memory.
    constexpr std::int32_t kMaxInitialBuffer = CDLL_MAX_FRAME_SIZE + static_cast<std::int32_t>(kHeader);
    // The floor of 64 keeps the buffer from being empty, since Receive grows it by doubling and
    // zero doubled is still zero. A bufferSize of 0 starts at 64 and becomes 128, then 256, as
    // data needs it.
    c->in.resize(static_cast<std::size_t>(std::clamp(bufferSize, 64, kMaxInitialBuffer)));
    c->fd = socket(addr.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    std::lock_guard lock(m_mutex);
    c->handle = NextHandle();
    // Written under the lock, so the caller has the handle before an Update on another thread can
    // announce the link.
    if (handle != nullptr) *handle = c->handle;
    if (c->fd < 0) {
        Log(Errno("tcp connect: socket"));
        // No Conn is stored for this handle, so the event is queued here instead of through Close.
        m_pending.push_back({Event::Disconnected, c->handle, {}, 0, 0, 0, CDLL_CODE_CONNECT_FAILED});
        return true;
    }
    const int one = 1;
    setsockopt(c->fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    const int rc = connect(c->fd, reinterpret_cast<sockaddr*>(&addr), len);
    const auto key = c->handle.pSock;
    auto it = m_conns.emplace(key, std::move(c)).first;
    // A non-blocking connect usually ends in EINPROGRESS: the link stays Connecting and Update
    // settles it.
    if (rc == 0) {
        it->second->state = State::Connected;
        m_pending.push_back({Event::Connected, it->second->handle, it->second->ip, port, 0, 0, 0});
    } else if (errno != EINPROGRESS) {
        Log(Errno("tcp connect"));
        Close(it, CDLL_CODE_CONNECT_FAILED);
    }
    return true;
}

// A return of 0 means accepted, not sent: when the write fails, the link is closed and the loss
// shows as a disconnect event. Size 0 with framed set sends a bare header, which CutFrames
// delivers as an empty packet.
std::int32_t TcpManager::Send(const CHOCK& h, const std::uint8_t* data, std::int32_t size, bool framed) {
    if (size < 0 || (size > 0 && data == nullptr) || size > CDLL_MAX_FRAME_SIZE)
        return CDLL_SEND_BAD_ARGUMENT;
    std::lock_guard lock(m_mutex);
    Conn* c = Find(h);
    if (c == nullptr || c->state != State::Connected) return CDLL_SEND_UNKNOWN_CONNECTION;
    const std::size_t need = (framed ? kHeader : 0) + static_cast<std::size_t>(size);
    // Only unsent bytes count, plus the new header. The test precedes both inserts, because a
    // header without its payload would misalign every later frame for the peer.
    if (c->out.size() - c->outOff + need > CDLL_MAX_SEND_QUEUE) return CDLL_SEND_QUEUE_FULL;
    if (framed) {
        const auto n = static_cast<std::uint32_t>(size);
        // Least significant byte first: size 300 gives 44, 1, 0, 0, which CutFrames reads back as
        // 44 + 1 * 256.
        const std::uint8_t header[kHeader] = {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8),
                                              static_cast<std::uint8_t>(n >> 16),
                                              static_cast<std::uint8_t>(n >> 24)};
        c->out.insert(c->out.end(), header, header + kHeader);
    }
    c->out.insert(c->out.end(), data, data + size);
    // Write at once where the socket takes it; what is left goes out in Update.
    if (!Flush(*c)) Close(m_conns.find(h.pSock), CDLL_CODE_SOCKET_ERROR);
    return 0;
}

// outOff marks the end of the sent part of `out`; a partial write only advances it, and the rest
// keeps its order for the next call.
bool TcpManager::Flush(Conn& c) {
    while (c.outOff < c.out.size()) {
        // Without MSG_NOSIGNAL a write to a closed link would raise SIGPIPE, which by default ends
        // the process; with it the call fails and the link is closed.
        const ssize_t n = ::send(c.fd, c.out.data() + c.outOff, c.out.size() - c.outOff, MSG_NOSIGNAL);
        if (n > 0) {
            c.outOff += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        return false;
    }
    if (c.outOff == c.out.size()) {
        c.out.clear();
        c.outOff = 0;
    } else if (c.outOff > (1u << 16) && c.outOff * 2 > c.out.size()) {
        // Erasing moves the unsent rest to the front, so it waits until the sent part is the
        // larger one. With 100000 of 150000 bytes sent, 50000 are moved; with 70000 sent, nothing
        // is moved yet.
        c.out.erase(c.out.begin(), c.out.begin() + static_cast<std::ptrdiff_t>(c.outOff));
        c.outOff = 0;
    }
    return true;
}

// Example: a peer sends 10000 small frames, all read in one poll, and closes. That poll delivers
// 4096 and stores the close in endCode, the second delivers 4096 without reading, and the third
// delivers 1808 and returns the stored code.
std::int32_t TcpManager::Receive(Conn& c) {
    std::int32_t code = c.endCode;
    // Frames left by the last poll go first; the socket is read again once they are out, so the
    // buffer never holds more than one poll's reading.
    if (!c.backlog && code < 0) {
        if (c.inStart > 0) {  // only a partial frame is left: move it to the front
            std::memmove(c.in.data(), c.in.data() + c.inStart, c.inLen - c.inStart);
            c.inLen -= c.inStart;
            c.inStart = 0;
        }
        std::size_t readTotal = 0;
        while (readTotal < kMaxReadPerUpdate) {
            // Keeps the length given to recv above zero: a zero-length recv returns 0, which is
            // taken below for a close by the peer.
            if (c.inLen == c.in.size()) c.in.resize(c.in.size() * 2);
            const ssize_t n = ::recv(c.fd, c.in.data() + c.inLen, c.in.size() - c.inLen, 0);
            if (n > 0) {
                c.inLen += static_cast<std::size_t>(n);
                readTotal += static_cast<std::size_t>(n);
                continue;
            }
            if (n == 0) {
                code = CDLL_CODE_CLOSED_BY_PEER;
            } else if (errno == EINTR) {
                continue;
            } else if (errno != EAGAIN && errno != EWOULDBLOCK) {
                code = CDLL_CODE_SOCKET_ERROR;
            }
            break;
        }
    }
    const std::int32_t frameError = CutFrames(c);
    // Frames cut ahead of the oversized one are already in m_pending and reach the handler before
    // the disconnect.
    if (frameError >= 0) return frameError;
    // Packets that arrived before a close are still delivered, in as many polls as they take.
    if (code >= 0 && c.backlog) {
        c.endCode = code;
        return -1;
    }
    return code;
}

// Copies each whole payload into m_pendingBytes and moves inStart past it. The event holds an
// offset, not a pointer, because the store may reallocate as it grows.
std::int32_t TcpManager::CutFrames(Conn& c) {
    std::size_t frames = 0;
    c.backlog = false;
    while (c.inLen - c.inStart >= kHeader) {
        const std::uint8_t* p = c.in.data() + c.inStart;
        const std::uint32_t len = static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                                  static_cast<std::uint32_t>(p[2]) << 16 |
                                  static_cast<std::uint32_t>(p[3]) << 24;
        // Tested before the payload is complete, so Receive does not go on buffering towards a
        // length that will be refused.
        if (len > static_cast<std::uint32_t>(CDLL_MAX_FRAME_SIZE)) {
            Log("tcp: frame of " + std::to_string(len) + " bytes exceeds the limit; closing " + c.ip + ":" +
                std::to_string(c.port));
            return CDLL_CODE_FRAME_TOO_LARGE;
        }
        if (c.inLen - c.inStart - kHeader < len) break;
        // Comes after the test for a whole frame, so backlog is set only when one really waits.
        // Exactly 4096 buffered frames leave it false, and the next poll reads the socket again.
        if (frames == kMaxFramesPerUpdate) {
            c.backlog = true;
            break;
        }
        m_pending.push_back({Event::Recv, c.handle, {}, 0, m_pendingBytes.size(), len, 0});
        m_pendingBytes.insert(m_pendingBytes.end(), p + kHeader, p + kHeader + len);
        c.inStart += kHeader + len;
        ++frames;
    }
    if (c.inStart == c.inLen) c.inStart = c.inLen = 0;
    return -1;
}

// The caller holds m_mutex and must not touch the Conn afterwards, as the erase frees it. The
// event goes behind those already queued, so received packets come before the disconnect.
void TcpManager::Close(std::map<std::uintptr_t, std::unique_ptr<Conn>>::iterator it, std::int32_t code) {
    if (it == m_conns.end()) return;
    if (it->second->fd >= 0) close(it->second->fd);
    m_pending.push_back({Event::Disconnected, it->second->handle, {}, 0, 0, 0, code});
    m_conns.erase(it);
}

void TcpManager::Update() {
    std::vector<Event> events;
    std::vector<std::uint8_t> bytes;
    {
        std::lock_guard lock(m_mutex);
        std::vector<pollfd> fds;
        // Runs parallel to fds: the link's key, or 0 for a listener. Keys are kept rather than
        // iterators because the walk below adds and erases links.
        std::vector<std::uintptr_t> keys;
        for (int fd : m_listeners) {
            fds.push_back({fd, POLLIN, 0});
            keys.push_back(0);
        }
        for (auto& [key, c] : m_conns) {
            short ev = c->state == State::Connecting ? POLLOUT : POLLIN;
            // Asked for only while bytes wait; an idle socket is nearly always writable and would
            // be reported at every poll.
            if (c->state == State::Connected && c->outOff < c->out.size()) ev |= POLLOUT;
            fds.push_back({c->fd, ev, 0});
            keys.push_back(key);
        }
        if (!fds.empty() && poll(fds.data(), fds.size(), 0) < 0 && errno != EINTR) Log(Errno("tcp poll"));
        const auto now = std::chrono::steady_clock::now();
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if (keys[i] == 0) {
                if ((fds[i].revents & POLLIN) == 0) continue;
                for (int k = 0; k < kMaxAcceptsPerUpdate; ++k) {
                    sockaddr_storage addr{};
                    socklen_t len = sizeof(addr);
                    // On Linux an accepted socket does not inherit non-blocking mode, and Receive
                    // needs it because it reads until the socket would block.
                    const int fd = accept4(fds[i].fd, reinterpret_cast<sockaddr*>(&addr), &len,
                                           SOCK_NONBLOCK | SOCK_CLOEXEC);
                    if (fd < 0) break;
                    const int one = 1;
                    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
                    auto c = std::make_unique<Conn>();
                    c->fd = fd;
                    c->state = State::Connected;
                    c->handle = NextHandle();
                    c->in.resize(4096);
                    AddressText(reinterpret_cast<sockaddr*>(&addr), c->ip, c->port);
                    m_pending.push_back({Event::Connected, c->handle, c->ip, c->port, 0, 0, 0});
                    // The new link is not in fds, so its first read comes at the next Update,
                    // after its connected event.
                    m_conns.emplace(c->handle.pSock, std::move(c));
                }
                continue;
            }
            auto it = m_conns.find(keys[i]);
            if (it == m_conns.end()) continue;
            Conn& c = *it->second;
            const short re = fds[i].revents;
            if (c.state == State::Connecting) {
                if (re & (POLLOUT | POLLERR | POLLHUP)) {
                    int err = 0;
                    socklen_t elen = sizeof(err);
                    // Writability only says that the connect has ended; SO_ERROR says how.
                    getsockopt(c.fd, SOL_SOCKET, SO_ERROR, &err, &elen);
                    if (err == 0) {
                        c.state = State::Connected;
                        m_pending.push_back({Event::Connected, c.handle, c.ip, c.port, 0, 0, 0});
                        if (!Flush(c)) Close(it, CDLL_CODE_SOCKET_ERROR);
                    } else {
                        Log("tcp connect to " + c.ip + ":" + std::to_string(c.port) +
                            " failed: " + std::strerror(err));
                        Close(it, CDLL_CODE_CONNECT_FAILED);
                    }
                } else if (now >= c.deadline) {
                    Log("tcp connect to " + c.ip + ":" + std::to_string(c.port) + " timed out");
                    Close(it, CDLL_CODE_CONNECT_TIMEOUT);
                }
                continue;
            }
            if ((re & POLLOUT) && !Flush(c)) {
                Close(it, CDLL_CODE_SOCKET_ERROR);
                continue;
            }
            // Frames waiting from the last poll are cut whether or not the socket has more.
            if ((re & (POLLIN | POLLHUP | POLLERR)) || c.backlog || c.endCode >= 0) {
                const std::int32_t code = Receive(c);
                if (code >= 0) Close(it, code);
            }
        }
        // Both are taken under one lock, because the offsets in the events index into exactly this
        // byte store.
        events.swap(m_pending);
        bytes.swap(m_pendingBytes);
    }
    Dispatch(events, bytes);
    // The storage serves the next poll, unless a callback queued work meanwhile or a flood left it
    // large.
    events.clear();
    bytes.clear();
    std::lock_guard lock(m_mutex);
    if (m_pending.empty()) m_pending.swap(events);
    if (m_pendingBytes.empty() && bytes.capacity() <= kMaxKeptBytes) m_pendingBytes.swap(bytes);
}

// The packet pointer lasts only for the call, since Update clears the bytes afterwards; a handler
// that keeps the data must copy it. Events caused by a callback go to m_pending, so a link
// disconnected here still gets its remaining events of this batch, and its disconnect in the next
// Update.
void TcpManager::Dispatch(const std::vector<Event>& events, const std::vector<std::uint8_t>& bytes) {
    // The manager's lock is not held here: callbacks may send, connect or disconnect.
    for (const auto& e : events) {
        CHOCK h = e.handle;
        try {
            switch (e.kind) {
                case Event::Connected:
                    if (m_handlers.connected) m_handlers.connected(m_handlers.user, &h, e.ip.c_str(), e.port);
                    break;
                case Event::Recv:
                    if (m_handlers.recv)
                        m_handlers.recv(m_handlers.user, &h, bytes.data() + e.dataOff,
                                        static_cast<std::int32_t>(e.dataLen));
                    break;
                case Event::Disconnected:
                    if (m_handlers.disconnect) m_handlers.disconnect(m_handlers.user, &h, e.code, 0);
                    break;
            }
        } catch (const std::exception& ex) {
            Log(std::string("tcp callback failed: ") + ex.what());
        } catch (...) {
            Log("tcp callback failed");
        }
    }
}

void TcpManager::Disconnect(const CHOCK& h) {
    std::lock_guard lock(m_mutex);
    auto it = m_conns.find(h.pSock);
    if (it == m_conns.end() || it->second->handle.dwAllocID != h.dwAllocID) return;
    // Best effort: what is queued leaves before the close.
    if (it->second->state == State::Connected) Flush(*it->second);
    Close(it, CDLL_CODE_CLOSED_LOCALLY);
}

// Close erases the entry it is given, which ends the loop. Without notify, the events just queued
// are discarded together with older ones no Update has taken.
void TcpManager::CloseAll(bool notify) {
    std::lock_guard lock(m_mutex);
    for (int fd : m_listeners) close(fd);
    m_listeners.clear();
    while (!m_conns.empty()) Close(m_conns.begin(), CDLL_CODE_RELEASED);
    if (!notify) {
        m_pending.clear();
        m_pendingBytes.clear();
    }
}

std::int32_t TcpManager::ConnectionCount() {
    std::lock_guard lock(m_mutex);
    return static_cast<std::int32_t>(m_conns.size());
}

}  // namespace cdll
