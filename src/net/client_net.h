// ClientNet: the client's connection hub. It owns the three server links (login and gate over TCP,
// race over UDP or TCP), routes every packet the socket library delivers to its link, cuts the
// 8-byte header (command id, flag) and hands the body to that server's dispatcher; it builds every
// outgoing packet in one shared send buffer and drives the gate keep-alive ping.
//
// Extension point for the message catalogue (net/protocol, generated):
// - Incoming: the catalogue installs one PacketDispatcher per server with SetDispatcher. The hub calls
//   it with the command id and a stream holding exactly the body (the header skipped). The dispatcher
//   is the server's id table: it decodes the message named by the id, delivers it to its handler
//   slot and says what it did (DispatchOutcome). Ids it does not know answer kUnknownId.
// - Outgoing: a generated send operation calls SendMessage(link, cmdId, param, encoder). The hub
//   holds its lock, writes the header into the shared send buffer, runs the encoder on the stream and
//   hands the bytes to the link's send operation (SendCLData, SendCTData, SendCRData). The pieces
//   (sendBuffer(), SendOnLink(), lockObject()) are public for adapters that build packets themselves.
// - The hub never names a message class, so adding messages never touches this file.
//
// Threads: the hub has no thread. Every send and every poll holds one re-entrant lock (lockObject());
// handlers run inside the poll on the polling thread and may send from there.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/guard.h"
#include "net/net_dll.h"
#include "net/net_stream.h"
#include "net/packet_log.h"
#include "net/tcp_ping.h"

namespace client::Net {

/// An address: text and port.
struct ServerCfg {
    std::string strIP;
    std::int32_t iPort = 0;
};

/// The three servers the hub links to.
enum class NetServer { Login = 0, Gate = 1, Race = 2 };

/// What a dispatcher made of one packet; members match the catalogue's dispatch results.
enum class DispatchOutcome {
    kDelivered,  ///< decoded and handed to the handler slot
    kUnhandled,  ///< decoded; the slot was empty ("onUnHandleProtocol : " logged by the dispatcher)
    kDropped,    ///< the decoder refused the body (its result was negative)
    kMalformed,  ///< the body ended inside a strict read; logged with the decoder's error text
    kUnknownId,  ///< not an id of this server; ignored without a log
};

/// One server's id table: decode the body of command cmdId and deliver it.
using PacketDispatcher = std::function<DispatchOutcome(std::uint32_t cmdId, NetStream& body,
                                                       std::int32_t iSize, std::uintptr_t pkSender)>;

class ClientNet {
public:
    static constexpr std::int32_t kHeaderSize = 8;
    static constexpr std::int32_t kParseBufferSize = 0xFFFF;
    static constexpr std::int32_t kSendBufferSize = 0x3000;
    /// Seconds of real time between gate pings, and the time a ping may stay unanswered.
    static constexpr double kPingInterval = 15.0;

    using Clock = std::function<float()>;
    using SendFn =
        std::function<bool(const std::uint8_t* pkData, std::int32_t iSize, std::string_view param)>;

    ClientNet();
    /// Releases the library's managers when this hub set them up.
    ~ClientNet();
    ClientNet(const ClientNet&) = delete;
    ClientNet& operator=(const ClientNet&) = delete;

    // Set-up and links.
    /// Initialises the TCP side once; false (logged) when the library refuses, and a later call retries.
    bool Init();
    /// Initialises the UDP side once, with the library's time-outs 32, 5000, 10000.
    bool InitUDP();
    void ReleaseUDP();
    void ConnecttoLS(const std::string& sIp, std::int32_t iPort);
    void ConnectToGate(const std::string& sIp, std::int32_t iPort);
    bool ConnectToRaceServer(const std::string& sIp, std::int32_t iPort);
    bool ConnectToRaceUdpServer(const std::string& sIp, std::int32_t iPort);

    // Polls.
    /// One TCP poll: every TCP link's callbacks run inside.
    void Update();
    /// One race poll: TCP when the race runs over TCP (MatchFlags::bTcp), else UDP when initialised.
    void UpdateUDP();
    /// Drives the gate keep-alive; called at every fixed step while the gate link is up.
    void UpdatePing();
    void skipPingRetOnce();

    void DisconnectUDP();
    /// Under the lock: the race poll on the pick thread changes raceSockID.
    bool isUdpConnect() const {
        std::lock_guard lock(m_lock);
        return raceSockID != -1;
    }
    /// The race link's round trip in ms, or -1 without a UDP race connection.
    float PingTime();
    float PacketLost();

    // Parse and dispatch of one packet (header included) of that server. False when the packet is
    // shorter than the header, larger than the parse buffer, or its body was dropped or malformed.
    bool ProcessLCData(const std::uint8_t* pkData, std::int32_t iSize, std::uintptr_t pkSender);
    bool ProcessTCData(const std::uint8_t* pkData, std::int32_t iSize, std::uintptr_t pkSender);
    bool ProcessRCData(const std::uint8_t* pkData, std::int32_t iSize, std::uintptr_t pkSender);

    // Library callbacks (public for tests that drive the hub without sockets).
    void OnNetConnected(CHOCK& pSock, const std::string& sIp, std::int32_t iPort);
    void OnNetRecv(const CHOCK& pSock, const std::uint8_t* pData, std::int32_t iSize);
    void OnNetDisconnect(const CHOCK& pSock, std::int32_t iCode, std::int32_t iParam);
    void OnNetUdpConnected(std::int32_t iID, const std::string& sIp, std::int32_t iPort);
    void OnNetUdpRecv(std::int32_t iID, const std::uint8_t* pkData, std::int32_t iSize);
    void OnNetUdpDisconnect(std::int32_t iID, std::int32_t iParam);
    static void NetLog(const std::string& text);

    // Send path.
    bool Send2LS(const std::uint8_t* pkData, std::int32_t iSize, std::string_view param);
    bool Send2GS(const std::uint8_t* pkData, std::int32_t iSize, std::string_view param);
    /// Race link: TCP when the race runs over TCP or the UDP side is not initialised; otherwise UDP,
    /// false while no UDP race connection exists.
    bool Send2RS(const std::uint8_t* pkData, std::int32_t iSize, std::string_view param);
    void SendTcpPing(const CHOCK& pSock);
    static bool EncodeTcpPing(NetStream& ns, const TcpPing& ping);
    static bool DecodeTcpPing(NetStream& ns, TcpPing& ping);

    /// Builds one packet in the shared send buffer under the hub's lock: header (cmdId, flag 0), then
    /// encode(stream), which returns a negative value on failure (nothing is sent, false). A body
    /// beyond the buffer moves to storage of the stream's own. Returns the link's send result.
    template <typename Encode>
    bool SendMessage(NetServer link, std::uint32_t cmdId, std::string_view param, Encode&& encode) {
        std::lock_guard lock(m_lock);
        NetStream stream;
        stream.attach(m_acSendBuf, 0, 0, kSendBufferSize);
        stream.Write(cmdId);
        stream.Write(std::uint32_t{0});
        if (encode(stream) < 0) return false;
        return SendOnLink(link, stream.array(), stream.WritePos(), param);
    }
    /// The link's send operation (SendCLData, SendCTData or SendCRData); false when unbound.
    bool SendOnLink(NetServer link, const std::uint8_t* pkData, std::int32_t iSize, std::string_view param);
    std::span<std::uint8_t> sendBuffer() { return m_acSendBuf; }

    /// Installs (or with an empty function removes) the id table of one server.
    void SetDispatcher(NetServer server, PacketDispatcher dispatcher);
    /// The hub's re-entrant lock, held by every send and poll; callers may hold it around sequences.
    std::recursive_mutex& lockObject() { return m_lock; }
    /// Real time in seconds since start-up (the engine's real-time clock unless replaced).
    void SetClock(Clock clock);
    /// Where errors caused by received packets are logged (rate-limited, escaped); the catalogue's
    /// dispatch reports through it too.
    PacketLog& packetLog() { return m_packetLog; }

    float gateRtt() const {
        std::lock_guard lock(m_lock);
        return m_gateRtt;
    }
    void set_gateRtt(float value) {
        std::lock_guard lock(m_lock);
        m_gateRtt = value;
    }

    // Link state, as the Parts of the session name it.
    std::function<void(std::int32_t iCode, std::int32_t iParam)> onLSDisconnect, onGSDisconnect,
        onRSDisconnect;
    std::function<void(std::int32_t iID)> onRSConnected;
    SendFn SendCLData, SendCTData, SendCRData;

    bool bInit = false;
    bool bUdpInit = false;
    ServerCfg _lsCfg, _gsCfg, _rsCfg;
    CHOCK loginSock{}, gateSock{}, raceSock{};
    std::int32_t raceSockID = -1;

    // Gate ping state (one hub per process, so per hub is class-level in effect).
    float lastSendTime = 0.0f;
    bool bRecvPingRet = true;
    std::thread::id holdTheadID{};

private:
    bool Process(NetServer server, const std::uint8_t* pkData, std::int32_t iSize, std::uintptr_t pkSender);
    void OnPingReply(const std::uint8_t* pData, std::int32_t iSize);
    /// Runs one packet's processing, catching and logging what it throws so the poll goes on.
    template <typename F>
    void Guarded(const char* where, F&& body) noexcept {
        engine::GuardedCall(
            std::forward<F>(body),
            [&](const std::exception& e) {
                if (const auto* malformed = dynamic_cast<const UnmarshalException*>(&e))
                    LogMalformed(where, malformed->what());
                else
                    LogFailure(where, e);
            },
            [&] { LogFailure(where); });
    }
    void LogMalformed(const char* where, const char* error) noexcept;
    void LogFailure(const char* where, const std::exception& e) noexcept;
    void LogFailure(const char* where) noexcept;
    float Now() const;

    mutable std::recursive_mutex m_lock;
    std::array<std::uint8_t, kParseBufferSize> m_acParseBuf{};
    std::array<std::uint8_t, kSendBufferSize> m_acSendBuf{};
    std::array<std::uint8_t, 8> m_acSendPingBuffer{};
    std::array<std::uint8_t, 8> m_acPingBuffer{};
    /// Shared so that a packet's dispatch holds its table alive while a handler replaces it.
    std::array<std::shared_ptr<const PacketDispatcher>, 3> m_dispatch;
    /// Connections closed by the hub whose disconnect callback has not come yet: the callback still
    /// reaches the link's handler although the stored handle was cleared.
    std::vector<std::pair<CHOCK, NetServer>> m_closing;
    /// The handle of each link's connect in flight, so that a connect that fails reaches its link.
    std::array<CHOCK, 3> m_connecting{};
    /// The id of the UDP race connect in flight (-1 none), so that a connect that fails reaches the
    /// race link's handler although it never became raceSockID.
    std::int32_t m_udpConnecting = -1;
    Clock m_clock;
    PacketLog m_packetLog{[this] { return static_cast<double>(Now()); }};
    float m_gateRtt = 0.0f;
};

/// The one hub of the process, created on first use.
class GNet {
public:
    static ClientNet& Net();
};

}  // namespace client::Net
