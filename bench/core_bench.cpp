// The core's operations on their own, as the module calls them, on the same pyramids and
// rays: build_pyramid and prepare_pyramid (what a call does when its thread holds no
// pyramid of its angles), intersect_with_retry (the sag request's query, and the peer's
// match) and trace_pyramid (the trace request's) in each variant of the facet kernel.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "jitter/jitter.h"
#include "optics/intersect.h"
#include "optics/kernel_variants.h"
#include "optics/prepared_pyramid.h"
#include "optics/trace_pyramid.h"
#include "registry.h"
#include "surface/prepare_call.h"
#include "surface/pyramid_cache.h"

namespace tolix::bench {

namespace {

void build_pyramid_benchmark(benchmark::State& state, const CaseSet* set) {
    Cycle cycle(set->pyramids.size());
    for (auto _ : state) {
        benchmark::DoNotOptimize(optics::build_pyramid(set->pyramids[cycle.next()].angles));
    }
    state.SetItemsProcessed(state.iterations());
}

void prepare_pyramid_benchmark(benchmark::State& state, const CaseSet* set) {
    Cycle cycle(set->pyramids.size());
    for (auto _ : state) {
        benchmark::DoNotOptimize(optics::prepare_pyramid(set->pyramids[cycle.next()].angles));
    }
    state.SetItemsProcessed(state.iterations());
}

// The jitter every call draws: two to five values of the generator.
void draw_jitter_benchmark(benchmark::State& state) {
    jitter::Generator generator;
    for (auto _ : state) {
        benchmark::DoNotOptimize(jitter::draw_jitter(generator));
    }
    state.SetItemsProcessed(state.iterations());
}

// The set's pyramids prepared once, as a thread keeps them.
std::vector<optics::PreparedPyramid> prepared(const CaseSet& set) {
    std::vector<optics::PreparedPyramid> out;
    for (const PyramidCase& c : set.pyramids) {
        out.push_back(optics::prepare_pyramid(c.pyramid));
    }
    return out;
}

// Rays that hit on the first attempt, so the retry start is never used: the intersection
// alone, on pyramids prepared once (as the peer builds its scenes once).
void intersect_benchmark(benchmark::State& state, const CaseSet* set) {
    const std::vector<optics::PreparedPyramid> pyramids = prepared(*set);
    const std::vector<Step> plan = plan_for(*set, RayKind::first_hit);
    Cycle cycle(plan.size());
    for (auto _ : state) {
        const Step& s = plan[cycle.next()];
        benchmark::DoNotOptimize(optics::intersect_with_retry(pyramids[s.pyramid], s.ray.start,
                                                              s.ray.start, s.ray.direction));
    }
    state.SetItemsProcessed(state.iterations());
}

// One variant of the kernel for a trace with refraction, indices 1 and 1.5.
void trace_benchmark(benchmark::State& state, const CaseSet* set, optics::KernelVariant variant,
                     std::vector<Step> plan) {
    if (!variant.available()) {
        state.SkipWithError("this processor cannot run this variant");
        return;
    }
    const std::vector<optics::PreparedPyramid> pyramids = prepared(*set);
    Cycle cycle(plan.size());
    for (auto _ : state) {
        const Step& s = plan[cycle.next()];
        benchmark::DoNotOptimize(variant.trace(pyramids[s.pyramid], s.ray.start, s.ray.start,
                                               s.ray.direction, 1.0, 1.5));
    }
    state.SetItemsProcessed(state.iterations());
}

// A call whose angles are new, in its parts: the host writes the fresh set's next angles into
// its table, then they are prepared alone (read from the table, prepared into a place of
// their own), or asked of a thread's pyramids, which look them up, find a place, keep the
// key and prepare them. The difference is what keeping pyramids costs a call that finds
// none.
void fresh_angles_benchmark(benchmark::State& state, bool kept) {
    const CaseSet& set = fresh_pyramid_set();
    std::vector<HostRecords> records = host_records_for(set, Trace, 1);
    HostRecords& h = records[0];
    const auto cache = std::make_unique<surface::PyramidCache>();
    const auto alone = std::make_unique<optics::PreparedPyramid>();
    Cycle cycle(set.pyramids.size());
    for (auto _ : state) {
        h.set_angles(set.pyramids[cycle.next()].angles);
        const surface::AngleBytes bytes = surface::angle_bytes(&h.surface);
        if (kept) {
            benchmark::DoNotOptimize(&cache->prepared(bytes));
        } else {
            optics::PyramidAngles angles;
            std::memcpy(&angles.base_angle, bytes.base_angles, sizeof angles.base_angle);
            std::memcpy(&angles.base_offset, bytes.offsets_and_tilts, 2 * sizeof angles.base_offset);
            optics::prepare_pyramid(angles, *alone);
            benchmark::DoNotOptimize(alone.get());
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

// One surface's angles, unchanged, asked of a thread's pyramids: the call that finds its own.
void kept_angles_benchmark(benchmark::State& state) {
    const CaseSet& set = random_pyramid_set();
    std::vector<HostRecords> records = host_records_for(set, Trace, 1);
    const auto cache = std::make_unique<surface::PyramidCache>();
    for (auto _ : state) {
        benchmark::DoNotOptimize(&cache->prepared(surface::angle_bytes(&records[0].surface)));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

void register_core_benchmarks() {
    benchmark::RegisterBenchmark(pyramids_name("new_angles_prepared_alone").c_str(), fresh_angles_benchmark, false);
    benchmark::RegisterBenchmark(pyramids_name("new_angles_kept").c_str(), fresh_angles_benchmark, true);
    benchmark::RegisterBenchmark(pyramids_name("same_angles_found").c_str(), kept_angles_benchmark);
    benchmark::RegisterBenchmark(jitter_name().c_str(), draw_jitter_benchmark);
    for (const CaseSet* set : {&default_pyramid_set(), &random_pyramid_set()}) {
        benchmark::RegisterBenchmark(core_name("build_pyramid", *set).c_str(), build_pyramid_benchmark, set);
        benchmark::RegisterBenchmark(core_name("prepare_pyramid", *set).c_str(), prepare_pyramid_benchmark, set);
        benchmark::RegisterBenchmark(core_name("intersect_with_retry", *set).c_str(), intersect_benchmark, set);
        for (const optics::KernelVariant& variant : optics::kernel_variants()) {
            const std::string name = std::string("trace_pyramid/") + variant.name;
            benchmark::RegisterBenchmark(core_name(name.c_str(), *set).c_str(), trace_benchmark, set, variant,
                                         plan_for(*set, RayKind::first_hit));
        }
    }
    // The kernel on the rays of one surface, as the request handler's one_surface order.
    const HostOrder& one = host_orders[0];
    for (const optics::KernelVariant& variant : optics::kernel_variants()) {
        benchmark::RegisterBenchmark(kernel_order_name(variant.name, one).c_str(), trace_benchmark, &set_of(one),
                                     variant, plan_for(one));
    }
}

}  // namespace tolix::bench
