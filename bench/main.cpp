// tolix_bench: every benchmark of the module in one run, then the ratios.
//
// Takes Google Benchmark's own options (--benchmark_filter, --benchmark_repetitions, ...);
// the summary takes the median of the repetitions.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <thread>

#include "registry.h"
#include "summary.h"

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 2;
    }
    using namespace tolix::bench;
    register_floor_benchmarks();
    register_entry_benchmarks();
    register_core_benchmarks();
    register_peer_benchmarks();
    register_thread_benchmarks();
    register_guard_benchmarks();

    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    if (!print_summary(reporter.figures(), cores, stdout)) {
        std::printf("\n(some figures of the summary were not measured in this run)\n");
    }
    return 0;
}
