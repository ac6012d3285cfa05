#include "net/protocol/dispatch_support.h"

namespace client::Net::detail {

void LogMalformed(const char* className, const char* error) {
    engine::Debug::LogError(std::string("Protocol: dropped malformed ") + className + " : " + error);
}

void LogDropped(const char* className) {
    engine::Debug::LogError(std::string("Protocol: dropped ") + className +
                            " : body does not match its counts");
}

void LogUnhandled(const char* className) {
    engine::Debug::LogError(std::string("onUnHandleProtocol : client.Net.") + className);
}

}  // namespace client::Net::detail
