/*
 * Hands each ray query to the widest facet kernel this processor runs.
 */
#include "optics/intersect.h"

#include "optics/facet_kernel.h"

namespace tolix::optics {

PyramidHit intersect_with_retry(const PreparedPyramid& pyramid, const Vector3& start, const Vector3& retry_start,
                                const Vector3& direction) noexcept {
#if TOLIX_AVX2_KERNEL
    // Still false before its load-time initialization, so an earlier call falls through to the
    // two-lane kernel.
    if (kernel::avx2_chosen) {
        return kernel::intersect_avx2(pyramid, start, retry_start, direction);
    }
#endif
    return kernel::intersect_two_lanes(pyramid, start, retry_start, direction);
}

}  // namespace tolix::optics
