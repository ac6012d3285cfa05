// The one routine behind every generated dispatch case: decode a fresh message, then deliver it.
#pragma once

#include <memory>
#include <string>

#include "engine/log.h"
#include "net/client_net.h"
#include "net/net_stream.h"
#include "net/packet_log.h"
#include "net/protocol/handler_slot.h"

namespace client::Net::detail {

// The logs go to the hub's packet log (rate-limited per class and kind). Only the class name and the
// decoder's error text are logged, never the body: login and gate bodies carry credentials and
// session ids.

/// Logs a body that could not be decoded.
void LogMalformed(PacketLog& log, const char* className, const char* error);
/// Logs a body whose decoder refused it (a count the body cannot hold, a short list or array).
void LogDropped(PacketLog& log, const char* className);
/// Logs "onUnHandleProtocol : client.Net.<className>".
void LogUnhandled(PacketLog& log, const char* className);

template <typename M, typename Decode>
DispatchOutcome DecodeAndDeliver(HandlerSlot<M>& slot, Decode decode, const char* className, PacketLog& log,
                                 NetStream& body, int iSize, PacketSender pkSender) {
    const std::shared_ptr<M> message = slot.NewMessage();
    try {
        if (decode(body, iSize, *message) < 0) {
            LogDropped(log, className);
            return DispatchOutcome::kDropped;
        }
    } catch (const UnmarshalException& e) {
        LogMalformed(log, className, e.what());
        return DispatchOutcome::kMalformed;
    }
    if (slot.empty()) {
        LogUnhandled(log, className);
        return DispatchOutcome::kUnhandled;
    }
    slot.Invoke(message, iSize, pkSender);
    return DispatchOutcome::kDelivered;
}

}  // namespace client::Net::detail
