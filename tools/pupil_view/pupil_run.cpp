#include "tools/pupil_view/pupil_run.h"

namespace tolix::pupil_view {

namespace {

std::int64_t pupil_images(const pupils::PupilOptions& o) {
    return 4 * static_cast<std::int64_t>(pupils::bench_wavelengths(o).size());
}

}  // namespace

std::int64_t progress_total(const pupils::PupilOptions& o) { return pupil_images(o) + (o.tolerance ? o.draws : 0); }

PupilRun run_pupils(HostSession& host, const PupilViewOptions& options, const RunProgress& progress) {
    PupilRun run;
    run.options = options;
    run.description = host.describe(0);
    run.changed = changed_options(options);
    const pupils::PupilOptions& o = options.bench;
    const std::int64_t images = pupil_images(o);
    const std::int64_t total = progress_total(o);
    pupils::BenchProgress told;
    if (progress) {
        told.pupils = [&progress, total](int done, int) { progress(done, total); };
        told.draws = [&progress, images, total](int done, int) { return progress(images + done, total); };
    }
    run.answer = pupils::run_bench(o, told);
    // A solved design applied is what the run stands for: its options are the solved values,
    // so that its JSON is a design of its own and its picture's command draws it again.
    if (run.answer.solver && run.answer.solver->applied) {
        run.options.bench = pupils::with_solved(o, *run.answer.solver);
        run.changed = changed_options(run.options);
    }
    return run;
}

}  // namespace tolix::pupil_view
