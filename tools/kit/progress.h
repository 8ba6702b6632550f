// How far a run has come, for a front end's progress bar.
#pragma once

#include <cstdint>
#include <functional>

namespace tolix::kit {

// Told now and then how many steps of the run are done, out of how many.
using ProgressObserver = std::function<void(std::int64_t done, std::int64_t total)>;

// The same, answering whether to go on: false asks the run to stop. A run stops where it can
// (the pupil bench's Monte Carlo, between blocks of draws) and keeps what it did; one that
// cannot stop (the beam's trace) goes on to its end.
using RunProgress = std::function<bool(std::int64_t done, std::int64_t total)>;

}  // namespace tolix::kit
