// What the variable benchmarks share: a count of heap allocations (the program replaces the global
// operator new) and a report that sets each "before" and "after" measurement against a baseline.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace benchsupport {

/// Heap allocations made through operator new so far.
std::size_t Allocations();

/// Sets state's "allocs/iter" counter from the allocations since `since`.
void ReportAllocations(benchmark::State& state, std::size_t since);

/// One line of the ratio table: the time of `before` and of `after` over the time of `baseline`.
struct Ratio {
    std::string label;
    std::string before;  // empty: only the after measurement
    std::string after;
    std::string baseline;
};

/// The console output, then the ratio table of the rows registered with AddRatio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& reports) override;
    void Finalize() override;

private:
    std::map<std::string, double> times_;  // cpu time per iteration, by benchmark name
};

void AddRatio(Ratio ratio);

}  // namespace benchsupport
