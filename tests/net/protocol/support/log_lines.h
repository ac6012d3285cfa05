// Collects the engine log's entries while it lives.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "engine/log.h"

namespace client::Net::testing {

// Registers a listener for its own lifetime and copies each log text into a list guarded by a
// mutex, which readers get as a snapshot.
class LogLines {
public:
    LogLines() {
        engine::Debug::SetStderrSink(false);
        m_id = engine::Debug::AddListener([this](engine::LogType, std::string_view text, std::string_view) {
            std::lock_guard lock(m_mutex);
            m_lines.emplace_back(text);
        });
    }
    ~LogLines() { engine::Debug::RemoveListener(m_id); }
    // The listener holds this object's address, so a copy would not be the one receiving entries.
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;

    std::vector<std::string> lines() const {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }
    bool Contains(std::string_view part) const {
        // Searches a snapshot; lines() takes the lock itself, so it must not be held here.
        for (const auto& l : lines()) {
            if (l.find(part) != std::string::npos) return true;
        }
        return false;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
    std::uint64_t m_id = 0;
};

}  // namespace client::Net::testing
