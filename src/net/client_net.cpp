/*
 * Turns socket-library callbacks into per-server packet dispatch and link events, and sends
 * packets back out on the matching link. A connect call stores the target address and the
 * in-flight handle; a later poll reports the result, and the address decides which link the new
 * handle belongs to. Received bytes are matched by handle, copied into one parse buffer and passed
 * to that server's table, while a disconnect is traced through live, connecting and hub-closed
 * handles. Init has to succeed before the default send operations exist, and polling must go on
 * for any callback to arrive. One re-entrant lock guards this state, so callbacks and handlers can
 * call back into the hub.
 */
#include "net/client_net.h"

#include <cstring>

#include "engine/log.h"
#include "engine/time.h"
#include "net/log_text.h"
#include "net/match_flags.h"

namespace client::Net {

using CallCPlusPlus::NetDll;
using CallCPlusPlus::SameSock;

namespace {

constexpr std::int32_t kConnectTimeoutMs = 1000;
constexpr std::int32_t kTcpBufferSize = 4096;
constexpr std::int32_t kUdpBufferSize = 20480;

// A cleared handle marks a link that is down. Callers test this before SameSock so that an unset
// link is not compared with an incoming socket.
bool IsZero(const CHOCK& s) {
    return s.pSock == 0;
}

}  // namespace

ClientNet::ClientNet() = default;

// The library's handlers capture this, so they are cleared before the managers are released and
// before the members they use are destroyed.
ClientNet::~ClientNet() {
    std::lock_guard lock(m_lock);
    if (bInit || bUdpInit) NetDll::ClearHandlers();
    if (bInit) ReleaseNetMgr();
    if (bUdpInit) ReleaseUdpMgr();
}

void ClientNet::SetClock(Clock clock) {
    std::lock_guard lock(m_lock);
    m_clock = std::move(clock);
}

// The engine's real-time clock: unaffected by pause and time scale.
float ClientNet::Now() const {
    // An empty clock selects the engine's, so SetClock with an empty function restores the
    // default.
    return m_clock ? m_clock() : engine::Time::realtimeSinceStartup();
}

// The library quotes addresses and callback failures in its texts; none may carry a control byte.
void ClientNet::NetLog(const std::string& text) {
    engine::Debug::Log(EscapeLogText(text));
}

bool ClientNet::Init() {
    std::lock_guard lock(m_lock);
    if (bInit) return true;
    NetDll::InitLog(&ClientNet::NetLog);
    // These callbacks run inside a poll that already holds m_lock, and each target method locks it
    // again; this works only because the mutex is recursive.
    const bool ok = NetDll::InitTcp(
        [this](CHOCK& s, const std::string& ip, std::int32_t port) { OnNetConnected(s, ip, port); },
        [this](const CHOCK& s, const std::uint8_t* d, std::int32_t n) { OnNetRecv(s, d, n); },
        [this](const CHOCK& s, std::int32_t c, std::int32_t p) { OnNetDisconnect(s, c, p); });
    if (!ok) {
        engine::Debug::LogError("NetDll.InitNet Failed!!!");
        return false;
    }
    // The send slots are bound only after InitTcp succeeds, and InitUDP binds none, so SendMessage
    // on the race link relies on this step even when the race runs over UDP. A slot replaced after
    // a successful Init stays replaced, because later calls return early.
    SendCLData = [this](const std::uint8_t* d, std::int32_t n, std::string_view p) {
        return Send2LS(d, n, p);
    };
    SendCTData = [this](const std::uint8_t* d, std::int32_t n, std::string_view p) {
        return Send2GS(d, n, p);
    };
    SendCRData = [this](const std::uint8_t* d, std::int32_t n, std::string_view p) {
        return Send2RS(d, n, p);
    };
    bInit = true;
    return true;
}

bool ClientNet::InitUDP() {
    std::lock_guard lock(m_lock);
    if (bUdpInit) return true;
    const bool ok = NetDll::InitUdp(
        [this](std::int32_t id, const std::string& ip, std::int32_t port) {
            OnNetUdpConnected(id, ip, port);
        },
        [this](std::int32_t id, const std::uint8_t* d, std::int32_t n) { OnNetUdpRecv(id, d, n); },
        [this](std::int32_t id, std::int32_t p) { OnNetUdpDisconnect(id, p); });
    if (!ok) {
        engine::Debug::LogError("NetDll.InitUdp Failed!!!");
        return false;
    }
    SetTimeout(32, 5000, 10000);
    bUdpInit = true;
    return true;
}

void ClientNet::ReleaseUDP() {
    std::lock_guard lock(m_lock);
    // The state is reset before the manager goes: polls, ping queries and sends stop using UDP,
    // and Send2RS falls back to the TCP race handle.
    bUdpInit = false;
    raceSockID = -1;
    m_udpConnecting = -1;
    ReleaseUdpMgr();
}

void ClientNet::ConnecttoLS(const std::string& sIp, std::int32_t iPort) {
    std::lock_guard lock(m_lock);
    // The address is stored before connecting because OnNetConnected recognises the link by
    // comparing it. The m_connecting index follows NetServer (0 login, 1 gate, 2 race), and
    // OnNetDisconnect relies on the same order.
    _lsCfg = {sIp, iPort};
    ConnecttoEx(sIp.c_str(), iPort, kConnectTimeoutMs, kTcpBufferSize, &m_connecting[0]);
}

void ClientNet::ConnectToGate(const std::string& sIp, std::int32_t iPort) {
    std::lock_guard lock(m_lock);
    _gsCfg = {sIp, iPort};
    ConnecttoEx(sIp.c_str(), iPort, kConnectTimeoutMs, kTcpBufferSize, &m_connecting[1]);
}

bool ClientNet::ConnectToRaceServer(const std::string& sIp, std::int32_t iPort) {
    std::lock_guard lock(m_lock);
    _rsCfg = {sIp, iPort};
    return ConnecttoEx(sIp.c_str(), iPort, kConnectTimeoutMs, kTcpBufferSize, &m_connecting[2]);
}

bool ClientNet::ConnectToRaceUdpServer(const std::string& sIp, std::int32_t iPort) {
    std::lock_guard lock(m_lock);
    // TCP and UDP race connects share _rsCfg, so the latest call decides which address or port
    // either callback accepts.
    _rsCfg = {sIp, iPort};
    return ConnecttoUDPEx(sIp.c_str(), iPort, kConnectTimeoutMs, kUdpBufferSize, &m_udpConnecting);
}

void ClientNet::Update() {
    std::lock_guard lock(m_lock);
    ::Update();
    m_packetLog.Flush();
}

void ClientNet::UpdateUDP() {
    std::lock_guard lock(m_lock);
    // With bTcp set this is the whole TCP poll, so login and gate callbacks can also run on this
    // caller's thread.
    if (MatchFlags::bTcp.load()) {
        ::Update();
    } else if (bUdpInit) {
        UpdateUdp();
    }
    m_packetLog.Flush();
}

void ClientNet::DisconnectUDP() {
    std::lock_guard lock(m_lock);
    if (raceSockID == -1) return;
    ::DisconnectUDP(raceSockID);
    // Cleared only after the library call, so a disconnect callback made during that call still
    // matches the current id and reaches onRSDisconnect.
    raceSockID = -1;
}

float ClientNet::PingTime() {
    std::lock_guard lock(m_lock);
    return bUdpInit && raceSockID != -1 ? ::PingTime(raceSockID) : -1.0f;
}

float ClientNet::PacketLost() {
    std::lock_guard lock(m_lock);
    return bUdpInit && raceSockID != -1 ? ::PacketLost(raceSockID) : -1.0f;
}

void ClientNet::SetDispatcher(NetServer server, PacketDispatcher dispatcher) {
    std::lock_guard lock(m_lock);
    // An empty function is stored as a null pointer, so Process needs to test only the pointer.
    // Replacing a table leaves a dispatch already under way on its old one.
    m_dispatch[static_cast<std::size_t>(server)] =
        dispatcher ? std::make_shared<const PacketDispatcher>(std::move(dispatcher)) : nullptr;
}

bool ClientNet::ProcessLCData(const std::uint8_t* pkData, std::int32_t iSize, std::uintptr_t pkSender) {
    return Process(NetServer::Login, pkData, iSize, pkSender);
}
bool ClientNet::ProcessTCData(const std::uint8_t* pkData, std::int32_t iSize, std::uintptr_t pkSender) {
    return Process(NetServer::Gate, pkData, iSize, pkSender);
}
bool ClientNet::ProcessRCData(const std::uint8_t* pkData, std::int32_t iSize, std::uintptr_t pkSender) {
    return Process(NetServer::Race, pkData, iSize, pkSender);
}

bool ClientNet::Process(NetServer server, const std::uint8_t* pkData, std::int32_t iSize,
                        std::uintptr_t pkSender) {
    std::lock_guard lock(m_lock);
    // A packet of exactly 8 bytes passes and has an empty body; negative sizes are refused here
    // too, before the cast to size_t below.
    if (pkData == nullptr || iSize < kHeaderSize) return false;
    if (iSize > kParseBufferSize) {
        // The first text is the key and omits the size, so oversized packets of different lengths
        // share one key.
        m_packetLog.Error("Dropped a packet larger than the parse buffer",
                          "Dropped a packet of " + std::to_string(iSize) + " bytes: larger than the " +
                              std::to_string(kParseBufferSize) + "-byte parse buffer");
        return false;
    }
    // The id is little-endian whatever the host's byte order: bytes 2A 01 00 00 give 0x12A, or
    // 298. Each byte is widened to unsigned before shifting, so a high top byte never shifts into
    // a sign bit.
    const std::uint32_t cmdId =
        static_cast<std::uint32_t>(pkData[0]) | static_cast<std::uint32_t>(pkData[1]) << 8 |
        static_cast<std::uint32_t>(pkData[2]) << 16 | static_cast<std::uint32_t>(pkData[3]) << 24;
    // The size check above keeps this copy within the buffer. All three servers share it and the
    // next packet overwrites it, so a handler must copy whatever it wants to keep.
    std::memcpy(m_acParseBuf.data(), pkData, static_cast<std::size_t>(iSize));
    NetStream body;
    // The bounds are iSize, not the buffer's capacity, so bytes left by a longer earlier packet
    // stay outside the stream. After the header is skipped, a 20-byte packet leaves 12 bytes to
    // decode.
    body.attach(m_acParseBuf, 0, iSize, iSize);
    body.pop(kHeaderSize);
    // A copy of the pointer, not of the table: no allocation per packet.
    const std::shared_ptr<const PacketDispatcher> dispatch = m_dispatch[static_cast<std::size_t>(server)];
    if (!dispatch) return true;  // no table installed: every id is unknown
    // Unhandled and unknown ids count as success; only a refused or malformed body gives false.
    // Exceptions pass through to the caller, which for the receive callbacks is Guarded.
    switch ((*dispatch)(cmdId, body, iSize, pkSender)) {
        case DispatchOutcome::kDropped:
        case DispatchOutcome::kMalformed:
            return false;
        default:
            return true;
    }
}

// One bad packet or failing handler must not lose the rest of the poll, nor cross the library. The
// logging itself must not throw out of the guard either.
void ClientNet::LogMalformed(const char* where, const char* error) noexcept {
    try {
        const std::string key = std::string(where) + ": dropped malformed packet";
        m_packetLog.Error(key, key + " : " + error);
    } catch (...) {
    }
}

// A handler's message may quote what the packet carried: it is escaped like every packet error.
void ClientNet::LogFailure(const char* where, const std::exception& e) noexcept {
    try {
        m_packetLog.Exception(std::string(where) + ": handler failure", e);
    } catch (...) {
    }
}

void ClientNet::LogFailure(const char* where) noexcept {
    try {
        const std::string line = std::string(where) + ": unknown failure while handling a packet";
        m_packetLog.Error(line, line);
    } catch (...) {
    }
}

void ClientNet::OnNetConnected(CHOCK& pSock, const std::string& sIp, std::int32_t iPort) {
    std::lock_guard lock(m_lock);
    // The text must match exactly, and the first match wins in the order login, gate, race. An
    // address that matches none leaves all links unchanged.
    auto matches = [&](const ServerCfg& cfg) { return cfg.iPort == iPort && cfg.strIP == sIp; };
    if (matches(_lsCfg)) {
        loginSock = pSock;
        m_connecting[0] = {};
    } else if (matches(_gsCfg)) {
        gateSock = pSock;
        m_connecting[1] = {};
        engine::Debug::Log("Connect to gate sucess");
    } else if (matches(_rsCfg)) {
        raceSock = pSock;
        m_connecting[2] = {};
        if (onRSConnected) {
            // The handler is copied first because it may assign onRSConnected while it runs, which
            // would destroy the function being executed.
            auto handler = onRSConnected;
            Guarded("OnNetConnected", [&] { handler(static_cast<std::int32_t>(pSock.dwAllocID)); });
        }
        engine::Debug::Log("Connect to RaceServer TCP sucess");
    }
}

void ClientNet::OnNetRecv(const CHOCK& pSock, const std::uint8_t* pData, std::int32_t iSize) {
    std::lock_guard lock(m_lock);
    Guarded("OnNetRecv", [&] {
        if (!IsZero(loginSock) && SameSock(pSock, loginSock)) {
            ProcessLCData(pData, iSize, pSock.pSock);
        } else if (!IsZero(gateSock) && SameSock(pSock, gateSock)) {
            // Ping replies carry no command header, so length tells them apart on the gate link: 7
            // bytes go to OnPingReply, 8 or more are parsed as a command packet.
            if (iSize < kHeaderSize) {
                OnPingReply(pData, iSize);
            } else {
                ProcessTCData(pData, iSize, pSock.pSock);
            }
        } else if (!IsZero(raceSock) && SameSock(pSock, raceSock)) {
            ProcessRCData(pData, iSize, pSock.pSock);
        }
    });
}

void ClientNet::OnNetDisconnect(const CHOCK& pSock, std::int32_t iCode, std::int32_t iParam) {
    std::lock_guard lock(m_lock);
    std::function<void(std::int32_t, std::int32_t)> handler;
    bool known = true;
    if (!IsZero(loginSock) && SameSock(pSock, loginSock)) {
        // The handle is cleared before the handler runs, so the handler already sees the link as
        // down and a handle set during it is not wiped afterwards.
        loginSock = {};
        handler = onLSDisconnect;
    } else if (!IsZero(raceSock) && SameSock(pSock, raceSock)) {
        raceSock = {};
        handler = onRSDisconnect;
    } else if (!IsZero(gateSock) && SameSock(pSock, gateSock)) {
        gateSock = {};
        handler = onGSDisconnect;
    } else {
        known = false;
        // No live link matched, so this may be a connect that failed before OnNetConnected; its
        // index selects the handler.
        for (std::size_t i = 0; i < m_connecting.size() && !known; ++i) {
            if (!IsZero(m_connecting[i]) && SameSock(pSock, m_connecting[i])) {
                m_connecting[i] = {};
                known = true;
                handler = i == 0 ? onLSDisconnect : i == 1 ? onGSDisconnect : onRSDisconnect;
            }
        }
        // Last come links the hub closed itself, such as after a ping time-out. The server is read
        // before the erase, and the break is needed because erase invalidates the iterator.
        for (auto it = m_closing.begin(); it != m_closing.end() && !known; ++it) {
            if (SameSock(pSock, it->first)) {
                known = true;
                handler = it->second == NetServer::Login  ? onLSDisconnect
                          : it->second == NetServer::Gate ? onGSDisconnect
                                                          : onRSDisconnect;
                m_closing.erase(it);
                break;
            }
        }
    }
    if (!known) {
        engine::Debug::LogError("unkonw sock disconnect : " + std::to_string(iCode));
    } else if (handler) {
        Guarded("OnNetDisconnect", [&] { handler(iCode, iParam); });
    }
    // The library's close follows the link's handler in every case.
    CHOCK copy = pSock;
    ::Disconnect(&copy);
}

void ClientNet::OnNetUdpConnected(std::int32_t iID, const std::string& sIp, std::int32_t iPort) {
    std::lock_guard lock(m_lock);
    // Only the port is compared here, unlike the TCP case, where the address text must match as
    // well.
    if (iPort != _rsCfg.iPort) {
        m_packetLog.Error("Unknow Udp Connect", "Unknow Udp Connect " + sIp + ":" + std::to_string(iPort));
        return;
    }
    // Set before the handler runs, so the handler can send at once; Send2RS refuses UDP sends
    // while the id is -1.
    raceSockID = iID;
    m_udpConnecting = -1;
    engine::Debug::Log("Raceserver Connected : " + EscapeLogText(sIp) + ":" + std::to_string(iPort) + "-" +
                       std::to_string(iID));
    if (onRSConnected) {
        auto handler = onRSConnected;
        Guarded("OnNetUdpConnected", [&] { handler(iID); });
    }
}

void ClientNet::OnNetUdpRecv(std::int32_t iID, const std::uint8_t* pkData, std::int32_t iSize) {
    std::lock_guard lock(m_lock);
    if (iID != raceSockID) {
        m_packetLog.Error("Unknow Udp Data",
                          "Unknow Udp Data : " + std::to_string(iID) + ". Cur:" + std::to_string(raceSockID));
        return;
    }
    Guarded("OnNetUdpRecv", [&] { ProcessRCData(pkData, iSize, raceSock.pSock); });
}

void ClientNet::OnNetUdpDisconnect(std::int32_t iID, std::int32_t iParam) {
    std::lock_guard lock(m_lock);
    // Id 0 counts as the current connection whatever raceSockID holds. With raceSockID 7 and a
    // connect in flight as 9, ids 0 and 7 clear raceSockID, 9 clears only m_udpConnecting, and 5
    // is ignored.
    const bool current = iID == 0 || iID == raceSockID;
    // A race connect that failed or timed out before connecting also reaches the race link's handler.
    const bool connecting = iID != -1 && iID == m_udpConnecting;
    if (!current && !connecting) return;
    engine::Debug::Log("OnNetUdpDisconnect " + std::to_string(iID) + ":" + std::to_string(iParam));
    if (current) {
        raceSockID = -1;
    } else {
        m_udpConnecting = -1;
    }
    if (onRSDisconnect) {
        auto handler = onRSDisconnect;
        Guarded("OnNetUdpDisconnect", [&] { handler(iID, iParam); });
    }
}

bool ClientNet::SendOnLink(NetServer link, const std::uint8_t* pkData, std::int32_t iSize,
                           std::string_view param) {
    std::lock_guard lock(m_lock);
    // This refers to the slot itself, not a copy, so a send operation must not replace its own
    // slot while it runs.
    const SendFn& send = link == NetServer::Login  ? SendCLData
                         : link == NetServer::Gate ? SendCTData
                                                   : SendCRData;
    return send ? send(pkData, iSize, param) : false;
}

bool ClientNet::Send2LS(const std::uint8_t* pkData, std::int32_t iSize, std::string_view) {
    std::lock_guard lock(m_lock);
    return SendData(&loginSock, pkData, iSize) == 0;
}

bool ClientNet::Send2GS(const std::uint8_t* pkData, std::int32_t iSize, std::string_view) {
    std::lock_guard lock(m_lock);
    return SendData(&gateSock, pkData, iSize) == 0;
}

bool ClientNet::Send2RS(const std::uint8_t* pkData, std::int32_t iSize, std::string_view) {
    std::lock_guard lock(m_lock);
    // The two calls report success differently: SendData returns 0, while SendDataUdp's result is
    // used directly as true or false.
    if (MatchFlags::bTcp.load() || !bUdpInit) return SendData(&raceSock, pkData, iSize) == 0;
    if (raceSockID == -1) return false;
    return SendDataUdp(raceSockID, pkData, iSize);
}

bool ClientNet::EncodeTcpPing(NetStream& ns, const TcpPing& ping) {
    // The order and widths must stay in step with DecodeTcpPing, which reads a byte and then an
    // int.
    ns.Write(ping.type);
    ns.Write(ping.param);
    return true;
}

bool ClientNet::DecodeTcpPing(NetStream& ns, TcpPing& ping) {
    ping.type = ns.unmarshal_byte();
    ping.param = ns.unmarshal_int();
    return true;
}

void ClientNet::SendTcpPing(const CHOCK& pSock) {
    std::lock_guard lock(m_lock);
    NetStream ns;
    ns.attach(m_acSendPingBuffer, 0, 0, static_cast<std::int32_t>(m_acSendPingBuffer.size()));
    EncodeTcpPing(ns, TcpPing{});
    CHOCK copy = pSock;
    // Pings go straight to the socket without the command header or SendCTData. The result is not
    // checked: a ping that fails to leave simply stays unanswered until the next deadline.
    SendData(&copy, ns.array(), TcpPing::PING_SIZE);
}

void ClientNet::UpdatePing() {
    std::lock_guard lock(m_lock);
    if (IsZero(gateSock)) {
        // Without a gate link no reply is owed, so a new link does not inherit an unanswered ping
        // and get closed for it.
        bRecvPingRet = true;
        return;
    }
    // Until the first ping is sent, this records the thread driving the pings; OnPingReply
    // measures the round trip only on that thread.
    if (lastSendTime == 0.0f) holdTheadID = std::this_thread::get_id();
    const float now = Now();
    // The interval is added in double precision: a float sum would round the deadline of a large
    // send time to a neighbouring float.
    if (static_cast<double>(now) < static_cast<double>(lastSendTime) + kPingInterval) return;
    // The deadline for the next ping is also the time-out of the last one. After a ping at 20 s,
    // the first call at or past 35 s sends another if the reply came, and otherwise closes the
    // link.
    if (!bRecvPingRet) {
        // The handle is cleared now, so no further ping goes to a closed link; the disconnect
        // callback that follows still reaches the gate's handler.
        CHOCK closing = gateSock;
        gateSock = {};
        // Recorded before the library's close, so the disconnect callback finds its entry even if
        // it runs inside that call.
        m_closing.emplace_back(closing, NetServer::Gate);
        ::Disconnect(&closing);
        // lastSendTime keeps its old value, so a gate link set up afterwards is pinged on its
        // first UpdatePing.
        bRecvPingRet = true;
        engine::Debug::Log("Ping TimeOut Disconnect");
        return;
    }
    lastSendTime = now;
    SendTcpPing(gateSock);
    bRecvPingRet = false;
}

void ClientNet::skipPingRetOnce() {
    std::lock_guard lock(m_lock);
    // Treats the outstanding ping as answered, so the next deadline sends a new one instead of
    // closing the link. Sending that ping clears the flag again, which limits the effect to one.
    bRecvPingRet = true;
}

void ClientNet::OnPingReply(const std::uint8_t* pData, std::int32_t iSize) {
    // Runs under the lock held by OnNetRecv. A reply of the wrong size does not count as an
    // answer, so the time-out still applies.
    if (iSize != TcpPing::PING_SIZE) {
        m_packetLog.Error("Pingret data is error size",
                          "Pingret data is error size:" + std::to_string(iSize));
        return;
    }
    if (std::this_thread::get_id() == holdTheadID) {
        std::memcpy(m_acPingBuffer.data(), pData, TcpPing::PING_SIZE);
        NetStream ns;
        ns.attach(m_acPingBuffer, 0, TcpPing::PING_SIZE, static_cast<std::int32_t>(m_acPingBuffer.size()));
        TcpPing ping;
        DecodeTcpPing(ns, ping);
        // In seconds, and including the wait until a poll picked up the reply: sent at 20.0 and
        // handled at 20.25 gives 0.25.
        m_gateRtt = Now() - lastSendTime;
    }
    // A reply handled on another thread is not timed but still keeps the link alive.
    bRecvPingRet = true;
}

ClientNet& GNet::Net() {
    // Initialisation of a local static runs once even when two threads make the first call
    // together. The object is not deleted here, so its destructor does not release the library's
    // managers at exit.
    static ClientNet* const s_net = new ClientNet();  // lives for the rest of the run
    return *s_net;
}

}  // namespace client::Net
