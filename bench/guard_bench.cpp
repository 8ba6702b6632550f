// What the floating-point state guard of the export costs: the core's request handler with
// and without it, in the same run, and the guard alone. The handler on one surface, whose
// pyramid the thread keeps, and on the sixteen random pyramids cycled, every call a miss.
#include <benchmark/benchmark.h>

#include "surface/thread_state.h"
#include "host_flags.h"
#include "registry.h"
#include "surface/dispatch.h"
#include "fp_state/fp_state_guard.h"

namespace tolix::bench {

namespace {

// As the entry benchmarks call the export, but the handler itself, guarded as the export
// guards it or not at all.
template <bool guarded>
void handler_benchmark(benchmark::State& state, const CaseSet* set, RequestKind kind, std::vector<Step> plan) {
    std::vector<HostRecords> records = host_records_for(*set, kind);
    surface::ThreadState thread;
    Cycle cycle(plan.size());
    set_host_inexact_flag(true);
    for (auto _ : state) {
        const Step& step = plan[cycle.next()];
        HostRecords& h = records[step.pyramid];
        h.set_ray(step.ray);
        if constexpr (guarded) {
            const platform::FpStateGuard fp_state;
            benchmark::DoNotOptimize(surface::handle_request(&h.ray, &h.surface, thread));
        } else {
            benchmark::DoNotOptimize(surface::handle_request(&h.ray, &h.surface, thread));
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void guard_alone_benchmark(benchmark::State& state) {
    for (auto _ : state) {
        const platform::FpStateGuard fp_state;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

void register_guard_benchmarks() {
    const CaseSet& set = random_pyramid_set();
    struct Request {
        RequestKind kind;
        const char* name;
    };
    for (const Request r : {Request{Trace, "Trace"}, Request{static_cast<RequestKind>(8), "unrecognised"}}) {
        for (const auto& [where, plan] : {std::pair{set.name, plan_for(set, RayKind::first_hit)},
                                          std::pair{std::string(host_orders[0].name), plan_for(host_orders[0])}}) {
            benchmark::RegisterBenchmark(guard_name(r.name, where, false).c_str(), handler_benchmark<false>, &set,
                                         r.kind, plan);
            benchmark::RegisterBenchmark(guard_name(r.name, where, true).c_str(), handler_benchmark<true>, &set,
                                         r.kind, plan);
        }
    }
    benchmark::RegisterBenchmark(guard_alone_name().c_str(), guard_alone_benchmark);
}

}  // namespace tolix::bench
