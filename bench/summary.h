// The figures the benchmarks produce, collected as they run, and the ratios printed at the
// end: Trace over the floor, intersect_pyramid over Embree's query, calls per second by
// thread count.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace tolix::bench {

struct Figures {
    std::map<std::string, std::vector<double>> ns_per_call;        // by benchmark name
    std::map<std::string, std::vector<double>> calls_per_second;  // by name and "/threads:N"
    std::map<std::string, std::vector<double>> cpu_ns_per_call;   // by name and "/threads:N"
};

// Prints as the console reporter does, and keeps every figure.
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override;
    const Figures& figures() const noexcept { return figures_; }

private:
    Figures figures_;
};

// Returns false when a figure the summary needs is missing (a filter left it out).
bool print_summary(const Figures& figures, int cores, std::FILE* out);

}  // namespace tolix::bench
