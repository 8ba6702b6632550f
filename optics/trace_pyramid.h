// The ray of a trace request against the pyramid: the given start first, the jittered start
// only when that finds no facet, and what the facet found does to the ray: the distance from
// the given start and the direction refracted there.
//
// The plane and wedge tests and the refraction are formed for the four facets at once, so
// that nothing waits for the choice of the facet; the facet and point are those of
// intersect_with_retry, the distance and direction those of the plain steps (√ of the
// squares in the order z, x, y; refract at the negated normal), bit for bit.
#pragma once

#include "optics/prepared_pyramid.h"
#include "optics/intersect.h"
#include "optics/vector3.h"

namespace tolix::optics {

enum class TraceOutcome {
    missed,             // neither attempt hits a facet
    refracted,          // hit, and the direction bent (or left alone for equal indices)
    totally_reflected,  // hit, and the direction left alone: total internal reflection
};

struct PyramidTrace {
    TraceOutcome outcome;
    int hit_facet;       // 1 to 4, or 0 when missed
    Vector3 point;       // the hit; on a miss as intersect_with_retry gives it
    Vector3 normal;      // minus the normal of the facet hit, as the host is given it
    double path_length;  // from `start` to the hit, also when the retry hit
    Vector3 direction;   // refracted at the facet hit; meaningful only when refracted
};

PyramidTrace trace_pyramid(const PreparedPyramid& pyramid, const Vector3& start, const Vector3& retry_start, const Vector3& direction,
                           double index_before, double index_after) noexcept;

}  // namespace tolix::optics
