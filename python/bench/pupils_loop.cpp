// The benchmark's baseline for tolix.pupils: the same calls a C++ front end of the pupil
// bench makes, with no Python: the pupil view's defaults (the Monte Carlo on when asked),
// through the view's option table as the command line reads them, then the view's run.
// python/bench/trace_bench.py loads it with ctypes and times it beside tolix.pupils.run()
// and tolix.pupils.monte_carlo(). Answers opposite pupils' separation in pixels, and each
// pupil's rms misregistration (NaN without the Monte Carlo) into rms_px[4].
#include <cmath>
#include <memory>
#include <variant>

#include "tools/kit/host_session.h"
#include "tools/kit/view.h"
#include "tools/pupil_view/pupil_view.h"

extern "C" __attribute__((visibility("default"))) double tolix_pupils_default_run(int tolerance, double* rms_px) {
    tolix::kit::GivenValues given;
    if (tolerance != 0) {
        given.push_back({"tolerance", "on"});
    }
    tolix::kit::HostSession host;
    tolix::kit::PreparedRun prepared = tolix::pupil_view::view().prepare(host, given);
    if (!std::holds_alternative<std::unique_ptr<tolix::kit::ViewRun>>(prepared)) {
        return NAN;
    }
    tolix::kit::ViewRun& run = *std::get<std::unique_ptr<tolix::kit::ViewRun>>(prepared);
    run.run(host, {});
    const tolix::pupils::BenchAnswer& answer = tolix::pupil_view::pupil_run(run).answer;
    for (int k = 0; k < 4; ++k) {
        rms_px[k] = answer.tolerance ? answer.tolerance->pupils[static_cast<std::size_t>(k)].rms_px : NAN;
    }
    return answer.simulator.separation_px;
}
