#include "optics/trace_pyramid.h"

#include "optics/kernel_variants.h"

namespace tolix::optics {

PyramidTrace trace_pyramid(const PreparedPyramid& pyramid, const Vector3& start, const Vector3& retry_start,
                           const Vector3& direction, double index_before, double index_after) noexcept {
    return chosen_kernel().trace(pyramid, start, retry_start, direction, index_before, index_after);
}

}  // namespace tolix::optics
