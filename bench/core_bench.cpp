// The three operations of the core on their own, on the same pyramids and rays.
#include <benchmark/benchmark.h>

#include "optics/intersect.h"
#include "optics/refract.h"
#include "registry.h"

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
        benchmark::DoNotOptimize(optics::prepare_pyramid(set->pyramids[cycle.next()].pyramid));
    }
    state.SetItemsProcessed(state.iterations());
}

// The pyramids prepared once, as a call prepares its pyramid once for both attempts (and as
// the peer builds its scenes once).
void intersect_pyramid_benchmark(benchmark::State& state, const CaseSet* set) {
    std::vector<optics::PreparedPyramid> prepared;
    for (const PyramidCase& c : set->pyramids) {
        prepared.push_back(optics::prepare_pyramid(c.pyramid));
    }
    const std::vector<Step> plan = plan_for(*set, RayKind::first_hit);
    Cycle cycle(plan.size());
    for (auto _ : state) {
        const Step& s = plan[cycle.next()];
        benchmark::DoNotOptimize(optics::intersect_pyramid(s.ray.start, s.ray.direction, prepared[s.pyramid]));
    }
    state.SetItemsProcessed(state.iterations());
}

struct Refraction {
    optics::Vector3 direction;
    optics::Vector3 normal;  // the negated normal of the facet hit, as a trace passes it
};

void refract_benchmark(benchmark::State& state, const CaseSet* set) {
    std::vector<Refraction> inputs;
    for (const Step& s : plan_for(*set, RayKind::first_hit)) {
        const optics::Pyramid& p = set->pyramids[s.pyramid].pyramid;
        const optics::PyramidHit h = optics::intersect_pyramid(s.ray.start, s.ray.direction, p);
        const optics::Vector3 n = p.facets[static_cast<std::size_t>(h.hit_facet - 1)].normal;
        inputs.push_back({s.ray.direction, {-n.x, -n.y, -n.z}});
    }
    Cycle cycle(inputs.size());
    for (auto _ : state) {
        const Refraction& r = inputs[cycle.next()];
        optics::Vector3 d = r.direction;
        benchmark::DoNotOptimize(optics::refract(1.0, 1.5, d.x, d.y, d.z, r.normal.x, r.normal.y, r.normal.z));
        benchmark::DoNotOptimize(d);
    }
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

void register_core_benchmarks() {
    for (const CaseSet* set : {&default_pyramid_set(), &random_pyramid_set()}) {
        benchmark::RegisterBenchmark(core_name("build_pyramid", *set).c_str(), build_pyramid_benchmark, set);
        benchmark::RegisterBenchmark(core_name("prepare_pyramid", *set).c_str(), prepare_pyramid_benchmark, set);
        benchmark::RegisterBenchmark(core_name("intersect_pyramid", *set).c_str(), intersect_pyramid_benchmark,
                                     set);
        benchmark::RegisterBenchmark(core_name("refract", *set).c_str(), refract_benchmark, set);
    }
}

}  // namespace tolix::bench
