/*
 * Connects the plain function pointers that the socket library calls to std::function handlers
 * held in NetDll's static fields. Each Init call stores its handlers and then registers the
 * matching trampolines, which look the handler up at every event and drop the event when none is
 * set. The fields are shared by the whole process, so repeating an Init call replaces the earlier
 * handlers.
 */
#include "net/net_dll.h"

namespace CallCPlusPlus {
namespace {

// The library catches what a callback throws and logs it; the hub catches per packet before that.
void LogTrampoline(const char* text) {
    if (NetDll::OnLog) NetDll::OnLog(text != nullptr ? text : "");
}
void ConnectedTrampoline(CHOCK* s, const char* ip, std::int32_t port) {
    // A null ip is passed on as "", because building a std::string from a null pointer is
    // undefined.
    if (NetDll::OnHandleNetConnected && s != nullptr)
        NetDll::OnHandleNetConnected(*s, ip != nullptr ? ip : "", port);
}
void RecvTrampoline(CHOCK* s, const std::uint8_t* data, std::int32_t size) {
    // data and size are forwarded unchecked, so the handler has to judge them itself.
    if (NetDll::OnHandleNetRecv && s != nullptr) NetDll::OnHandleNetRecv(*s, data, size);
}
void DisconnectTrampoline(CHOCK* s, std::int32_t code, std::int32_t param) {
    if (NetDll::OnHandleNetDisconnect && s != nullptr) NetDll::OnHandleNetDisconnect(*s, code, param);
}
void UdpConnectedTrampoline(std::int32_t id, const char* ip, std::int32_t port) {
    if (NetDll::OnHandleNetUdpConnected) NetDll::OnHandleNetUdpConnected(id, ip != nullptr ? ip : "", port);
}
void UdpRecvTrampoline(std::int32_t id, const std::uint8_t* data, std::int32_t size) {
    if (NetDll::OnHandleNetUdpRecv) NetDll::OnHandleNetUdpRecv(id, data, size);
}
void UdpDisconnectTrampoline(std::int32_t id, std::int32_t param) {
    if (NetDll::OnHandleNetUdpDisconnect) NetDll::OnHandleNetUdpDisconnect(id, param);
}

}  // namespace

void NetDll::InitLog(LogHandler onLog) {
    OnLog = std::move(onLog);
    registerLog(&LogTrampoline);
}

bool NetDll::InitTcp(NetConnected onConnected, NetRecv onRecv, NetDisconnect onDisconnect) {
    // Stored before InitNet, so a callback raised during registration already finds its handler.
    // If InitNet returns false, the handlers stay set.
    OnHandleNetConnected = std::move(onConnected);
    OnHandleNetRecv = std::move(onRecv);
    OnHandleNetDisconnect = std::move(onDisconnect);
    return InitNet(&ConnectedTrampoline, &RecvTrampoline, &DisconnectTrampoline);
}

bool NetDll::InitUdp(NetUdpConnected onConnected, NetUdpRecv onRecv, NetUdpDisconnect onDisconnect) {
    OnHandleNetUdpConnected = std::move(onConnected);
    OnHandleNetUdpRecv = std::move(onRecv);
    OnHandleNetUdpDisconnect = std::move(onDisconnect);
    return InitUdpNet(&UdpConnectedTrampoline, &UdpRecvTrampoline, &UdpDisconnectTrampoline);
}

// The trampolines stay registered with the library; with the fields empty they ignore whatever
// still arrives.
void NetDll::ClearHandlers() {
    OnLog = nullptr;
    OnHandleNetConnected = nullptr;
    OnHandleNetRecv = nullptr;
    OnHandleNetDisconnect = nullptr;
    OnHandleNetUdpConnected = nullptr;
    OnHandleNetUdpRecv = nullptr;
    OnHandleNetUdpDisconnect = nullptr;
}

}  // namespace CallCPlusPlus
