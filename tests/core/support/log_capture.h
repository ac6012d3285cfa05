// Collects engine log entries for the duration of a test and keeps the stderr sink quiet.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/log.h"

namespace testsupport {

// Owns a copy of the text, because the listener receives only a view that need not outlive the
// call.
struct LogEntry {
    engine::LogType type;
    std::string text;
};

// Works by scope: the constructor silences stderr and registers a listener, and the destructor
// undoes both. Entries stay in arrival order, and the third listener argument is dropped.
class LogCapture {
public:
    LogCapture() {
        engine::Debug::SetStderrSink(false);
        m_id = engine::Debug::AddListener(
            [this](engine::LogType type, std::string_view condition, std::string_view) {
                entries.push_back({type, std::string(condition)});
            });
    }
    ~LogCapture() {
        // The listener holds a pointer to this object, so it must be removed before the entries
        // are destroyed.
        engine::Debug::RemoveListener(m_id);
        engine::Debug::SetStderrSink(true);
    }
    // A copy would share the listener id and remove it a second time, while the listener would
    // still write to the first object.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Returns copies in arrival order, or an empty list when nothing of that type was logged.
    std::vector<std::string> Texts(engine::LogType type) const {
        std::vector<std::string> texts;
        for (const auto& entry : entries) {
            if (entry.type == type) texts.push_back(entry.text);
        }
        return texts;
    }
    std::vector<std::string> Errors() const { return Texts(engine::LogType::Error); }
    std::vector<std::string> Warnings() const { return Texts(engine::LogType::Warning); }
    std::vector<std::string> Infos() const { return Texts(engine::LogType::Log); }

    std::vector<LogEntry> entries;

private:
    std::uint64_t m_id = 0;
};

}  // namespace testsupport
