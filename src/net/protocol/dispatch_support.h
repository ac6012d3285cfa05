// The one routine behind every generated dispatch case: decode a fresh message, then deliver it.
#pragma once

#include <memory>
#include <string>

#include "engine/log.h"
#include "net/client_net.h"
#include "net/net_stream.h"
#include "net/protocol/handler_slot.h"

namespace client::Net::detail {

/// Logs a body that could not be decoded. Only the class name and the decoder's error text are
/// logged, never the body: login and gate bodies carry credentials and session ids.
void LogMalformed(const char* className, const char* error);
/// Logs a body whose decoder refused it (a count the body cannot hold, a short list or array).
void LogDropped(const char* className);
/// Logs "onUnHandleProtocol : client.Net.<className>".
void LogUnhandled(const char* className);

template <typename M, typename Decode>
DispatchOutcome DecodeAndDeliver(HandlerSlot<M>& slot, Decode decode, const char* className, NetStream& body,
                                 int iSize, PacketSender pkSender) {
    auto message = std::make_shared<M>();
    try {
        if (decode(body, iSize, *message) < 0) {
            LogDropped(className);
            return DispatchOutcome::kDropped;
        }
    } catch (const UnmarshalException& e) {
        LogMalformed(className, e.what());
        return DispatchOutcome::kMalformed;
    }
    if (slot.empty()) {
        LogUnhandled(className);
        return DispatchOutcome::kUnhandled;
    }
    slot.Invoke(message, iSize, pkSender);
    return DispatchOutcome::kDelivered;
}

}  // namespace client::Net::detail
