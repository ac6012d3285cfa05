// Collects the engine log entries written while it lives, with the stderr sink off.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/log.h"

class LogCapture {
public:
    struct Entry {
        engine::LogType type;
        std::string text;
    };

    LogCapture() {
        engine::Debug::SetStderrSink(false);
        id_ =
            engine::Debug::AddListener([this](engine::LogType type, std::string_view text, std::string_view) {
                entries.push_back({type, std::string(text)});
            });
    }
    ~LogCapture() { engine::Debug::RemoveListener(id_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    /// The texts of plain log entries, in order.
    std::vector<std::string> Lines() const {
        std::vector<std::string> out;
        for (const auto& e : entries)
            if (e.type == engine::LogType::Log) out.push_back(e.text);
        return out;
    }
    bool Has(engine::LogType type) const {
        for (const auto& e : entries)
            if (e.type == type) return true;
        return false;
    }

    std::vector<Entry> entries;

private:
    std::uint64_t id_ = 0;
};
