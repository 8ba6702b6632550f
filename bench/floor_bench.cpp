// The floor on the same angles as the entry-point benchmarks, in the same order.
#include <benchmark/benchmark.h>

#include "arithmetic_floor.h"
#include "registry.h"

namespace tolix::bench {

void floor_benchmark(benchmark::State& state, const CaseSet* set, std::size_t pyramids) {
    const std::vector<HostRecords> records = host_records_for(*set, Trace);
    Cycle cycle(pyramids);
    FloorValues out{};
    for (auto _ : state) {
        arithmetic_floor(&records[cycle.next()].surface, out);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations());
}

namespace {

// The floor in a host order: for a fresh pyramid every call, on the host's one table into
// which each call's angles are written first, as the calls are made.
void order_floor_benchmark(benchmark::State& state, HostOrder order) {
    const CaseSet& set = set_of(order);
    const bool fresh = fresh_every_call(order);
    std::vector<HostRecords> records = host_records_for(set, Trace, fresh ? 1 : order.pyramids);
    const std::vector<Step> plan = plan_for(order);
    Cycle cycle(plan.size());
    FloorValues out{};
    for (auto _ : state) {
        const Step& step = plan[cycle.next()];
        HostRecords& h = records[fresh ? 0 : step.pyramid];
        if (fresh) {
            h.set_angles(set.pyramids[step.pyramid].angles);
        }
        arithmetic_floor(&h.surface, out);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

void register_floor_benchmarks() {
    for (const CaseSet* set : {&default_pyramid_set(), &random_pyramid_set()}) {
        benchmark::RegisterBenchmark(floor_name(*set).c_str(), floor_benchmark, set, set->pyramids.size());
    }
    for (const HostOrder& order : host_orders) {
        benchmark::RegisterBenchmark(order_floor_name(order).c_str(), order_floor_benchmark, order);
    }
}

}  // namespace tolix::bench
