#include "optics/kernel_variants.h"

#include "optics/facet_kernel.h"
#include "optics/lanes.h"
#include "optics/refract.h"

namespace tolix::optics {

namespace kernel {

// Two facets to a 128-bit vector, on every processor: measured beside the plain scalar form
// of the same source in one run, a quarter to a third faster, so it is the one kept where the
// processor has no AVX2.
void prepare_rows_two_lanes(const FacetNormals& n, PreparedPyramid& p) noexcept {
    prepare_rows<lanes::Double2>(n, p);
}

PyramidHit intersect_two_lanes(const PreparedPyramid& pyramid, const Vector3& start, const Vector3& retry_start,
                               const Vector3& direction) noexcept {
    const PyramidTrace t = run<lanes::Double2, false>(pyramid, start, retry_start, direction, no_refraction);
    return {t.point, t.hit_facet};
}

PyramidTrace trace_two_lanes(const PreparedPyramid& pyramid, const Vector3& start, const Vector3& retry_start,
                             const Vector3& direction, double index_before, double index_after) noexcept {
    return run<lanes::Double2, true>(pyramid, start, retry_start, direction, index_ratio(index_before, index_after));
}

}  // namespace kernel

namespace {

bool always() noexcept { return true; }

#if TOLIX_AVX2_KERNEL
// Compiled without AVX2 itself, so that it may be asked on any processor. The processor's
// features are read here first: the question may come before the constructors that would
// read them have run.
bool avx2_available() noexcept {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}
#endif

constexpr KernelVariant all_variants[] = {
    {"two_lanes", always, kernel::intersect_two_lanes, kernel::trace_two_lanes},
#if TOLIX_AVX2_KERNEL
    {"avx2", avx2_available, kernel::intersect_avx2, kernel::trace_avx2},
#endif
};

}  // namespace

#if TOLIX_AVX2_KERNEL
// The choice, once, when the library is loaded.
extern const bool kernel::avx2_chosen = avx2_available();
#endif

std::span<const KernelVariant> kernel_variants() noexcept {
    return all_variants;
}

const KernelVariant& chosen_kernel() noexcept {
#if TOLIX_AVX2_KERNEL
    return all_variants[kernel::avx2_chosen ? 1 : 0];
#else
    return all_variants[0];
#endif
}

}  // namespace tolix::optics
