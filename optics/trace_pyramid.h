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

namespace kernel {

// trace_pyramid in each variant of the facet kernel (optics/kernel_variants.h): two facets to
// a 128-bit vector on every processor, and, in a build for x86, four to a 256-bit vector for
// processors with AVX2.
PyramidTrace trace_two_lanes(const PreparedPyramid& pyramid, const Vector3& start, const Vector3& retry_start,
                             const Vector3& direction, double index_before, double index_after) noexcept;
#if TOLIX_AVX2_KERNEL
PyramidTrace trace_avx2(const PreparedPyramid& pyramid, const Vector3& start, const Vector3& retry_start,
                        const Vector3& direction, double index_before, double index_after) noexcept;

// Whether the module's queries take the AVX2 variant: chosen once, when the library is loaded
// (optics/kernel_variants.cpp). Before that, in a static initializer of another file, it is
// false and the queries take the two-lane variant, which gives the same bits.
extern const bool avx2_chosen;
#endif

}  // namespace kernel

// In the variant chosen for this processor. Inline, so that a trace request calls the
// variant itself.
inline PyramidTrace trace_pyramid(const PreparedPyramid& pyramid, const Vector3& start, const Vector3& retry_start,
                                  const Vector3& direction, double index_before, double index_after) noexcept {
#if TOLIX_AVX2_KERNEL
    if (kernel::avx2_chosen) {
        return kernel::trace_avx2(pyramid, start, retry_start, direction, index_before, index_after);
    }
#endif
    return kernel::trace_two_lanes(pyramid, start, retry_start, direction, index_before, index_after);
}

}  // namespace tolix::optics
