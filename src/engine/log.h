// The engine log: information, warning, error and exception entries, delivered to listeners
// (on the thread that logs) and to a stderr sink.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogType { Log, Warning, Error, Exception };

/// The text of a caught exception in log lines: "TypeName: message" for an engine failure,
/// "Exception: message" for any other.
std::string ExceptionText(const std::exception& e);

const char* LogTypeName(LogType type);

class Debug {
public:
    /// condition is the message; stackTrace holds the exception's type for exception entries.
    using Listener =
        std::function<void(LogType type, std::string_view condition, std::string_view stackTrace)>;

    static void Log(std::string_view message);
    static void LogWarning(std::string_view message);
    static void LogError(std::string_view message);
    /// Logs an exception entry: the exception's type name and message.
    static void LogException(const std::exception& exception);

    /// Listener called for every entry on the logging thread; returns an id for RemoveListener.
    static std::uint64_t AddListener(Listener listener);
    static void RemoveListener(std::uint64_t id);

    /// The stderr sink is on by default; FRAY_LOG_QUIET=1 in the environment turns it off.
    static void SetStderrSink(bool enabled);
};

}  // namespace engine
