// One run of the pupil view: the bench's answer for the options, the module's own name for
// itself, and the options that differ from the defaults. The command line and the page both
// run exactly this and write its table, JSON, CSV and picture from it.
#pragma once

#include <string>

#include "tools/kit/host_session.h"
#include "tools/kit/progress.h"
#include "tools/pupil_view/pupil_view_options.h"
#include "tools/pupils/pupil_bench.h"

namespace tolix::pupil_view {

using namespace kit;

struct PupilRun {
    PupilViewOptions options;  // as given, or with a solved design applied its values in place (apply cleared)
    std::string description;  // the module's Describe answer
    std::string changed;      // the options that differ from the defaults, as the command line takes them
    pupils::BenchAnswer answer;
};

// The steps a run's progress counts: the pupil images, then the draws of the Monte Carlo.
std::int64_t progress_total(const pupils::PupilOptions& options);

// The bench on options that the pupil view's table accepted (its solvers, and the solved
// design when it is applied). The progress counts pupil
// images, then draws of the Monte Carlo; answering false stops the Monte Carlo between its
// blocks of draws, and the answer holds the draws done.
PupilRun run_pupils(HostSession& host, const PupilViewOptions& options, const RunProgress& progress);

}  // namespace tolix::pupil_view
