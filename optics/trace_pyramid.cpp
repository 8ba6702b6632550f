#include "optics/trace_pyramid.h"

#include <iterator>

#include "optics/facet_kernel.h"
#include "optics/intersect.h"
#include "optics/refract.h"

namespace tolix::optics {

namespace kernel {

#if TOLIX_AVX2_KERNEL
// optics/trace_pyramid_avx2.cpp: the kernel compiled for AVX2, four facets to a vector.
PyramidHit intersect_avx2(const PreparedPyramid& pyramid, const Vector3& start, const Vector3& retry_start, const Vector3& direction) noexcept;
PyramidTrace trace_avx2(const PreparedPyramid& pyramid, const Vector3& start, const Vector3& retry_start, const Vector3& direction,
                        double index_before, double index_after) noexcept;
#endif

namespace {

template <class L>
PyramidHit intersect_in(const PreparedPyramid& pyramid, const Vector3& start, const Vector3& retry_start, const Vector3& direction) noexcept {
    const PyramidTrace t = run<L, false>(pyramid, start, retry_start, direction, index_ratio(1.0, 1.0));
    return {t.point, t.hit_facet};
}

template <class L>
PyramidTrace trace_in(const PreparedPyramid& pyramid, const Vector3& start, const Vector3& retry_start, const Vector3& direction,
                      double index_before, double index_after) noexcept {
    return run<L, true>(pyramid, start, retry_start, direction, index_ratio(index_before, index_after));
}

bool always() noexcept { return true; }

#if TOLIX_AVX2_KERNEL
// Compiled without AVX2 itself, so that it may be asked on any processor.
bool avx2_available() noexcept { return __builtin_cpu_supports("avx2"); }
#endif

// Two facets to a 128-bit vector, on every processor: measured beside the plain scalar form
// of the same source (L = double) in one run, a quarter to a third faster, so it is the one
// kept where the processor has no AVX2.
constexpr Variant all_variants[] = {
    {"two_lanes", always, intersect_in<lanes::Double2>, trace_in<lanes::Double2>},
#if TOLIX_AVX2_KERNEL
    {"avx2", avx2_available, intersect_avx2, trace_avx2},
#endif
};

// Where the processor has no AVX2.
using Portable = lanes::Double2;

}  // namespace

const Variant* variants(int& count) noexcept {
    count = static_cast<int>(std::size(all_variants));
    return all_variants;
}

}  // namespace kernel

PyramidHit intersect_with_retry(const PreparedPyramid& pyramid, const Vector3& start, const Vector3& retry_start,
                                const Vector3& direction) noexcept {
#if TOLIX_AVX2_KERNEL
    if (kernel::avx2_available()) {
        return kernel::intersect_avx2(pyramid, start, retry_start, direction);
    }
#endif
    return kernel::intersect_in<kernel::Portable>(pyramid, start, retry_start, direction);
}

PyramidTrace trace_pyramid(const PreparedPyramid& pyramid, const Vector3& start, const Vector3& retry_start, const Vector3& direction,
                           double index_before, double index_after) noexcept {
#if TOLIX_AVX2_KERNEL
    if (kernel::avx2_available()) {
        return kernel::trace_avx2(pyramid, start, retry_start, direction, index_before, index_after);
    }
#endif
    return kernel::trace_in<kernel::Portable>(pyramid, start, retry_start, direction, index_before, index_after);
}

}  // namespace tolix::optics
