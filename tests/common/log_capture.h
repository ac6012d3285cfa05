// Collects the engine log entries written while it lives, with the stderr sink off. Entries may
// arrive from other threads (network poll threads), so every access takes the capture's lock.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/log.h"

namespace testsupport {

struct LogEntry {
    engine::LogType type;
    std::string text;
};

class LogCapture {
public:
    LogCapture() {
        engine::Debug::SetStderrSink(false);
        m_id =
            engine::Debug::AddListener([this](engine::LogType type, std::string_view text, std::string_view) {
                std::lock_guard lock(m_mutex);
                m_entries.push_back({type, std::string(text)});
            });
    }
    ~LogCapture() {
        engine::Debug::RemoveListener(m_id);
        engine::Debug::SetStderrSink(true);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    /// A copy of every entry so far, in order.
    std::vector<LogEntry> entries() const {
        std::lock_guard lock(m_mutex);
        return m_entries;
    }
    /// The texts of the entries of one type, in order.
    std::vector<std::string> Texts(engine::LogType type) const {
        std::lock_guard lock(m_mutex);
        std::vector<std::string> texts;
        for (const auto& entry : m_entries)
            if (entry.type == type) texts.push_back(entry.text);
        return texts;
    }
    std::vector<std::string> Errors() const { return Texts(engine::LogType::Error); }
    std::vector<std::string> Warnings() const { return Texts(engine::LogType::Warning); }
    std::vector<std::string> Infos() const { return Texts(engine::LogType::Log); }
    std::vector<std::string> Lines() const { return Infos(); }

    bool Has(engine::LogType type) const { return Count(type) != 0; }
    /// Whether some entry of that type contains `text`.
    bool Has(engine::LogType type, std::string_view text) const {
        std::lock_guard lock(m_mutex);
        return std::any_of(m_entries.begin(), m_entries.end(), [&](const LogEntry& e) {
            return e.type == type && e.text.find(text) != std::string::npos;
        });
    }
    std::size_t Count(engine::LogType type) const {
        std::lock_guard lock(m_mutex);
        return static_cast<std::size_t>(std::count_if(m_entries.begin(), m_entries.end(),
                                                      [&](const LogEntry& e) { return e.type == type; }));
    }
    /// How many entries, of any type, contain `text`.
    std::size_t CountContaining(std::string_view text) const {
        std::lock_guard lock(m_mutex);
        return static_cast<std::size_t>(
            std::count_if(m_entries.begin(), m_entries.end(),
                          [&](const LogEntry& e) { return e.text.find(text) != std::string::npos; }));
    }
    /// Whether some entry carries a raw control byte (quoted data must arrive escaped).
    bool AnyControlByte() const {
        std::lock_guard lock(m_mutex);
        return std::any_of(m_entries.begin(), m_entries.end(), [](const LogEntry& e) {
            return std::any_of(e.text.begin(), e.text.end(), [](char c) {
                const auto b = static_cast<unsigned char>(c);
                return b < 0x20 || b == 0x7F;
            });
        });
    }
    void Clear() {
        std::lock_guard lock(m_mutex);
        m_entries.clear();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<LogEntry> m_entries;
    std::uint64_t m_id = 0;
};

}  // namespace testsupport
