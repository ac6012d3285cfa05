// PacketLog: the log of errors that received packets cause. A peer decides how many such lines there
// are, so they are rate-limited: a flood of bad packets costs a few lines and a count, never one line
// per packet.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "engine/log.h"

namespace client::Net {

class PacketLog {
public:
    /// Lines each key may log per window; the rest of the window's lines of that key are counted.
    static constexpr std::int32_t kBurst = 20;
    static constexpr double kWindowSeconds = 10.0;
    /// Seconds on any steady clock.
    using Clock = std::function<double()>;

    explicit PacketLog(Clock clock) : m_clock(std::move(clock)) {}

    /// Logs `line` (escaped, see EscapeLogText) unless its key has used up its burst in the current
    /// window. Lines of one key share a budget; the key is the line's fixed text, such as
    /// "Pingret data is error size". When a key's window has passed with lines suppressed, their count
    /// is logged first: "<key>: N similar lines suppressed".
    void Write(engine::LogType type, std::string_view key, std::string_view line);
    void Error(std::string_view key, std::string_view line) { Write(engine::LogType::Error, key, line); }
    /// An exception raised while a packet was handled: its type name and escaped message.
    void Exception(std::string_view key, const std::exception& e);
    /// Logs the counts of windows that have passed; the hub calls it once per poll, so a count appears
    /// even when the flood has stopped.
    void Flush();

private:
    struct KeyState {
        double windowStart = 0.0;
        std::int32_t logged = 0;
        std::int64_t suppressed = 0;
    };
    /// Starts a new window for a key whose window has passed; the report of what the old one
    /// suppressed, or an empty text.
    static std::string Roll(const std::string& key, KeyState& state, double now);
    /// Whether a line of `key` may be logged now; `report` receives the count of a passed window.
    bool Admit(std::string_view key, std::string& report);

    Clock m_clock;
    std::mutex m_mutex;
    std::map<std::string, KeyState, std::less<>> m_keys;
};

}  // namespace client::Net
