// Which facet of the pyramid a ray hits, and where.
//
// The ray is a whole line: a plane met behind the start counts like one ahead of it.
#pragma once

#include "optics/prepared_pyramid.h"
#include "optics/vector3.h"

namespace tolix::optics {

// 2^-126, the smallest normal float magnitude. A plane is met only when dot(D, N) is at
// least this; a wedge coefficient passes when it is at least its negation.
inline constexpr double hit_tolerance = 0x1p-126;

struct PyramidHit {
    Vector3 point;  // the hit on facet hit_facet's plane; on a miss facet 1's plane hit, or
                    // the apex when that plane is not met
    int hit_facet;  // 1 to 4, or 0 when no facet is hit
};

// The facets met in the order 1 to 4 from `start`, the first whose wedge holds the hit
// taken, and, only when that finds no facet, once more from `retry_start` along the same
// direction: the sag request's query. With retry_start equal to start it is the single
// attempt. Answered by the kernel variant chosen for this processor (optics/kernel_variants.h).
PyramidHit intersect_with_retry(const PreparedPyramid& pyramid, const Vector3& start, const Vector3& retry_start,
                                const Vector3& direction) noexcept;

}  // namespace tolix::optics
