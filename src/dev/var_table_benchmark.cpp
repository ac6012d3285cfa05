/*
 * Measures seven kinds of read with one shared loop and logs a line for each. Start resolves the
 * table, fills four containers with the same 16 values, then passes one lambda per kind to
 * ElapsedMilliseconds, whose result LogElapsed formats.
 */
#include "dev/var_table_benchmark.h"

#include <array>
#include <chrono>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/format.h"
#include "engine/log.h"
#include "variables/variable_table.h"

namespace {

// Keeps each loop's reads observable so the compiler cannot drop them.
volatile std::int32_t g_sink = 0;

template <class F>
std::int64_t ElapsedMilliseconds(std::int32_t times, F&& read) {
    // A steady clock never goes backwards, so adjusting the system time cannot distort a
    // measurement.
    const auto start = std::chrono::steady_clock::now();
    std::int32_t sum = 0;
    for (std::int32_t i = 0; i < times; ++i) sum += read(i);
    g_sink = sum;
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // The cast truncates: a loop that takes 0.9 ms is logged as 0.
    return std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
}

void LogElapsed(const char* text, std::int64_t ms) {
    engine::Debug::Log(engine::Format(text, ms));
}

}  // namespace

void VarTableBenchmark::Start() {
    // A cast across to the interface: null when the reference is empty or its component is not a
    // variable table, and that null is what GetValue receives.
    IVariableTable* t = dynamic_cast<IVariableTable*>(table.get());
    const std::int32_t times = testTimes;

    std::unordered_map<std::string, std::int32_t> stringDict;
    std::unordered_map<std::int32_t, std::int32_t> intDict;
    std::array<std::int32_t, 16> array{};
    std::vector<std::int32_t> list(array.size());
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(array.size()); ++i) {
        stringDict["testValue" + std::to_string(i)] = i;
        intDict[i] = i;
        array[static_cast<std::size_t>(i)] = i;
        list[static_cast<std::size_t>(i)] = i;
    }
    // Built once outside the timed loop, so the measurement covers hashing and lookup but not
    // making the string.
    const std::string key = "testValue3";

    // The baseline shows the cost of the loop and the call, for comparison with the lines that
    // follow.
    LogElapsed("Compare Base {0}", ElapsedMilliseconds(times, [](std::int32_t i) { return i; }));
    LogElapsed("Get Script Variable {0}",
               ElapsedMilliseconds(times, [&](std::int32_t) { return tableVariable.GetValue(t); }));
    LogElapsed("Get Singleton Script Variable {0}",
               ElapsedMilliseconds(times, [&](std::int32_t) { return singletonVariable.GetValue(nullptr); }));
    LogElapsed("String Dict Get {0}",
               ElapsedMilliseconds(times, [&](std::int32_t) { return stringDict.at(key); }));
    // The mask keeps keys in 0..15, the range filled above (17 & 15 is 1), so at() finds each one.
    // The container size and the mask have to change together.
    LogElapsed("Int Dict Get {0}",
               ElapsedMilliseconds(times, [&](std::int32_t i) { return intDict.at(i & 15); }));
    LogElapsed("Test Array Get {0}", ElapsedMilliseconds(times, [&](std::int32_t i) {
                   return array[static_cast<std::size_t>(i & 15)];
               }));
    LogElapsed("Test List Get {0}", ElapsedMilliseconds(times, [&](std::int32_t i) {
                   return list[static_cast<std::size_t>(i & 15)];
               }));
}
