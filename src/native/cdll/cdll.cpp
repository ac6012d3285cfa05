// The flat interface: process-wide managers behind the client calls, and the instance calls. Every
// entry point catches what the managers throw (allocation failure) and logs it.
#include "native/cdll/cdll.h"

#include <memory>
#include <mutex>
#include <new>

#include "native/cdll/detail/log.h"
#include "native/cdll/detail/tcp_manager.h"
#include "native/cdll/detail/udp_manager.h"

// The opaque handle of the instance interface. Each one owns its own manager, independent of
// g_tcp.
struct CdllTcp {
    cdll::TcpManager impl;
};
struct CdllUdp {
    cdll::UdpManager impl;
};

namespace {

// The client's callbacks in their flat form, without a user pointer. InitNet stores them only when
// all three are set, so the forwarding lambdas call them unchecked.
struct FlatTcpCallbacks {
    CdllTcpConnectedFn connected = nullptr;
    CdllTcpRecvFn recv = nullptr;
    CdllTcpDisconnectFn disconnect = nullptr;
};
struct FlatUdpCallbacks {
    CdllUdpConnectedFn connected = nullptr;
    CdllUdpRecvFn recv = nullptr;
    CdllUdpDisconnectFn disconnect = nullptr;
};

// Taken to set the flat managers, callbacks or time-outs and to copy a manager pointer. It is not
// recursive, so no poll runs under it: a callback may itself call flat functions that take it.
std::mutex g_flatMutex;
std::shared_ptr<cdll::TcpManager> g_tcp;
std::shared_ptr<cdll::UdpManager> g_udp;
FlatTcpCallbacks g_tcpCallbacks;
FlatUdpCallbacks g_udpCallbacks;
// Limit, minimum and maximum as last given to SetTimeout. Kept apart from the manager so that they
// can be set before InitUdpNet and outlast ReleaseUdpMgr.
std::int32_t g_udpTimeout[3] = {0, 0, 0};

// Hands out a shared owner, not a bare pointer: if a callback inside Update calls ReleaseNetMgr,
// the manager lives until Update has returned. Null before InitNet and after a release.
std::shared_ptr<cdll::TcpManager> FlatTcp() {
    std::lock_guard lock(g_flatMutex);
    return g_tcp;
}
std::shared_ptr<cdll::UdpManager> FlatUdp() {
    std::lock_guard lock(g_flatMutex);
    return g_udp;
}

// Runs f and turns an exception into a log line and the fallback. R is deduced from the fallback
// alone, so callers cast where its own type would not do: a bare CDLL_SEND_BAD_ARGUMENT would make
// R the enum, to which the integer result of Send does not convert.
template <typename F, typename R>
R Guard(const char* what, R fallback, F&& f) noexcept {
    try {
        return f();
    } catch (const std::exception& e) {
        cdll::Log(std::string(what) + " failed: " + e.what());
    } catch (...) {
        cdll::Log(std::string(what) + " failed");
    }
    return fallback;
}

// Gives a call without a result a dummy 0, so that Guard serves both kinds.
template <typename F>
void GuardVoid(const char* what, F&& f) noexcept {
    Guard(what, 0, [&] {
        f();
        return 0;
    });
}

}  // namespace

extern "C" {

void registerLog(CdllLogFn cb) {
    cdll::SetLogSink(cb);
}

bool InitNet(CdllTcpConnectedFn onConnected, CdllTcpRecvFn onRecv, CdllTcpDisconnectFn onDisconnect) {
    if (onConnected == nullptr || onRecv == nullptr || onDisconnect == nullptr) return false;
    return Guard("InitNet", false, [&] {
        std::lock_guard lock(g_flatMutex);
        // A repeated call replaces the callbacks but keeps the manager and its connections. The
        // lambdas below read g_tcpCallbacks when they are called, so existing links report to the
        // new set.
        g_tcpCallbacks = {onConnected, onRecv, onDisconnect};
        if (!g_tcp) {
            CdllTcpHandlers h{};
            // Captures nothing, which lets it convert to the plain function pointer in
            // CdllTcpHandlers. The ignored first argument is the user pointer, null here.
            h.connected = [](void*, CHOCK* s, const char* ip, std::int32_t port) {
                g_tcpCallbacks.connected(s, ip, port);
            };
            h.recv = [](void*, CHOCK* s, const std::uint8_t* d, std::int32_t n) {
                g_tcpCallbacks.recv(s, d, n);
            };
            h.disconnect = [](void*, CHOCK* s, std::int32_t c, std::int32_t p) {
                g_tcpCallbacks.disconnect(s, c, p);
            };
            g_tcp = std::make_shared<cdll::TcpManager>(h);
        }
        return true;
    });
}

bool Connectto(const char* sIp, int32_t iPort, int32_t iTimeoutMs, int32_t iBufferSize) {
    auto m = FlatTcp();
    if (!m) return false;
    return Guard("Connectto", false, [&] { return m->Connect(sIp, iPort, iTimeoutMs, iBufferSize); });
}

bool ConnecttoEx(const char* sIp, int32_t iPort, int32_t iTimeoutMs, int32_t iBufferSize, CHOCK* pSock) {
    auto m = FlatTcp();
    if (!m) return false;
    return Guard("ConnecttoEx", false,
                 [&] { return m->Connect(sIp, iPort, iTimeoutMs, iBufferSize, pSock); });
}

int32_t SendData(CHOCK* pSock, const uint8_t* pData, int32_t iSize) {
    auto m = FlatTcp();
    // Checked before the handle, so a null pSock without a manager gives
    // CDLL_SEND_NOT_INITIALISED. An exception inside Send is returned as CDLL_SEND_BAD_ARGUMENT,
    // with its cause only in the log.
    if (!m) return CDLL_SEND_NOT_INITIALISED;
    if (pSock == nullptr) return CDLL_SEND_BAD_ARGUMENT;
    return Guard("SendData", static_cast<std::int32_t>(CDLL_SEND_BAD_ARGUMENT),
                 [&] { return m->Send(*pSock, pData, iSize, true); });
}

void Update(void) {
    auto m = FlatTcp();
    if (m) GuardVoid("Update", [&] { m->Update(); });
}

void Disconnect(CHOCK* pSock) {
    auto m = FlatTcp();
    if (m && pSock != nullptr) GuardVoid("Disconnect", [&] { m->Disconnect(*pSock); });
}

void ReleaseNetMgr(void) {
    std::shared_ptr<cdll::TcpManager> m;
    {
        // Taken out of the global first, so later calls find no manager and the closing runs
        // without the lock. Calls already running hold their own reference, and the last owner to
        // let go destroys the manager.
        std::lock_guard lock(g_flatMutex);
        m.swap(g_tcp);
    }
    if (m) GuardVoid("ReleaseNetMgr", [&] { m->CloseAll(false); });
}

bool InitUdpNet(CdllUdpConnectedFn onConnected, CdllUdpRecvFn onRecv, CdllUdpDisconnectFn onDisconnect) {
    if (onConnected == nullptr || onRecv == nullptr || onDisconnect == nullptr) return false;
    return Guard("InitUdpNet", false, [&] {
        std::lock_guard lock(g_flatMutex);
        g_udpCallbacks = {onConnected, onRecv, onDisconnect};
        if (!g_udp) {
            CdllUdpHandlers h{};
            h.connected = [](void*, std::int32_t id, const char* ip, std::int32_t port) {
                g_udpCallbacks.connected(id, ip, port);
            };
            h.recv = [](void*, std::int32_t id, const std::uint8_t* d, std::int32_t n) {
                g_udpCallbacks.recv(id, d, n);
            };
            h.disconnect = [](void*, std::int32_t id, std::int32_t p) { g_udpCallbacks.disconnect(id, p); };
            g_udp = std::make_shared<cdll::UdpManager>(h);
            // A new manager starts with the remembered time-outs, all 0 if SetTimeout was never
            // called.
            g_udp->SetTimeout(g_udpTimeout[0], g_udpTimeout[1], g_udpTimeout[2]);
        }
        return true;
    });
}

void SetTimeout(int32_t iTimeoutLimits, int32_t iMinTimout, int32_t iMaxTimeout) {
    {
        // Stored for a manager made later, then applied to the current one. The lock must end with
        // this block, because FlatUdp takes the same mutex.
        std::lock_guard lock(g_flatMutex);
        g_udpTimeout[0] = iTimeoutLimits;
        g_udpTimeout[1] = iMinTimout;
        g_udpTimeout[2] = iMaxTimeout;
    }
    auto m = FlatUdp();
    if (m) GuardVoid("SetTimeout", [&] { m->SetTimeout(iTimeoutLimits, iMinTimout, iMaxTimeout); });
}

bool ConnecttoUDP(const char* sIp, int32_t iPort, int32_t iTimeoutMs, int32_t iBufferSize) {
    auto m = FlatUdp();
    if (!m) return false;
    return Guard("ConnecttoUDP", false, [&] { return m->Connect(sIp, iPort, iTimeoutMs, iBufferSize) > 0; });
}

bool ConnecttoUDPEx(const char* sIp, int32_t iPort, int32_t iTimeoutMs, int32_t iBufferSize, int32_t* pID) {
    // Written before anything can fail, so a missing manager or an exception in Connect also
    // leaves -1.
    if (pID != nullptr) *pID = -1;
    auto m = FlatUdp();
    if (!m) return false;
    return Guard("ConnecttoUDPEx", false, [&] {
        const std::int32_t id = m->Connect(sIp, iPort, iTimeoutMs, iBufferSize);
        if (pID != nullptr) *pID = id;
        return id > 0;
    });
}

bool SendDataUdp(int32_t iID, const uint8_t* pData, int32_t iSize) {
    auto m = FlatUdp();
    if (!m) return false;
    return Guard("SendDataUdp", false, [&] { return m->Send(iID, pData, iSize); });
}

void UpdateUdp(void) {
    auto m = FlatUdp();
    if (m) GuardVoid("UpdateUdp", [&] { m->Update(); });
}

void DisconnectUDP(int32_t iID) {
    auto m = FlatUdp();
    if (m) GuardVoid("DisconnectUDP", [&] { m->Disconnect(iID); });
}

// A missing manager and a caught exception give the same -1 as an unknown id, so a caller cannot
// tell them apart.
float PingTime(int32_t iID) {
    auto m = FlatUdp();
    if (!m) return -1.0f;
    return Guard("PingTime", -1.0f, [&] { return m->PingTime(iID); });
}

float PacketLost(int32_t iID) {
    auto m = FlatUdp();
    if (!m) return -1.0f;
    return Guard("PacketLost", -1.0f, [&] { return m->PacketLost(iID); });
}

void ReleaseUdpMgr(void) {
    std::shared_ptr<cdll::UdpManager> m;
    {
        std::lock_guard lock(g_flatMutex);
        m.swap(g_udp);
    }
    // Drops this reference after the lock is released. If UpdateUdp is running, its own reference
    // delays the destruction until it returns. Unlike the TCP release there is no closing call:
    // teardown is left to the manager's destructor.
    m.reset();
}

CdllTcp* CdllTcpCreate(const CdllTcpHandlers* handlers) {
    CdllTcpHandlers h{};
    if (handlers != nullptr) h = *handlers;
    // The temporary initialises impl directly, so the manager is neither copied nor moved. A
    // failure gives null, which the other CdllTcp calls accept.
    return Guard("CdllTcpCreate", static_cast<CdllTcp*>(nullptr),
                 [&] { return new CdllTcp{cdll::TcpManager(h)}; });
}

// Instance calls hold no reference of their own, so mgr must stay alive until every call on it has
// returned, a poll that is running callbacks included. Null is allowed, as for any delete.
void CdllTcpDestroy(CdllTcp* mgr) {
    delete mgr;
}

bool CdllTcpListen(CdllTcp* mgr, const char* sIp, int32_t iPort, int32_t* pBoundPort) {
    if (mgr == nullptr) return false;
    return Guard("CdllTcpListen", false, [&] { return mgr->impl.Listen(sIp, iPort, pBoundPort); });
}

bool CdllTcpConnect(CdllTcp* mgr, const char* sIp, int32_t iPort, int32_t iTimeoutMs, int32_t iBufferSize) {
    if (mgr == nullptr) return false;
    return Guard("CdllTcpConnect", false,
                 [&] { return mgr->impl.Connect(sIp, iPort, iTimeoutMs, iBufferSize); });
}

int32_t CdllTcpSend(CdllTcp* mgr, const CHOCK* pSock, const uint8_t* pData, int32_t iSize) {
    if (mgr == nullptr || pSock == nullptr) return CDLL_SEND_BAD_ARGUMENT;
    return Guard("CdllTcpSend", static_cast<std::int32_t>(CDLL_SEND_BAD_ARGUMENT),
                 [&] { return mgr->impl.Send(*pSock, pData, iSize, true); });
}

int32_t CdllTcpSendRaw(CdllTcp* mgr, const CHOCK* pSock, const uint8_t* pData, int32_t iSize) {
    if (mgr == nullptr || pSock == nullptr) return CDLL_SEND_BAD_ARGUMENT;
    return Guard("CdllTcpSendRaw", static_cast<std::int32_t>(CDLL_SEND_BAD_ARGUMENT),
                 [&] { return mgr->impl.Send(*pSock, pData, iSize, false); });
}

void CdllTcpUpdate(CdllTcp* mgr) {
    if (mgr != nullptr) GuardVoid("CdllTcpUpdate", [&] { mgr->impl.Update(); });
}

void CdllTcpDisconnect(CdllTcp* mgr, const CHOCK* pSock) {
    if (mgr != nullptr && pSock != nullptr)
        GuardVoid("CdllTcpDisconnect", [&] { mgr->impl.Disconnect(*pSock); });
}

int32_t CdllTcpConnectionCount(CdllTcp* mgr) {
    return mgr == nullptr ? 0 : mgr->impl.ConnectionCount();
}

CdllUdp* CdllUdpCreate(const CdllUdpHandlers* handlers) {
    CdllUdpHandlers h{};
    if (handlers != nullptr) h = *handlers;
    return Guard("CdllUdpCreate", static_cast<CdllUdp*>(nullptr),
                 [&] { return new CdllUdp{cdll::UdpManager(h)}; });
}

void CdllUdpDestroy(CdllUdp* mgr) {
    delete mgr;
}

bool CdllUdpListen(CdllUdp* mgr, const char* sIp, int32_t iPort, int32_t iMaxPeers, int32_t* pBoundPort) {
    if (mgr == nullptr) return false;
    return Guard("CdllUdpListen", false, [&] { return mgr->impl.Listen(sIp, iPort, iMaxPeers, pBoundPort); });
}

void CdllUdpSetTimeout(CdllUdp* mgr, int32_t iTimeoutLimits, int32_t iMinTimout, int32_t iMaxTimeout) {
    if (mgr != nullptr)
        GuardVoid("CdllUdpSetTimeout",
                  [&] { mgr->impl.SetTimeout(iTimeoutLimits, iMinTimout, iMaxTimeout); });
}

// Returns the id itself, where the flat ConnecttoUDP reduces it to a bool. A null manager and a
// caught exception give the same -1 as a refusal.
int32_t CdllUdpConnect(CdllUdp* mgr, const char* sIp, int32_t iPort, int32_t iTimeoutMs,
                       int32_t iBufferSize) {
    if (mgr == nullptr) return -1;
    return Guard("CdllUdpConnect", -1,
                 [&] { return mgr->impl.Connect(sIp, iPort, iTimeoutMs, iBufferSize); });
}

bool CdllUdpSend(CdllUdp* mgr, int32_t iID, const uint8_t* pData, int32_t iSize) {
    if (mgr == nullptr) return false;
    return Guard("CdllUdpSend", false, [&] { return mgr->impl.Send(iID, pData, iSize); });
}

void CdllUdpUpdate(CdllUdp* mgr) {
    if (mgr != nullptr) GuardVoid("CdllUdpUpdate", [&] { mgr->impl.Update(); });
}

void CdllUdpDisconnect(CdllUdp* mgr, int32_t iID) {
    if (mgr != nullptr) GuardVoid("CdllUdpDisconnect", [&] { mgr->impl.Disconnect(iID); });
}

// Test for -1 before comparing with a limit: 0 means nothing is waiting, while -1 means there is
// no such link or the query failed, and a plain "fewer than 10" check would accept both.
int32_t CdllUdpPendingSends(CdllUdp* mgr, int32_t iID) {
    if (mgr == nullptr) return -1;
    return Guard("CdllUdpPendingSends", std::int32_t{-1}, [&] { return mgr->impl.PendingSends(iID); });
}

float CdllUdpPingTime(CdllUdp* mgr, int32_t iID) {
    if (mgr == nullptr) return -1.0f;
    return Guard("CdllUdpPingTime", -1.0f, [&] { return mgr->impl.PingTime(iID); });
}

float CdllUdpPacketLost(CdllUdp* mgr, int32_t iID) {
    if (mgr == nullptr) return -1.0f;
    return Guard("CdllUdpPacketLost", -1.0f, [&] { return mgr->impl.PacketLost(iID); });
}

}  // extern "C"
