#include "native/cdll/detail/socket_util.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>

#include <cstring>

namespace cdll {

bool ResolveAddress(const char* ip, std::int32_t port, sockaddr_storage& out, socklen_t& outLen) {
    if (ip == nullptr || port < 0 || port > 65535) return false;
    // Addresses may come from a server's message: a text with a blank, a control byte or a byte
    // outside ASCII names no host and goes to no resolver.
    for (const char* p = ip; *p != '\0'; ++p) {
        if (static_cast<unsigned char>(*p) <= 0x20 || static_cast<unsigned char>(*p) >= 0x7F) return false;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    const std::string service = std::to_string(port);
    addrinfo* res = nullptr;
    if (getaddrinfo(ip, service.c_str(), &hints, &res) != 0) {
        // Not a numeric address: a name lookup, which may block for the resolver's time.
        hints.ai_flags = AI_NUMERICSERV;
        if (getaddrinfo(ip, service.c_str(), &hints, &res) != 0) return false;
    }
    const bool ok = res != nullptr && res->ai_addrlen <= sizeof(out);
    if (ok) {
        std::memcpy(&out, res->ai_addr, res->ai_addrlen);
        outLen = res->ai_addrlen;
    }
    freeaddrinfo(res);
    return ok;
}

void AddressText(const sockaddr* addr, std::string& ip, std::int32_t& port) {
    char text[INET6_ADDRSTRLEN] = {};
    if (addr->sa_family == AF_INET) {
        const auto* a = reinterpret_cast<const sockaddr_in*>(addr);
        inet_ntop(AF_INET, &a->sin_addr, text, sizeof(text));
        port = ntohs(a->sin_port);
    } else if (addr->sa_family == AF_INET6) {
        const auto* a = reinterpret_cast<const sockaddr_in6*>(addr);
        inet_ntop(AF_INET6, &a->sin6_addr, text, sizeof(text));
        port = ntohs(a->sin6_port);
    } else {
        port = 0;
    }
    ip = text;
}

bool SetNonBlocking(int fd) {
    const int flags = fcntl(fd, F_GETFL, 0);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

}  // namespace cdll
