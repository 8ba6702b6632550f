#include "tools/pupil_view/pupil_run.h"

namespace tolix::pupil_view {

namespace {

// About how long a call of the module takes in the bench, the ray's way through the stack,
// the lens and the detector included: measured on one core for a fine pupil across a band.
constexpr double seconds_per_call = 0.25e-6;

RunSize size_of(const pupils::BenchModel& model) {
    const std::int64_t calls = pupils::bench_module_calls(model);
    return {calls, "module call", static_cast<double>(calls) * seconds_per_call};
}

}  // namespace

RunSize run_size(const pupils::PupilOptions& o) { return size_of(pupils::bench_model(o)); }

PupilRun run_pupils(HostSession& host, const PupilViewOptions& options, const RunProgress& progress) {
    PupilRun run;
    run.options = options;
    run.description = host.describe(0);
    run.changed = changed_options(options);
    kit::StepMeter meter(progress, size_of(pupils::bench_model(options.bench)).steps);
    run.answer = pupils::run_bench(options.bench, &meter);
    meter.finish();
    // A solved design applied is what the run stands for: its options are the solved values,
    // so that its JSON is a design of its own and its picture's command draws it again.
    if (run.answer.solver && run.answer.solver->applied) {
        run.options.bench = pupils::with_solved(options.bench, *run.answer.solver);
        run.changed = changed_options(run.options);
    }
    return run;
}

}  // namespace tolix::pupil_view
