// The beam view as the front ends see it (tools/kit/view.h): the beam through the pyramid,
// its table, CSV of every ray and picture; for the page also the ray under a point of the
// facet map.
#pragma once

#include <cstdint>

#include "tools/kit/view.h"

namespace tolix::beam_view {

// The page's limits. Beams of up to this many rays across are traced in the page itself (some
// 15 to 30 ms for the default one); a larger one in its worker, with a progress bar and a stop
// button.
inline constexpr int inline_rays_across = 201;
// The answers of beams up to this many rays across are kept for the pointer (88 bytes a ray:
// 88 MB at most); a larger beam keeps its outcomes only.
inline constexpr int kept_rays_across = 1001;

const kit::View& view();

}  // namespace tolix::beam_view
