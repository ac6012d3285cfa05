// The one guard for every boundary that a failure must not cross: logic hooks, game-event
// handlers, contact callbacks, actions and their value sources, network handlers and native
// callbacks. The policy is the same everywhere:
//  - any std::exception (the engine's failures included) is reported, by default as the engine
//    log's exception entry, and the caller goes on with its next step;
//  - any other thrown value is logged as the error "Unknown exception in <where>";
//  - the guard itself never throws, so it may sit under a noexcept native callback.
// What "goes on" means is the caller's: a pass continues with the next behaviour, a condition
// counts as false, a value source falls back to its default.
#pragma once

#include <exception>
#include <string>
#include <utility>

#include "engine/exception.h"
#include "engine/log.h"

namespace engine {

/// "TypeName: message" for an engine failure, "Exception: message" for any other exception.
inline std::string ExceptionText(const std::exception& e) {
    if (const auto* ex = dynamic_cast<const Exception*>(&e))
        return std::string(ex->TypeName()) + ": " + e.what();
    return std::string("Exception: ") + e.what();
}

/// Runs `body`; a std::exception goes to `report(const std::exception&)`, any other thrown value
/// to `reportUnknown()`. True when `body` returned normally.
template <class Body, class Report, class ReportUnknown>
bool GuardedCall(Body&& body, Report&& report, ReportUnknown&& reportUnknown) noexcept {
    try {
        std::forward<Body>(body)();
        return true;
    } catch (const std::exception& e) {
        try {
            report(e);
        } catch (...) {
        }
    } catch (...) {
        try {
            reportUnknown();
        } catch (...) {
        }
    }
    return false;
}

/// Runs `body`; a std::exception goes to `report(const std::exception&)`, anything else is logged
/// as unknown. True when `body` returned normally.
template <class Body, class Report>
bool GuardedCall(const char* where, Body&& body, Report&& report) noexcept {
    return GuardedCall(std::forward<Body>(body), std::forward<Report>(report),
                       [where] { Debug::LogError(std::string("Unknown exception in ") + where); });
}

/// The same, reporting a std::exception as the engine log's exception entry.
template <class Body>
bool GuardedCall(const char* where, Body&& body) noexcept {
    return GuardedCall(where, std::forward<Body>(body),
                       [](const std::exception& e) { Debug::LogException(e); });
}

}  // namespace engine
