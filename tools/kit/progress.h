// How far a run has come, for a front end's progress bar.
#pragma once

#include <cstdint>
#include <functional>

namespace tolix::kit {

// Told now and then how many steps of the run are done, out of how many.
using ProgressObserver = std::function<void(std::int64_t done, std::int64_t total)>;

}  // namespace tolix::kit
