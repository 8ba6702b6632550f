// The ray of a trace or sag request against the pyramid: the given start first, the
// jittered start only when that finds no facet, and for a trace what the facet found does
// to the ray: the distance from the given start and the direction refracted there.
//
// The plane and wedge tests and the refraction are formed for the four facets side by side,
// so that nothing waits for the choice of the facet; the facet and point are those of
// intersect_pyramid, the distance and direction those of the plain steps (√ of the squares
// in the order z, x, y; refract at the negated normal), bit for bit.
#pragma once

#include "optics/facet_model.h"
#include "optics/intersect.h"
#include "optics/refract.h"
#include "optics/vector3.h"

namespace tolix::optics {

// intersect_pyramid with `start`, then, only when that finds no facet, with `retry_start`.
PyramidHit intersect_with_retry(const Pyramid& pyramid, Vector3 start, Vector3 retry_start,
                                Vector3 direction) noexcept;

struct PyramidTrace {
    PyramidHit hit;        // as intersect_with_retry gives it
    double path_length;    // from `start` to the hit, also when the retry hit
    Vector3 direction;     // refracted at the facet hit; the given one when refract leaves it
    int refraction;        // refract's result: refracted or total_internal_reflection
};

// The distance and the refraction are meaningful only when a facet was hit.
PyramidTrace trace_pyramid(const Pyramid& pyramid, Vector3 start, Vector3 retry_start, Vector3 direction,
                           double index_before, double index_after) noexcept;

}  // namespace tolix::optics
