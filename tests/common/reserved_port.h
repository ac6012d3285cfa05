// A loopback port that is bound but never answers: a TCP socket that does not listen (connects are
// refused) or a UDP socket that reads nothing (connects time out). Held for the object's lifetime, so
// no other test can take the port meanwhile.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

namespace cdll_test {

class ReservedPort {
public:
    explicit ReservedPort(int type) : m_fd(socket(AF_INET, type, 0)) {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof(addr);
        if (m_fd < 0 || bind(m_fd, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
            getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            return;
        m_port = ntohs(addr.sin_port);
    }
    ~ReservedPort() {
        if (m_fd >= 0) close(m_fd);
    }
    ReservedPort(const ReservedPort&) = delete;
    ReservedPort& operator=(const ReservedPort&) = delete;

    /// The port, or 0 when the socket could not be bound.
    std::int32_t port() const { return m_port; }

private:
    int m_fd;
    std::int32_t m_port = 0;
};

}  // namespace cdll_test
