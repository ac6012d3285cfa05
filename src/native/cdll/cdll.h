/* The socket library: TCP links with a 4-byte length-prefixed framing, reliable ordered UDP links over
 * ENet, and link statistics. Callbacks run only inside the poll calls (Update, UpdateUdp and the
 * instance polls), on the polling thread. No C++ exception leaves any function here.
 *
 * Two layers:
 * - The flat client interface (InitNet ... ReleaseUdpMgr) over one process-wide TCP manager and one
 *   UDP manager.
 * - Instance managers (CdllTcp*, CdllUdp*) with user data in their callbacks and listening sockets,
 *   so a server (the development peer) can run in the same process as a client.
 *
 * TCP framing: each packet travels as its length (uint32 little-endian) followed by its bytes. A frame
 * longer than CDLL_MAX_FRAME_SIZE closes the connection with CDLL_CODE_FRAME_TOO_LARGE. */
#pragma once

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/** A TCP connection handle. Two handles name the same connection only when both members are equal; a
 *  zero pSock names none. Handles are never addresses, so a stale one is refused, never followed. */
typedef struct CHOCK {
    uint32_t dwAllocID;
    uintptr_t pSock;
} CHOCK;

enum {
    CDLL_MAX_FRAME_SIZE = 1 << 20,
    /** Bytes a connection may queue for sending before SendData refuses more. */
    CDLL_MAX_SEND_QUEUE = 8 << 20,
};

/** Disconnect codes (the TCP iCode, the UDP iParam when ENet gives none). */
enum {
    CDLL_CODE_CLOSED_BY_PEER = 0,
    CDLL_CODE_CLOSED_LOCALLY = 1,
    CDLL_CODE_CONNECT_FAILED = 2,
    CDLL_CODE_CONNECT_TIMEOUT = 3,
    CDLL_CODE_SOCKET_ERROR = 4,
    CDLL_CODE_FRAME_TOO_LARGE = 5,
    CDLL_CODE_TIMEOUT = 6,
    CDLL_CODE_RELEASED = 7,
};

/** SendData results other than 0 (accepted). */
enum {
    CDLL_SEND_UNKNOWN_CONNECTION = -1,
    CDLL_SEND_BAD_ARGUMENT = -2,
    CDLL_SEND_QUEUE_FULL = -3,
    CDLL_SEND_NOT_INITIALISED = -4,
};

typedef void (*CdllLogFn)(const char* text);

typedef void (*CdllTcpConnectedFn)(CHOCK* pSock, const char* sIp, int32_t iPort);
typedef void (*CdllTcpRecvFn)(CHOCK* pSock, const uint8_t* pData, int32_t iSize);
typedef void (*CdllTcpDisconnectFn)(CHOCK* pSock, int32_t iCode, int32_t iParam);
typedef void (*CdllUdpConnectedFn)(int32_t iID, const char* sIP, int32_t iPort);
typedef void (*CdllUdpRecvFn)(int32_t iID, const uint8_t* pkData, int32_t iSize);
typedef void (*CdllUdpDisconnectFn)(int32_t iID, int32_t iParam);

/* ---- Flat client interface ---- */

/** Every text the library logs goes to cb (null: no log). */
void registerLog(CdllLogFn cb);

/** Sets up the process-wide TCP manager with its callbacks; false when a callback is null. */
bool InitNet(CdllTcpConnectedFn onConnected, CdllTcpRecvFn onRecv, CdllTcpDisconnectFn onDisconnect);
/** Starts a connect and returns at once (false when the address is not usable or InitNet was not
 *  called). iTimeoutMs: connect time-out; iBufferSize: initial receive buffer in bytes. Completion is
 *  the connected callback in a later Update, failure the disconnect callback. */
bool Connectto(const char* sIp, int32_t iPort, int32_t iTimeoutMs, int32_t iBufferSize);
/** As Connectto, and *pSock receives the handle that the connection's callbacks will carry, so a
 *  connect that fails can be told apart from other connections. */
bool ConnecttoEx(const char* sIp, int32_t iPort, int32_t iTimeoutMs, int32_t iBufferSize, CHOCK* pSock);
/** Queues one packet on a connected link: 0, or a CDLL_SEND_ value. */
int32_t SendData(CHOCK* pSock, const uint8_t* pData, int32_t iSize);
/** Runs the TCP work that is due and the callbacks it produces. */
void Update(void);
/** Closes the connection; its disconnect callback (CDLL_CODE_CLOSED_LOCALLY) follows in the next
 *  Update. A handle already closed or unknown is ignored. */
void Disconnect(CHOCK* pSock);
/** Closes every connection without callbacks and drops the callbacks. */
void ReleaseNetMgr(void);

bool InitUdpNet(CdllUdpConnectedFn onConnected, CdllUdpRecvFn onRecv, CdllUdpDisconnectFn onDisconnect);
/** ENet's peer time-out (limit, minimum and maximum in ms) for this and later UDP connections. */
void SetTimeout(int32_t iTimeoutLimits, int32_t iMinTimout, int32_t iMaxTimeout);
/** As Connectto; iBufferSize is a size hint (packets up to CDLL_MAX_FRAME_SIZE, or iBufferSize when
 *  larger, are accepted). Ids start at 1. */
bool ConnecttoUDP(const char* sIp, int32_t iPort, int32_t iTimeoutMs, int32_t iBufferSize);
/** As ConnecttoUDP, and *pID receives the new connection's id (-1 when refused), which its connected
 *  or disconnect callback will carry, so a connect that fails can be told apart. */
bool ConnecttoUDPEx(const char* sIp, int32_t iPort, int32_t iTimeoutMs, int32_t iBufferSize, int32_t* pID);
/** Queues one reliable ordered packet; true when accepted. */
bool SendDataUdp(int32_t iID, const uint8_t* pData, int32_t iSize);
void UpdateUdp(void);
/** Drops the connection at once, without a callback. */
void DisconnectUDP(int32_t iID);
/** Mean round-trip time in ms, or -1 for an unknown id. */
float PingTime(int32_t iID);
/** Mean loss of reliable packets in percent, or -1 for an unknown id. */
float PacketLost(int32_t iID);
void ReleaseUdpMgr(void);

/* ---- Instance managers ---- */

typedef struct CdllTcp CdllTcp;
typedef struct CdllUdp CdllUdp;

typedef struct CdllTcpHandlers {
    void* user;
    void (*connected)(void* user, CHOCK* pSock, const char* sIp, int32_t iPort);
    void (*recv)(void* user, CHOCK* pSock, const uint8_t* pData, int32_t iSize);
    void (*disconnect)(void* user, CHOCK* pSock, int32_t iCode, int32_t iParam);
} CdllTcpHandlers;

typedef struct CdllUdpHandlers {
    void* user;
    void (*connected)(void* user, int32_t iID, const char* sIP, int32_t iPort);
    void (*recv)(void* user, int32_t iID, const uint8_t* pkData, int32_t iSize);
    void (*disconnect)(void* user, int32_t iID, int32_t iParam);
} CdllUdpHandlers;

/** A TCP manager; null handlers are skipped. */
CdllTcp* CdllTcpCreate(const CdllTcpHandlers* handlers);
void CdllTcpDestroy(CdllTcp* mgr);
/** Listens on sIp:iPort (0 picks a port, stored in *pBoundPort). An accepted connection reports the
 *  connected callback with the remote address. */
bool CdllTcpListen(CdllTcp* mgr, const char* sIp, int32_t iPort, int32_t* pBoundPort);
bool CdllTcpConnect(CdllTcp* mgr, const char* sIp, int32_t iPort, int32_t iTimeoutMs, int32_t iBufferSize);
int32_t CdllTcpSend(CdllTcp* mgr, const CHOCK* pSock, const uint8_t* pData, int32_t iSize);
/** Sends raw bytes without a frame header (for tests of the framing). */
int32_t CdllTcpSendRaw(CdllTcp* mgr, const CHOCK* pSock, const uint8_t* pData, int32_t iSize);
void CdllTcpUpdate(CdllTcp* mgr);
void CdllTcpDisconnect(CdllTcp* mgr, const CHOCK* pSock);
/** Connections that are open or connecting. */
int32_t CdllTcpConnectionCount(CdllTcp* mgr);

CdllUdp* CdllUdpCreate(const CdllUdpHandlers* handlers);
void CdllUdpDestroy(CdllUdp* mgr);
/** Hosts up to iMaxPeers incoming connections on sIp:iPort (0 picks a port). */
bool CdllUdpListen(CdllUdp* mgr, const char* sIp, int32_t iPort, int32_t iMaxPeers, int32_t* pBoundPort);
void CdllUdpSetTimeout(CdllUdp* mgr, int32_t iTimeoutLimits, int32_t iMinTimout, int32_t iMaxTimeout);
/** Starts a connect: the new id (>= 1), or -1. */
int32_t CdllUdpConnect(CdllUdp* mgr, const char* sIp, int32_t iPort, int32_t iTimeoutMs, int32_t iBufferSize);
bool CdllUdpSend(CdllUdp* mgr, int32_t iID, const uint8_t* pData, int32_t iSize);
void CdllUdpUpdate(CdllUdp* mgr);
void CdllUdpDisconnect(CdllUdp* mgr, int32_t iID);
/** Reliable packets (a fragmented one counts once per fragment) given to the link and not yet
 *  acknowledged by the peer, queued or in flight; -1 for an unknown id. A sender of many packets can
 *  keep this figure small and send the rest later, instead of queueing everything at once. */
int32_t CdllUdpPendingSends(CdllUdp* mgr, int32_t iID);
float CdllUdpPingTime(CdllUdp* mgr, int32_t iID);
float CdllUdpPacketLost(CdllUdp* mgr, int32_t iID);

#ifdef __cplusplus
}
#endif
