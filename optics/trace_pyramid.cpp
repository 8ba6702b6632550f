/*
 * Sends one trace to the AVX2 kernel when the build includes it and avx2_chosen is true, and
 * otherwise to the two-lane kernel, passing every argument and the answer through unchanged.
 */
#include "optics/trace_pyramid.h"

#include "optics/facet_kernel.h"

namespace tolix::optics {

PyramidTrace trace_pyramid(const PreparedPyramid& pyramid, const Vector3& start, const Vector3& retry_start,
                           const Vector3& direction, double index_before, double index_after) noexcept {
#if TOLIX_AVX2_KERNEL
    if (kernel::avx2_chosen) {
        return kernel::trace_avx2(pyramid, start, retry_start, direction, index_before, index_after);
    }
#endif
    return kernel::trace_two_lanes(pyramid, start, retry_start, direction, index_before, index_after);
}

}  // namespace tolix::optics
