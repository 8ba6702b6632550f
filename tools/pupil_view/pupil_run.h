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

// A run's size: the module calls its progress counts (pupils::bench_module_calls on the
// options' model) and about how long they take. Throws OptionError for options that
// check_options refuses.
RunSize run_size(const pupils::PupilOptions& options);

// The bench on options that the pupil view's table accepted (its solvers, and the solved
// design when it is applied). The progress counts the module's
// calls, out of the run's size, and ends at exactly that; answering false stops the run at the
// next call (RunStopped), except in the Monte Carlo, which ends early and keeps the draws done.
PupilRun run_pupils(HostSession& host, const PupilViewOptions& options, const RunProgress& progress);

}  // namespace tolix::pupil_view
