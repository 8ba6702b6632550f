// The two ways the core meets the four facets at once: two facets to a 128-bit vector on
// every processor, or all four in one 256-bit vector where the processor has AVX2. The
// public functions (intersect_pyramid, intersect_with_retry, trace_pyramid) ask the
// processor once per call and take the wider one when they can; tests call each directly,
// so that both are checked on any machine that has both.
#pragma once

#include "optics/facet_model.h"
#include "optics/intersect.h"
#include "optics/trace_pyramid.h"
#include "optics/vector3.h"

namespace tolix::optics::kernels {

// Whether this build has the four-lane kernels and this processor can run them. Where it
// cannot, the four-lane functions below run the two-lane ones.
bool four_lanes_available() noexcept;

PyramidHit intersect_two_lanes(Vector3 start, Vector3 direction, const PreparedPyramid& pyramid) noexcept;
PyramidHit intersect_four_lanes(Vector3 start, Vector3 direction, const PreparedPyramid& pyramid) noexcept;

PyramidHit retry_two_lanes(const Pyramid& pyramid, Vector3 start, Vector3 retry_start, Vector3 direction) noexcept;
PyramidHit retry_four_lanes(const Pyramid& pyramid, Vector3 start, Vector3 retry_start, Vector3 direction) noexcept;

PyramidTrace trace_two_lanes(const Pyramid& pyramid, Vector3 start, Vector3 retry_start, Vector3 direction,
                             double index_before, double index_after) noexcept;
PyramidTrace trace_four_lanes(const Pyramid& pyramid, Vector3 start, Vector3 retry_start, Vector3 direction,
                              double index_before, double index_after) noexcept;

}  // namespace tolix::optics::kernels
