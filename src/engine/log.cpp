#include "engine/log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/exception.h"
#include "engine/text_escape.h"

namespace engine {
namespace {

using ListenerList = std::vector<std::pair<std::uint64_t, Debug::Listener>>;

struct LogState {
    std::recursive_mutex mutex;
    // Copy on write: adding or removing a listener makes a new list, so a line takes the current
    // one with a reference count and no copy, and a listener may add or remove listeners.
    std::shared_ptr<const ListenerList> listeners = std::make_shared<const ListenerList>();
    std::uint64_t nextId = 1;
    bool stderrSink = [] {
        const char* quiet = std::getenv("FRAY_LOG_QUIET");
        return quiet == nullptr || std::strcmp(quiet, "1") != 0;
    }();
};

LogState& State() {
    static LogState state;
    return state;
}

// A terminal or log file takes line breaks and tabs; any other control byte (a NUL, an escape
// sequence) that reached a message is shown escaped, so it cannot cut or recolour the line.
void AppendForStderr(std::string& line, std::string_view text) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n' || c == '\t' || !HasControlBytes(std::string_view(&c, 1))) continue;
        line.append(text.substr(start, i - start));
        line += EscapeControlBytes(std::string_view(&c, 1));
        start = i + 1;
    }
    line.append(text.substr(start));
}

void Emit(LogType type, std::string_view condition, std::string_view stackTrace) {
    LogState& state = State();
    std::shared_ptr<const ListenerList> snapshot;
    bool toStderr;
    {
        std::lock_guard lock(state.mutex);
        snapshot = state.listeners;
        toStderr = state.stderrSink;
    }
    if (toStderr) {
        std::string line = "[";
        line += LogTypeName(type);
        line += "] ";
        AppendForStderr(line, condition);
        if (!stackTrace.empty()) {
            line += '\n';
            AppendForStderr(line, stackTrace);
        }
        line += '\n';
        std::lock_guard lock(state.mutex);
        std::fwrite(line.data(), 1, line.size(), stderr);
    }
    for (const auto& [id, listener] : *snapshot) {
        try {
            listener(type, condition, stackTrace);
        } catch (...) {
            // A failing listener must not take the logging code path down with it.
        }
    }
}

}  // namespace

const char* LogTypeName(LogType type) {
    switch (type) {
        case LogType::Log:
            return "Log";
        case LogType::Warning:
            return "Warning";
        case LogType::Error:
            return "Error";
        case LogType::Exception:
            return "Exception";
    }
    return "Log";
}

void Debug::Log(std::string_view message) {
    Emit(LogType::Log, message, {});
}
void Debug::LogWarning(std::string_view message) {
    Emit(LogType::Warning, message, {});
}
void Debug::LogError(std::string_view message) {
    Emit(LogType::Error, message, {});
}

std::string ExceptionText(const std::exception& e) {
    if (const auto* ex = dynamic_cast<const Exception*>(&e))
        return std::string(ex->TypeName()) + ": " + e.what();
    return std::string("Exception: ") + e.what();
}

void Debug::LogException(const std::exception& exception) {
    Emit(LogType::Exception, ExceptionText(exception), {});
}

std::uint64_t Debug::AddListener(Listener listener) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    const std::uint64_t id = state.nextId++;
    auto next = std::make_shared<ListenerList>(*state.listeners);
    next->emplace_back(id, std::move(listener));
    state.listeners = std::move(next);
    return id;
}

void Debug::RemoveListener(std::uint64_t id) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    auto next = std::make_shared<ListenerList>(*state.listeners);
    std::erase_if(*next, [id](const auto& entry) { return entry.first == id; });
    state.listeners = std::move(next);
}

void Debug::SetStderrSink(bool enabled) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    state.stderrSink = enabled;
}

}  // namespace engine
