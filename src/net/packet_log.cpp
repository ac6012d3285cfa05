/*
 * Limits how many lines each key puts in the engine log, using a separate time window per key.
 * Write and Exception both go through Admit, which takes the mutex, lets Roll restart a window
 * that has passed, and then counts the line as logged or suppressed. The report from Roll is
 * emitted before the new line. Flush does the same rolling for keys that have gone quiet.
 */
#include "net/packet_log.h"

#include <exception>
#include <vector>

#include "engine/exception.h"
#include "net/log_text.h"

namespace client::Net {
namespace {

// Carries an exception's type name and escaped message into the engine's exception entry.
class QuotedException : public engine::Exception {
public:
    QuotedException(std::string typeName, const std::string& message)
        : engine::Exception(message), m_typeName(std::move(typeName)) {}
    const char* TypeName() const noexcept override { return m_typeName.c_str(); }

private:
    std::string m_typeName;
};

void Emit(engine::LogType type, const std::string& text) {
    switch (type) {
        case engine::LogType::Log:
            engine::Debug::Log(text);
            break;
        case engine::LogType::Warning:
            engine::Debug::LogWarning(text);
            break;
        case engine::LogType::Error:
        case engine::LogType::Exception:
            engine::Debug::LogError(text);
            break;
    }
}

}  // namespace

// Callers hold m_mutex, because state is an entry of m_keys. With windowStart at 100, a clock of
// 109.9 changes nothing, while 110 or 99 starts a new window.
std::string PacketLog::Roll(const std::string& key, KeyState& state, double now) {
    // A clock that went back also starts a new window.
    if (now >= state.windowStart && now - state.windowStart < kWindowSeconds) return {};
    std::string report;
    if (state.suppressed > 0) {
        report = EscapeLogText(key) + ": " + std::to_string(state.suppressed) + " similar lines suppressed";
    }
    // The count must be in the report before this reset wipes it.
    state = KeyState{now, 0, 0};
    return report;
}

bool PacketLog::Admit(std::string_view key, std::string& report) {
    std::lock_guard lock(m_mutex);
    const double now = m_clock();
    // The map's std::less<> finds a string_view without building a string; only a new key is
    // copied.
    auto it = m_keys.find(key);
    if (it == m_keys.end()) it = m_keys.emplace(std::string(key), KeyState{now, 0, 0}).first;
    report = Roll(it->first, it->second, now);
    // The first 20 lines of a window pass, and the 21st makes suppressed 1.
    if (it->second.logged >= kBurst) {
        ++it->second.suppressed;
        return false;
    }
    ++it->second.logged;
    return true;
}

// The engine log runs its listeners on this thread; nothing is emitted under the mutex, so a listener
// may log packet errors itself.
void PacketLog::Write(engine::LogType type, std::string_view key, std::string_view line) {
    std::string report;
    const bool admitted = Admit(key, report);
    if (!report.empty()) engine::Debug::LogError(report);
    if (admitted) Emit(type, EscapeLogText(line));
}

void PacketLog::Exception(std::string_view key, const std::exception& e) {
    std::string report;
    const bool admitted = Admit(key, report);
    if (!report.empty()) engine::Debug::LogError(report);
    if (!admitted) return;
    // An exception that is not an engine::Exception is logged under the plain type name
    // "Exception".
    const auto* engineException = dynamic_cast<const engine::Exception*>(&e);
    engine::Debug::LogException(QuotedException(
        engineException ? engineException->TypeName() : "Exception", EscapeLogText(e.what())));
}

void PacketLog::Flush() {
    std::vector<std::string> reports;
    {
        std::lock_guard lock(m_mutex);
        const double now = m_clock();
        for (auto& [key, state] : m_keys) {
            // A key with nothing suppressed keeps its old window, which the next Admit rolls.
            if (state.suppressed == 0) continue;
            if (std::string report = Roll(key, state, now); !report.empty())
                reports.push_back(std::move(report));
        }
    }
    for (const std::string& report : reports) engine::Debug::LogError(report);
}

}  // namespace client::Net
