// The figures the benchmarks produce, collected as they run, and the ratios printed at the
// end.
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

// Each returns false when a figure its summary needs is missing (a filter left it out).
// tolix_bench, the module through its export: Trace over the floor, calls per second by
// thread count.
bool print_module_summary(const Figures& figures, int cores, std::FILE* out);
// tolix_core_bench, the core linked in: its operations alone, intersect_with_retry over
// Embree's query; `chosen_kernel` the name of the kernel variant the module takes here.
bool print_core_summary(const Figures& figures, int cores, const char* chosen_kernel, std::FILE* out);

}  // namespace tolix::bench
