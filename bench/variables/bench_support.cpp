/*
 * Runs the registered benchmarks and closes the console output with a table of time ratios. Rows
 * are gathered through AddRatio, ReportRuns keeps a CPU time per benchmark name as results arrive,
 * and Finalize joins the two by exact name.
 */
#include "bench_support.h"

#include <cstdio>

#include "engine/log.h"
#include "variables/support/allocation_counter.h"

namespace {

// Built on first use, since other units add rows during static initialisation, in an order that is
// not fixed between units.
std::vector<benchsupport::Ratio>& Ratios() {
    static std::vector<benchsupport::Ratio> ratios;
    return ratios;
}

}  // namespace

namespace benchsupport {

std::size_t Allocations() {
    return testsupport::AllocationCounter::total();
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
        // The time is in the run's own unit, so a ratio holds only between benchmarks of one unit.
        // With repetitions the last one stays.
        times_[run.benchmark_name()] = run.GetAdjustedCPUTime();
    }
}

void RatioReporter::Finalize() {
    std::FILE* out = stdout;
    std::fprintf(out, "\n%-44s %10s %10s   (time over the baseline)\n", "", "before", "after");
    for (const Ratio& r : Ratios()) {
        auto base = times_.find(r.baseline);
        auto after = times_.find(r.after);
        // A filtered run may lack either name, and then the row is dropped. Otherwise 6 ns over a
        // 2 ns baseline prints 3.0x.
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
