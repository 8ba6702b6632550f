#include "optics/kernel_variants.h"

#include "optics/facet_kernel.h"
#include "optics/lanes.h"
#include "optics/refract.h"

namespace tolix::optics {

namespace {

// The portable variant: two facets to a 128-bit vector. Measured beside the plain scalar form
// of the same source in one run, a quarter to a third faster, so it is the one kept where the
// processor has no AVX2.
using Portable = lanes::Double2;

PyramidHit intersect_portable(const PreparedPyramid& pyramid, const Vector3& start, const Vector3& retry_start,
                              const Vector3& direction) noexcept {
    const PyramidTrace t = kernel::run<Portable, false>(pyramid, start, retry_start, direction, no_refraction);
    return {t.point, t.hit_facet};
}

PyramidTrace trace_portable(const PreparedPyramid& pyramid, const Vector3& start, const Vector3& retry_start,
                            const Vector3& direction, double index_before, double index_after) noexcept {
    return kernel::run<Portable, true>(pyramid, start, retry_start, direction, index_ratio(index_before, index_after));
}

bool always() noexcept { return true; }

#if TOLIX_AVX2_KERNEL
// Compiled without AVX2 itself, so that it may be asked on any processor. The processor's
// features are read here first: the choice may be made before the constructors that would
// read them have run.
bool avx2_available() noexcept {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}
#endif

constexpr KernelVariant all_variants[] = {
    {"two_lanes", always, intersect_portable, trace_portable},
#if TOLIX_AVX2_KERNEL
    {"avx2", avx2_available, kernel::intersect_avx2, kernel::trace_avx2},
#endif
};

const KernelVariant& widest_available() noexcept {
    for (std::size_t i = std::size(all_variants); i-- > 1;) {
        if (all_variants[i].available()) {
            return all_variants[i];
        }
    }
    return all_variants[0];
}

}  // namespace

std::span<const KernelVariant> kernel_variants() noexcept {
    return all_variants;
}

const KernelVariant& chosen_kernel() noexcept {
    static const KernelVariant& chosen = widest_available();
    return chosen;
}

}  // namespace tolix::optics
