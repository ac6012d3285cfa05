/*
 * Builds the key and line for a message that was malformed, refused by its decoder or left without
 * a handler.
 */
#include "net/protocol/dispatch_support.h"

namespace client::Net::detail {

void LogMalformed(PacketLog& log, const char* className, const char* error) {
    // The key omits the error text, so all decode errors of one class share one budget.
    const std::string key = std::string("Protocol: dropped malformed ") + className;
    log.Error(key, key + " : " + error);
}

void LogDropped(PacketLog& log, const char* className) {
    const std::string key = std::string("Protocol: dropped ") + className;
    log.Error(key, key + " : body does not match its counts");
}

void LogUnhandled(PacketLog& log, const char* className) {
    const std::string line = std::string("onUnHandleProtocol : client.Net.") + className;
    log.Error(line, line);
}

}  // namespace client::Net::detail
