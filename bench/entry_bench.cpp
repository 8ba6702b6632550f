// The whole call as a host makes it: UserDefinedSurface3 with the records it filled.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "registry.h"
#include "surface/surface_export.h"

namespace tolix::bench {

namespace {

struct Request {
    std::int32_t kind;  // SurfaceData.request: a RequestKind, or a code that asks for nothing
    const char* name;
};

// The loop puts the ray (and, for Defaults, the angles the call resets) back before each
// call, as a host does that traces one ray after another.
void entry_benchmark(benchmark::State& state, const CaseSet* set, Request request, RayKind rays) {
    std::vector<HostRecords> records = host_records_for(*set, request.kind);
    const std::vector<Step> plan = plan_for(*set, rays);
    const bool restore_angles = request.kind == Defaults;
    Cycle cycle(plan.size());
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
                benchmark::RegisterBenchmark(entry_name(r.name, *set, kind).c_str(), entry_benchmark,
                                             set, r, kind);
            }
        }
        for (const Request r : without_ray) {
            benchmark::RegisterBenchmark(entry_name(r.name, *set).c_str(), entry_benchmark, set, r,
                                         RayKind::first_hit);
        }
    }
}

}  // namespace tolix::bench
