// The pupil view as the front ends see it (tools/kit/view.h): the pupils on a detector, the
// bench's tables, JSON, CSV and picture; for the page also each panel as a picture of its own.
#pragma once

#include <cstdint>

#include "tools/kit/view.h"
#include "tools/pupil_view/pupil_run.h"

namespace tolix::pupil_view {

// The page's limit: a run of up to about this many module calls runs in the page itself (the
// default one makes some 45,000, about 15 ms with its picture); a larger one (a Monte Carlo, a
// fine grid across the pupil) in its worker, with a progress bar and a stop button.
inline constexpr std::int64_t inline_pupil_calls = 150000;

const kit::View& view();

// The pupil view's own run behind one of its views' runs, done: for a front end that reads
// the bench's numbers themselves (tolix.pupils).
const PupilRun& pupil_run(const kit::ViewRun& run);

}  // namespace tolix::pupil_view
