// The whole call as a host makes it: UserDefinedSurface3 with the records it filled; the
// host orders also on the library given with --tolix_baseline, in the same run.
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

// The loop puts the ray back before each call, as a host does that traces one ray after
// another; with `write_angles` it also writes the step's pyramid into the host's one table
// first, as a host does that changes the angles call by call (and as the tables must be
// after Defaults reset them).
void entry_benchmark(benchmark::State& state, SurfaceEntry entry, const CaseSet* set, Request request,
                     std::vector<Step> plan, bool flags_clear, bool write_angles) {
    std::vector<HostRecords> records = host_records_for(*set, request.kind, write_angles ? 1 : set->pyramids.size());
    Cycle cycle(plan.size());
    set_host_inexact_flag(!flags_clear);
    for (auto _ : state) {
        const Step& step = plan[cycle.next()];
        HostRecords& h = records[write_angles ? 0 : step.pyramid];
        h.set_ray(step.ray);
        if (write_angles) {
            h.set_angles(set->pyramids[step.pyramid].angles);
        }
        benchmark::DoNotOptimize(entry(&h.ray, &h.surface));
    }
    state.SetItemsProcessed(state.iterations());
}

constexpr Request trace{Trace, "Trace"};

}  // namespace

void register_entry_benchmarks() {
    constexpr Request without_ray[] = {{Describe, "Describe"}, {NameParameter, "NameParameter"},
                                       {NameExtra, "NameExtra"}, {Index, "Index"},
                                       {Defaults, "Defaults"}, {8, "unrecognised"}};
    constexpr Request with_ray[] = {{Sag, "Sag"}, {TraceFlat, "TraceFlat"}, trace};
    for (const CaseSet* set : {&default_pyramid_set(), &random_pyramid_set()}) {
        for (const Request r : with_ray) {
            for (const RayKind kind : {RayKind::first_hit, RayKind::retry, RayKind::miss}) {
                benchmark::RegisterBenchmark(entry_name(r.name, *set, kind).c_str(), entry_benchmark,
                                             &UserDefinedSurface3, set, r, plan_for(*set, kind), false, false);
            }
        }
        for (const Request r : without_ray) {
            benchmark::RegisterBenchmark(entry_name(r.name, *set).c_str(), entry_benchmark, &UserDefinedSurface3,
                                         set, r, plan_for(*set, RayKind::first_hit), false, r.kind == Defaults);
        }
    }
    // For one surface also a call that asks for nothing (what the call costs around the
    // request) and a Trace from a thread whose flags are clear.
    const HostOrder& one = host_orders[0];
    benchmark::RegisterBenchmark(order_name(trace.name, one, true).c_str(), entry_benchmark, &UserDefinedSurface3,
                                 &set_of(one), trace, plan_for(one), true, false);
    constexpr Request nothing{8, "unrecognised"};
    benchmark::RegisterBenchmark(order_name(nothing.name, one).c_str(), entry_benchmark, &UserDefinedSurface3,
                                 &set_of(one), nothing, plan_for(one), false, false);
}

void register_order_benchmarks(SurfaceEntry entry, const char* library) {
    // A Trace in each host order.
    for (const HostOrder& order : host_orders) {
        benchmark::RegisterBenchmark(order_name(trace.name, order, false, library).c_str(), entry_benchmark, entry,
                                     &set_of(order), trace, plan_for(order), false, fresh_every_call(order));
    }
}

}  // namespace tolix::bench
