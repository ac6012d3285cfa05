/*
 * Replaces the global operator new and delete with a counting malloc and plain free, and holds the
 * reporter and main of the benchmark programs. A benchmark samples the counter before its loop and
 * passes the sample to CountAllocations after it, which reports the difference per iteration. The
 * reporter collects CPU times as runs arrive and pairs them up only in Finalize, when both halves
 * of a pair are known.
 */
#include "bench_support.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "engine/log.h"

namespace {
std::atomic<std::size_t> g_allocations{0};
}

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like a failure here, so an empty request asks
    // for one byte.
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace benchsupport {

std::size_t Allocations() {
    return g_allocations.load(std::memory_order_relaxed);
}

void CountAllocations(benchmark::State& state, std::size_t before) {
    const double allocations = static_cast<double>(Allocations() - before);
    state.counters["allocs/iter"] = benchmark::Counter(allocations / static_cast<double>(state.iterations()));
}

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    // One time per benchmark: its run, or with repetitions the median of them.
    for (const Run& run : runs) {
        if (run.error_occurred) continue;
        const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        if (run.run_type != Run::RT_Iteration && !median) continue;
        const std::string name = run.run_name.str();
        // emplace keeps the first time seen, so a name enters m_order once however many
        // repetitions arrive. The median, which shares its repetitions' run name, then overwrites
        // that time.
        const auto [it, added] = m_times.emplace(name, run.GetAdjustedCPUTime());
        if (added) m_order.push_back(name);
        if (median) it->second = run.GetAdjustedCPUTime();
    }
}

void RatioReporter::Finalize() {
    ConsoleReporter::Finalize();
    bool header = false;
    for (const std::string& before : m_order) {
        const auto cut = before.find("/before");
        if (cut == std::string::npos) continue;
        // "BM_LogicTick/before/100" is cut at 12 and skips the 7 characters of "/before", giving
        // "BM_LogicTick/after/100".
        const std::string after = before.substr(0, cut) + "/after" + before.substr(cut + 7);
        const auto found = m_times.find(after);
        if (found == m_times.end() || found->second <= 0.0) continue;
        if (!header) {
            std::printf("\nbefore / after (times faster in CPU time, same run)\n");
            header = true;
        }
        std::printf("  %-48s %8.2fx\n", after.c_str(), m_times[before] / found->second);
    }
    std::fflush(stdout);
}

}  // namespace benchsupport

int main(int argc, char** argv) {
    engine::Debug::SetStderrSink(false);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchsupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
