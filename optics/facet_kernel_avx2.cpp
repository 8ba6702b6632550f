// The facet kernel of optics/facet_kernel.h compiled for AVX2 (this file alone is built with
// -mavx2): the four facets in the four lanes of one 256-bit vector. Called only after the
// processor has said that it has AVX2 (optics/kernel_variants.cpp). AVX2 has no fused
// multiply-add, and -ffp-contract=off forbids it anyway, so every lane is the plain double
// operation.
#include "optics/facet_kernel.h"

#if !defined(__AVX2__)
#error "optics/facet_kernel_avx2.cpp is compiled with -mavx2"
#endif

namespace tolix::optics::kernel {

void prepare_rows_avx2(const FacetNormals& n, PreparedPyramid& p) noexcept {
    prepare_rows<lanes::Double4>(n, p);
}

PyramidHit intersect_avx2(const PreparedPyramid& pyramid, const Vector3& start, const Vector3& retry_start,
                          const Vector3& direction) noexcept {
    const PyramidTrace t = run<lanes::Double4, false>(pyramid, start, retry_start, direction, no_refraction);
    return {t.point, t.hit_facet};
}

PyramidTrace trace_avx2(const PreparedPyramid& pyramid, const Vector3& start, const Vector3& retry_start,
                        const Vector3& direction, double index_before, double index_after) noexcept {
    return run<lanes::Double4, true>(pyramid, start, retry_start, direction, index_ratio(index_before, index_after));
}

}  // namespace tolix::optics::kernel
