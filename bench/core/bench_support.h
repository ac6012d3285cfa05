// Shared by the programs of bench/core: a count of global operator new calls (the program replaces
// operator new) and a console reporter that, after the table, prints how much faster each
// "<name>/after/<args>" run is than its "<name>/before/<args>" twin of the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace benchsupport {

/// Global operator new calls since the program started.
std::size_t Allocations();

/// Sets "allocs/iter" from the allocations made since `before`.
void CountAllocations(benchmark::State& state, std::size_t before);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

private:
    std::map<std::string, double> m_times;  // run name -> CPU time per iteration
    std::vector<std::string> m_order;
};

}  // namespace benchsupport
