// tolix_bench and tolix_core_bench: every benchmark of one of them in one run, then the
// ratios. tolix_bench calls the module through its export (the shared library) and nothing
// else of it; tolix_core_bench links the core and calls its operations directly.
//
// Takes Google Benchmark's own options (--benchmark_filter, --benchmark_repetitions, ...);
// the summary takes the median of the repetitions. tolix_bench also takes
// --tolix_baseline=<a libtolix.so>: the host orders are then measured on that library too, in
// the same run, and the summary sets the two side by side (scripts/bench.sh gives 1.0.0's).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#if TOLIX_BENCH_CORE
#include "optics/kernel_variants.h"
#else
#include <dlfcn.h>

#include <tolix/surface_export.h>
#endif

#include "registry.h"
#include "summary.h"

namespace {

#if !TOLIX_BENCH_CORE
// Takes --tolix_baseline=PATH out of the arguments; the path, or empty.
std::string take_baseline_option(int& argc, char** argv) {
    constexpr const char* option = "--tolix_baseline=";
    std::string path;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], option, std::strlen(option)) == 0) {
            path = argv[i] + std::strlen(option);
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    return path;
}
#endif

}  // namespace

int main(int argc, char** argv) {
    using namespace tolix::bench;
#if !TOLIX_BENCH_CORE
    const std::string baseline = take_baseline_option(argc, argv);
#endif
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 2;
    }
    register_floor_benchmarks();
#if TOLIX_BENCH_CORE
    register_core_benchmarks();
    register_peer_benchmarks();
    register_guard_benchmarks();
#else
    register_order_benchmarks(&UserDefinedSurface3, "");
    if (!baseline.empty()) {
        // Its own copy, whatever its name: the export is looked up in it alone.
        void* library = dlopen(baseline.c_str(), RTLD_NOW | RTLD_LOCAL);
        void* entry = library != nullptr ? dlsym(library, "UserDefinedSurface3") : nullptr;
        if (entry == nullptr) {
            std::fprintf(stderr, "--tolix_baseline=%s: %s\n", baseline.c_str(),
                         library == nullptr ? dlerror() : "no UserDefinedSurface3 in it");
            return 2;
        }
        register_order_benchmarks(reinterpret_cast<SurfaceEntry>(entry), baseline_library);
    }
    register_entry_benchmarks();
    register_thread_benchmarks();
    register_tls_benchmarks();
#endif

    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
#if TOLIX_BENCH_CORE
    const bool complete = print_core_summary(reporter.figures(), cores, tolix::optics::chosen_kernel().name, stdout);
#else
    const bool complete = print_module_summary(reporter.figures(), cores, stdout);
#endif
    if (!complete) {
        std::printf("\n(some figures of the summary were not measured in this run)\n");
    }
    return 0;
}
