// A blocked and an emitted log line while the "logger_setting" asset is missing, against the former
// logger in the same run: "before" tried the resource load again on every call (blocked tags
// included) before muting or writing; "after" remembers the failed load, and a blocked tag costs
// one set lookup.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench_support.h"
#include "core/game_logger.h"
#include "engine/resources.h"

namespace {

// An assets folder without the setting, for the length of one benchmark.
class MissingSetting {
public:
    MissingSetting() : m_root(std::filesystem::temp_directory_path() / "fray_logger_bench") {
        std::filesystem::create_directories(m_root);
        engine::Resources::SetRoot(m_root);
        GameLoggerSetting::ResetInstance();
        GameLogger::ResetBlockedTags();  // reports the missing asset once
        GameLogger::DisableLog("Blocked");
    }
    ~MissingSetting() {
        GameLogger::EnableLog("Blocked");
        engine::Resources::SetRoot({});
        GameLoggerSetting::ResetInstance();
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }

private:
    std::filesystem::path m_root;
};

// What the former logger did first on every call while the setting was missing.
void FormerSettingLoad() {
    try {
        benchmark::DoNotOptimize(
            engine::Resources::Load<GameLoggerSetting>(GameLoggerSetting::LOGGER_SETTINGS_FILE));
    } catch (...) {
    }
}

template <bool former>
void BlockedLine(benchmark::State& state) {
    MissingSetting missing;
    const std::size_t before = benchsupport::Allocations();
    int i = 0;
    for (auto _ : state) {
        if constexpr (former) FormerSettingLoad();
        GameLogger::LogTag("Blocked", "unit {0} moved", ++i);
    }
    benchsupport::CountAllocations(state, before);
}

template <bool former>
void EmittedLine(benchmark::State& state) {
    MissingSetting missing;
    const std::size_t before = benchsupport::Allocations();
    int i = 0;
    for (auto _ : state) {
        if constexpr (former) FormerSettingLoad();
        GameLogger::LogTag("UI", "unit {0} moved", ++i);
    }
    benchsupport::CountAllocations(state, before);
}

BENCHMARK(BlockedLine<true>)->Name("BM_LogBlocked/before");
BENCHMARK(BlockedLine<false>)->Name("BM_LogBlocked/after");
BENCHMARK(EmittedLine<true>)->Name("BM_LogEmitted/before");
BENCHMARK(EmittedLine<false>)->Name("BM_LogEmitted/after");

}  // namespace
