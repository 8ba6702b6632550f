// tolix_pupils_bench: the pupil bench's speed. The page redraws the default bench (four
// pupils at five wavelengths, 41 rays across, and the response sweep) on every change of a
// field, within 50 ms with its picture; the default Monte Carlo (1,000 draws) runs in the
// page's worker and natively within 2 s. Each figure here is one whole run of that work on
// one thread, the module called through its export; and each solver's run.
//
// Takes Google Benchmark's own options (--benchmark_filter, --benchmark_repetitions, ...).
#include <benchmark/benchmark.h>

#include "tools/pupils/pupil_bench.h"

namespace {

using namespace tolix::pupils;

void record_calls(benchmark::State& state, std::int64_t calls) {
    state.counters["module_calls"] = static_cast<double>(calls);
    state.counters["ns_per_call"] =
        benchmark::Counter(static_cast<double>(calls) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// One run of `work` on a tracer of the default bench per iteration.
template <class Work>
void on_the_default_bench(benchmark::State& state, Work work) {
    const PupilOptions o;
    StackTracer tracer(bench_model(o));
    std::int64_t calls = 0;
    for (auto _ : state) {
        const std::int64_t before = tracer.module_calls();
        work(tracer, o);
        calls = tracer.module_calls() - before;
    }
    record_calls(state, calls);
}

void trace(StackTracer& tracer, const PupilOptions&) {
    PupilReport r = trace_pupils(tracer, tracer.model().light.wavelengths_um);
    benchmark::DoNotOptimize(r);
}

void respond(StackTracer& tracer, const PupilOptions&) {
    const Modulation& asked = tracer.model().modulation;
    ModulationResponse m = modulation_response(tracer, asked.radius_lambda_over_d, asked.points, asked.sweep_tips);
    benchmark::DoNotOptimize(m);
}

// What the page computes on each change: the pupils and the response.
void default_bench(benchmark::State& state) {
    on_the_default_bench(state, [](StackTracer& t, const PupilOptions& o) {
        trace(t, o);
        respond(t, o);
    });
}

void pupils_alone(benchmark::State& state) { on_the_default_bench(state, trace); }

void response_alone(benchmark::State& state) { on_the_default_bench(state, respond); }

void default_tolerance(benchmark::State& state) {
    PupilOptions o;
    o.tolerance = true;
    if (state.range(0) == 1) {
        o.preset = Preset::two_glasses;
    }
    const BenchModel m = bench_model(o);
    std::int64_t calls = 0;
    for (auto _ : state) {
        ToleranceReport r = run_tolerance(m, *m.tolerance, {});
        benchmark::DoNotOptimize(r);
        calls = r.module_calls;
    }
    record_calls(state, calls);
}

void base_angle_solver(benchmark::State& state) {
    const BenchModel m = bench_model(PupilOptions{});
    for (auto _ : state) {
        benchmark::DoNotOptimize(solve_base_angle(m, {SeparationKind::opposite, 120.0}));
    }
}

void glass_pair_solver(benchmark::State& state) {
    PupilOptions o;
    o.preset = Preset::two_glasses;
    const BenchModel m = bench_model(o);
    for (auto _ : state) {
        benchmark::DoNotOptimize(solve_glass_pair(m, {SeparationKind::opposite, 120.0}));
    }
}

// The base angle for neighbouring centres 60 pixels apart (0), for a gap of 4 pixels, each
// pupil's rim traced for every angle tried (1), and the pair for that gap (2).
void distance_solvers(benchmark::State& state) {
    PupilOptions o;
    if (state.range(0) == 2) {
        o.preset = Preset::two_glasses;
    }
    const BenchModel m = bench_model(o);
    const SeparationTarget target = state.range(0) == 0 ? SeparationTarget{SeparationKind::neighbour, 60.0}
                                                        : SeparationTarget{SeparationKind::gap, 4.0};
    int evaluations = 0;
    for (auto _ : state) {
        if (state.range(0) == 2) {
            const PairSolution s = solve_glass_pair(m, target);
            evaluations = s.evaluations;
        } else {
            const AngleSolution s = solve_base_angle(m, target);
            evaluations = s.evaluations;
        }
    }
    state.counters["evaluations"] = evaluations;
}

// The lens focal length for pupils 56 pixels across (0), and a whole design, the focal length
// and the base angle for a gap of 4 pixels solved in turn until both hold, as the bench runs it
// with pupil-pixels 56 and gap 4 (1), or for two glasses the pair (2).
void focal_length_solvers(benchmark::State& state) {
    PupilOptions o;
    o.pupil_px = 56.0;
    if (state.range(0) > 0) {
        o.gap_px = 4.0;
    }
    if (state.range(0) == 2) {
        o.preset = Preset::two_glasses;
    }
    const BenchModel m = bench_model(o);
    int evaluations = 0;
    for (auto _ : state) {
        if (state.range(0) == 0) {
            const FocalSolution s = solve_focal_length(m, 56.0);
            evaluations = s.evaluations;
        } else {
            const SolverAnswer s = solve_design(m);
            evaluations = s.rounds;
        }
    }
    state.counters[state.range(0) == 0 ? "evaluations" : "rounds"] = evaluations;
}

BENCHMARK(default_bench)->Name("pupils/default_bench")->Unit(benchmark::kMillisecond);
BENCHMARK(pupils_alone)->Name("pupils/pupils_only")->Unit(benchmark::kMillisecond);
BENCHMARK(response_alone)->Name("pupils/response_only")->Unit(benchmark::kMillisecond);
BENCHMARK(default_tolerance)->Name("pupils/tolerance_1000_draws")->ArgName("two_glasses")->Arg(0)->Arg(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(base_angle_solver)->Name("pupils/solve_base_angle")->Unit(benchmark::kMillisecond);
BENCHMARK(glass_pair_solver)->Name("pupils/solve_glass_pair")->Unit(benchmark::kMillisecond);
BENCHMARK(distance_solvers)->Name("pupils/solve_distance")->ArgName("neighbour_gap_pair")->Arg(0)->Arg(1)->Arg(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(focal_length_solvers)->Name("pupils/solve_focal_length")->ArgName("alone_design_pair")->Arg(0)->Arg(1)
    ->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
