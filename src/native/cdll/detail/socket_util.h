// Address helpers shared by the TCP and UDP managers.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>
#include <string>

namespace cdll {

/// Resolves a numeric address (IPv4 or IPv6) or, failing that, a host name; false when neither works.
bool ResolveAddress(const char* ip, std::int32_t port, sockaddr_storage& out, socklen_t& outLen);
/// The numeric text and port of an address.
void AddressText(const sockaddr* addr, std::string& ip, std::int32_t& port);
bool SetNonBlocking(int fd);

}  // namespace cdll
