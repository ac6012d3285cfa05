// CallCPlusPlus::NetDll: the binding of the socket library. The library takes plain function pointers,
// so the hub's handlers are kept in class-level fields and fixed trampolines forward to them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "native/cdll/cdll.h"

namespace CallCPlusPlus {

using ::CHOCK;

/// True when both members are equal: the only sameness of two connection handles.
inline bool SameSock(const CHOCK& a, const CHOCK& b) {
    return a.dwAllocID == b.dwAllocID && a.pSock == b.pSock;
}

class NetDll {
public:
    using LogHandler = std::function<void(const std::string&)>;
    using NetConnected = std::function<void(CHOCK& pSock, const std::string& sIp, std::int32_t iPort)>;
    using NetRecv = std::function<void(const CHOCK& pSock, const std::uint8_t* pData, std::int32_t iSize)>;
    using NetDisconnect = std::function<void(const CHOCK& pSock, std::int32_t iCode, std::int32_t iParam)>;
    using NetUdpConnected = std::function<void(std::int32_t iID, const std::string& sIP, std::int32_t iPort)>;
    using NetUdpRecv = std::function<void(std::int32_t iID, const std::uint8_t* pkData, std::int32_t iSize)>;
    using NetUdpDisconnect = std::function<void(std::int32_t iID, std::int32_t iParam)>;

    static void InitLog(LogHandler onLog);
    static bool InitTcp(NetConnected onConnected, NetRecv onRecv, NetDisconnect onDisconnect);
    static bool InitUdp(NetUdpConnected onConnected, NetUdpRecv onRecv, NetUdpDisconnect onDisconnect);
    /// Drops every handler (the hub that installed them is going away).
    static void ClearHandlers();

    static inline LogHandler OnLog;
    static inline NetConnected OnHandleNetConnected;
    static inline NetRecv OnHandleNetRecv;
    static inline NetDisconnect OnHandleNetDisconnect;
    static inline NetUdpConnected OnHandleNetUdpConnected;
    static inline NetUdpRecv OnHandleNetUdpRecv;
    static inline NetUdpDisconnect OnHandleNetUdpDisconnect;
};

}  // namespace CallCPlusPlus
