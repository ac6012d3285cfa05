// Collects engine log entries for the duration of a test.
#pragma once

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "engine/log.h"

namespace client::Net::test {

// Listens to the engine log from construction to destruction and keeps each entry's type and text.
// The listener and the queries share one mutex, so entries may arrive from another thread while a
// test is asking. Each query scans the whole list kept since construction or the last Clear.
class LogCapture {
public:
    LogCapture() {
        engine::Debug::SetStderrSink(false);
        m_id =
            engine::Debug::AddListener([this](engine::LogType type, std::string_view text, std::string_view) {
                std::lock_guard lock(m_mutex);
                // The text arrives as a view, so the entry stores a string of its own.
                m_entries.push_back({type, std::string(text)});
            });
    }
    ~LogCapture() { engine::Debug::RemoveListener(m_id); }
    // The registered listener points to this very object, which therefore must stay where it is.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    /// Whether some entry of that type contains `text`.
    bool Has(engine::LogType type, const std::string& text) const {
        std::lock_guard lock(m_mutex);
        return std::any_of(m_entries.begin(), m_entries.end(), [&](const auto& e) {
            return e.first == type && e.second.find(text) != std::string::npos;
        });
    }
    /// Entries of any type that contain `text`.
    std::size_t CountContaining(const std::string& text) const {
        std::lock_guard lock(m_mutex);
        // Counts entries, not matches: a text that holds the part twice adds one.
        return static_cast<std::size_t>(std::count_if(m_entries.begin(), m_entries.end(), [&](const auto& e) {
            return e.second.find(text) != std::string::npos;
        }));
    }
    /// Whether some entry holds a control byte.
    bool AnyControlByte() const {
        std::lock_guard lock(m_mutex);
        return std::any_of(m_entries.begin(), m_entries.end(), [](const auto& e) {
            return std::any_of(e.second.begin(), e.second.end(), [](char c) {
                // Where char is signed, a byte such as 0xC3 would be negative and pass for a value
                // below 0x20. A line feed, 0x0A, does count as a control byte.
                const auto b = static_cast<unsigned char>(c);
                return b < 0x20 || b == 0x7F;
            });
        });
    }
    std::size_t Count(engine::LogType type) const {
        std::lock_guard lock(m_mutex);
        return static_cast<std::size_t>(std::count_if(m_entries.begin(), m_entries.end(),
                                                      [&](const auto& e) { return e.first == type; }));
    }
    void Clear() {
        std::lock_guard lock(m_mutex);
        // Only the entries go; the listener stays registered and later ones are still collected.
        m_entries.clear();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::pair<engine::LogType, std::string>> m_entries;
    std::uint64_t m_id = 0;
};

}  // namespace client::Net::test
