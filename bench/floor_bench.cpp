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

void register_floor_benchmarks() {
    for (const CaseSet* set : {&default_pyramid_set(), &random_pyramid_set()}) {
        benchmark::RegisterBenchmark(floor_name(*set).c_str(), floor_benchmark, set, set->pyramids.size());
    }
    const CaseSet* set = &random_pyramid_set();
    for (const HostOrder& order : host_orders) {
        benchmark::RegisterBenchmark(order_floor_name(order).c_str(), floor_benchmark, set, order.pyramids);
    }
}

}  // namespace tolix::bench
