// Calls per second with 1, 2, 4, ... threads up to the machine's cores, each thread a host
// of its own with its own records: a lock or a shared cache line on the call's path would
// show as calls per second that stop growing with the threads.
#include <benchmark/benchmark.h>

#include <thread>

#include <tolix/surface_export.h>

#include "host_flags.h"
#include "registry.h"

namespace tolix::bench {

namespace {

void threaded_trace_benchmark(benchmark::State& state, const CaseSet* set) {
    std::vector<HostRecords> records = host_records_for(*set, Trace);  // this thread's own
    const std::vector<Step> plan = plan_for(*set, RayKind::first_hit);
    Cycle cycle(plan.size());
    set_host_inexact_flag(true);
    for (auto _ : state) {
        const Step& step = plan[cycle.next()];
        HostRecords& h = records[step.pyramid];
        h.set_ray(step.ray);
        benchmark::DoNotOptimize(UserDefinedSurface3(&h.ray, &h.surface));
    }
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

void register_thread_benchmarks() {
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const CaseSet* set = &random_pyramid_set();
    for (benchmark::internal::Benchmark* b :
         {benchmark::RegisterBenchmark(thread_name(*set).c_str(), threaded_trace_benchmark, set),
          benchmark::RegisterBenchmark(thread_floor_name(*set).c_str(), floor_benchmark, set, set->pyramids.size())}) {
        for (int n = 1; n < cores; n *= 2) {
            b->Threads(n);
        }
        b->Threads(cores)->UseRealTime();
    }
}

}  // namespace tolix::bench
