// tolix_bench and tolix_core_bench: every benchmark of one of them in one run, then the
// ratios. tolix_bench calls the module through its export (the shared library) and nothing
// else of it; tolix_core_bench links the core and calls its operations directly.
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
#if TOLIX_BENCH_CORE
    register_core_benchmarks();
    register_peer_benchmarks();
    register_guard_benchmarks();
#else
    register_entry_benchmarks();
    register_thread_benchmarks();
    register_tls_benchmarks();
#endif

    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
#if TOLIX_BENCH_CORE
    const bool complete = print_core_summary(reporter.figures(), cores, stdout);
#else
    const bool complete = print_module_summary(reporter.figures(), cores, stdout);
#endif
    if (!complete) {
        std::printf("\n(some figures of the summary were not measured in this run)\n");
    }
    return 0;
}
