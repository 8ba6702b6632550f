// How large a run of the bench is before it starts: about how many calls of the module each of
// its stages makes. What the bench's progress counts, and what a front end states before a
// long run (and the page uses to run a large one in its worker).
#pragma once

#include <cstdint>

#include "tools/pupils/bench_model.h"

namespace tolix::pupils {

// About how many calls of the module run_bench makes on this model: the pupils at every
// wavelength, the modulated response, the solvers and the Monte Carlo. The counts of the
// pupils' grids are exact; the arcs' ends and the solvers' searches, whose length depends on
// the pyramid, are typical ones.
std::int64_t bench_module_calls(const BenchModel& model);

}  // namespace tolix::pupils
