// The whole call as a host makes it: UserDefinedSurface3 with the records it filled.
#include <benchmark/benchmark.h>

#include <cstdint>

#include <tolix/surface_export.h>

#include "host_flags.h"
#include "registry.h"

namespace tolix::bench {

namespace {

struct Request {
    std::int32_t kind;  // SurfaceData.request: a RequestKind, or a code that asks for nothing
    const char* name;
};

// The loop puts the ray (and, for Defaults, the angles the call resets) back before each
// call, as a host does that traces one ray after another.
void entry_benchmark(benchmark::State& state, const CaseSet* set, Request request, std::vector<Step> plan,
                     bool flags_clear) {
    std::vector<HostRecords> records = host_records_for(*set, request.kind);
    const bool restore_angles = request.kind == Defaults;
    Cycle cycle(plan.size());
    set_host_inexact_flag(!flags_clear);
    for (auto _ : state) {
        const Step& step = plan[cycle.next()];
        HostRecords& h = records[step.pyramid];
        h.set_ray(step.ray);
        if (restore_angles) {
            h.set_angles(set->pyramids[step.pyramid].angles);
        }
        benchmark::DoNotOptimize(UserDefinedSurface3(&h.ray, &h.surface));
    }
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

void register_entry_benchmarks() {
    constexpr Request without_ray[] = {{Describe, "Describe"}, {NameParameter, "NameParameter"},
                                       {NameExtra, "NameExtra"}, {Index, "Index"},
                                       {Defaults, "Defaults"}, {8, "unrecognised"}};
    constexpr Request with_ray[] = {{Sag, "Sag"}, {TraceFlat, "TraceFlat"}, {Trace, "Trace"}};
    for (const CaseSet* set : {&default_pyramid_set(), &random_pyramid_set()}) {
        for (const Request r : with_ray) {
            for (const RayKind kind : {RayKind::first_hit, RayKind::retry, RayKind::miss}) {
                benchmark::RegisterBenchmark(entry_name(r.name, *set, kind).c_str(), entry_benchmark, set, r,
                                             plan_for(*set, kind), false);
            }
        }
        for (const Request r : without_ray) {
            benchmark::RegisterBenchmark(entry_name(r.name, *set).c_str(), entry_benchmark, set, r,
                                         plan_for(*set, RayKind::first_hit), false);
        }
    }
    // The host orders: a Trace in each; for one surface also a call that asks for nothing
    // (what the call costs around the request) and a Trace from a thread whose flags are
    // clear.
    const CaseSet* set = &random_pyramid_set();
    constexpr Request trace{Trace, "Trace"};
    for (const HostOrder& order : host_orders) {
        benchmark::RegisterBenchmark(order_name(trace.name, order).c_str(), entry_benchmark, set, trace,
                                     plan_for(*set, order), false);
    }
    const HostOrder& one = host_orders[0];
    benchmark::RegisterBenchmark(order_name(trace.name, one, true).c_str(), entry_benchmark, set, trace,
                                 plan_for(*set, one), true);
    constexpr Request nothing{8, "unrecognised"};
    benchmark::RegisterBenchmark(order_name(nothing.name, one).c_str(), entry_benchmark, set, nothing,
                                 plan_for(*set, one), false);
}

}  // namespace tolix::bench
