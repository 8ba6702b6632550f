// What it costs to reach a thread's state from a library a host loaded with dlopen: the
// probes of bench/tls_probe.cpp, each called through the pointer dlsym gives, as a host
// calls the module.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include "registry.h"

namespace tolix::bench {

namespace {

using Probe = void* (*)();

void tls_benchmark(benchmark::State& state, const char* library) {
    void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        state.SkipWithError(dlerror());
        return;
    }
    const auto probe = reinterpret_cast<Probe>(dlsym(handle, "tolix_tls_probe"));
    if (probe == nullptr) {
        state.SkipWithError("the probe library has no tolix_tls_probe");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(probe());
    }
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

void register_tls_benchmarks() {
    benchmark::RegisterBenchmark(tls_name("none").c_str(), tls_benchmark, TOLIX_TLS_PROBE_NONE);
    benchmark::RegisterBenchmark(tls_name("initial-exec").c_str(), tls_benchmark, TOLIX_TLS_PROBE_INITIAL_EXEC);
    benchmark::RegisterBenchmark(tls_name("module").c_str(), tls_benchmark, TOLIX_TLS_PROBE_MODULE);
}

}  // namespace tolix::bench
