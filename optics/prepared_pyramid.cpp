#include "optics/prepared_pyramid.h"

#include "optics/facet_kernel.h"

namespace tolix::optics {

namespace {

// In the lanes of the kernel the module takes, so that it loads each row as it was stored.
void prepare_from_normals(const FacetNormals& n, PreparedPyramid& p) noexcept {
#if TOLIX_AVX2_KERNEL
    if (kernel::avx2_chosen) {
        kernel::prepare_rows_avx2(n, p);
        return;
    }
#endif
    kernel::prepare_rows_two_lanes(n, p);
}

}  // namespace

void prepare_pyramid(const Pyramid& pyramid, PreparedPyramid& p) noexcept {
    FacetNormals n;
    for (int k = 0; k < 4; ++k) {
        n.normal.x.facet[k] = pyramid.facets[k].normal.x;
        n.normal.y.facet[k] = pyramid.facets[k].normal.y;
        n.normal.z.facet[k] = pyramid.facets[k].normal.z;
    }
    n.orient_sign = pyramid.orient_sign;
    prepare_from_normals(n, p);
    p.angles_finite = true;
}

void prepare_pyramid(const PyramidAngles& angles, PreparedPyramid& out) noexcept {
    prepare_from_normals(facet_normals(angles), out);
    out.angles_finite = angles_finite(angles);
}

}  // namespace tolix::optics
