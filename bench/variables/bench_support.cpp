#include "bench_support.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "engine/log.h"

namespace {

std::atomic<std::size_t> g_allocations{0};

std::vector<benchsupport::Ratio>& Ratios() {
    static std::vector<benchsupport::Ratio> ratios;
    return ratios;
}

}  // namespace

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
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

void ReportAllocations(benchmark::State& state, std::size_t since) {
    const double allocations = static_cast<double>(Allocations() - since);
    state.counters["allocs/iter"] = benchmark::Counter(allocations / static_cast<double>(state.iterations()));
}

void AddRatio(Ratio ratio) {
    Ratios().push_back(std::move(ratio));
}

void RatioReporter::ReportRuns(const std::vector<Run>& reports) {
    ConsoleReporter::ReportRuns(reports);
    for (const Run& run : reports) {
        if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
        times_[run.benchmark_name()] = run.GetAdjustedCPUTime();
    }
}

void RatioReporter::Finalize() {
    std::FILE* out = stdout;
    std::fprintf(out, "\n%-44s %10s %10s   (time over the baseline)\n", "", "before", "after");
    for (const Ratio& r : Ratios()) {
        auto base = times_.find(r.baseline);
        auto after = times_.find(r.after);
        if (base == times_.end() || after == times_.end() || base->second <= 0) continue;
        auto before = times_.find(r.before);
        char beforeText[32] = "";
        if (!r.before.empty() && before != times_.end())
            std::snprintf(beforeText, sizeof beforeText, "%.1fx", before->second / base->second);
        std::fprintf(out, "%-44s %10s %9.1fx   (%s)\n", r.label.c_str(), beforeText,
                     after->second / base->second, r.baseline.c_str());
    }
    ConsoleReporter::Finalize();
}

}  // namespace benchsupport

int main(int argc, char** argv) {
    engine::Debug::SetStderrSink(false);
    benchmark::Initialize(&argc, argv);
    benchsupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
