#include "optics/prepared_pyramid.h"

#include "optics/lanes.h"

namespace tolix::optics {

namespace {

// Two facets to a 128-bit vector, as the portable facet kernel takes them: each lane the
// plain operation, so every value is the bits a lone double would get.
using L = lanes::Double2;

// The normals of facets first + 1 and first + 2, or with a shift of their neighbours, in
// two lanes (formed from the values, not loaded back from where they were just stored).
template <int shift>
TOLIX_LANES_INLINE Vec3<L> normals(const Pyramid& pyramid, int first) noexcept {
    const Vector3 n0 = pyramid.facets[(first + shift) % 4].normal;
    const Vector3 n1 = pyramid.facets[(first + 1 + shift) % 4].normal;
    return {L{n0.x, n1.x}, L{n0.y, n1.y}, L{n0.z, n1.z}};
}

TOLIX_LANES_INLINE void store_rows(FacetRows& rows, int first, Vec3<L> v) noexcept {
    lanes::store<L>(rows.x.facet, first, v.x);
    lanes::store<L>(rows.y.facet, first, v.y);
    lanes::store<L>(rows.z.facet, first, v.z);
}

}  // namespace

void prepare_pyramid(const Pyramid& pyramid, PreparedPyramid& p) noexcept {
    p.angles_finite = true;
    const L s = lanes::every<L>(pyramid.orient_sign);
    for (int first = 0; first < 4; first += lanes::width<L>) {
        // a = s·(N_before × N) and b = s·(N × N_after), the facet first in the cycle 4, 1,
        // 2, 3 on the left of the cross product.
        const Vec3<L> n = normals<0>(pyramid, first);
        const Vec3<L> a = scale(cross(normals<3>(pyramid, first), n), s);
        const Vec3<L> b = scale(cross(n, normals<1>(pyramid, first)), s);
        store_rows(p.normal, first, n);
        store_rows(p.first_ridge, first, a);
        store_rows(p.second_ridge, first, b);
        lanes::store<L>(p.first_square.facet, first, dot(a, a));
        lanes::store<L>(p.second_square.facet, first, dot(b, b));
        lanes::store<L>(p.ridge_product.facet, first, dot(a, b));
    }
}

void prepare_pyramid(const PyramidAngles& angles, PreparedPyramid& out) noexcept {
    prepare_pyramid(build_pyramid(angles), out);
    out.angles_finite = angles_finite(angles);
}

}  // namespace tolix::optics
