#include "tools/pupil_view/pupil_run.h"

namespace tolix::pupil_view {

PupilRun run_pupils(HostSession& host, const PupilViewOptions& options, const ProgressObserver& progress) {
    PupilRun run;
    run.options = options;
    run.description = host.describe(0);
    run.changed = changed_options(options);
    const pupils::PupilOptions& o = options.bench;
    const std::int64_t images = 4 * static_cast<std::int64_t>(pupils::bench_wavelengths(o).size());
    const std::int64_t total = images + (o.tolerance ? o.draws : 0);
    pupils::BenchProgress told;
    if (progress) {
        told.pupils = [&progress, total](int done, int) { progress(done, total); };
        told.draws = [&progress, images, total](int done, int) {
            progress(images + done, total);
            return true;
        };
    }
    run.answer = pupils::run_bench(o, told);
    run.side = pupils::side_view_rays(run.answer.model);
    return run;
}

}  // namespace tolix::pupil_view
