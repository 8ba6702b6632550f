#include "optics/intersect.h"

#include "optics/kernel_variants.h"

namespace tolix::optics {

PyramidHit intersect_with_retry(const PreparedPyramid& pyramid, const Vector3& start, const Vector3& retry_start,
                                const Vector3& direction) noexcept {
    return chosen_kernel().intersect(pyramid, start, retry_start, direction);
}

}  // namespace tolix::optics
