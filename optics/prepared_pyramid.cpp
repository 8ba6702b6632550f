#include "optics/prepared_pyramid.h"

#include "optics/lanes.h"

namespace tolix::optics {

namespace {

// Two facets to a 128-bit vector, as the portable facet kernel takes them: each lane the
// plain operation, so every value is the bits a lone double would get.
using L = lanes::Double2;

TOLIX_LANES_INLINE Vec3<L> row_pair(const FacetRows& rows, int first) noexcept {
    return {lanes::load<L>(rows.x.facet, first), lanes::load<L>(rows.y.facet, first),
            lanes::load<L>(rows.z.facet, first)};
}

TOLIX_LANES_INLINE void store_rows(FacetRows& rows, int first, Vec3<L> v) noexcept {
    lanes::store<L>(rows.x.facet, first, v.x);
    lanes::store<L>(rows.y.facet, first, v.y);
    lanes::store<L>(rows.z.facet, first, v.z);
}

// The second lane of `first` and the first of `second`: facets k + 2 and k + 3 from the
// pairs of facets k + 1, k + 2 and k + 3, k + 4 (the cycle 1, 2, 3, 4, 1).
TOLIX_LANES_INLINE L next_facets(L first, L second) noexcept {
    return L{first[1], second[0]};
}

TOLIX_LANES_INLINE Vec3<L> next_facets(Vec3<L> first, Vec3<L> second) noexcept {
    return {next_facets(first.x, second.x), next_facets(first.y, second.y), next_facets(first.z, second.z)};
}

// Everything but angles_finite, from the normals by rows.
void prepare_from_normals(const FacetNormals& n, PreparedPyramid& p) noexcept {
    const L s = lanes::every<L>(n.orient_sign);
    const Vec3<L> n12 = row_pair(n.normal, 0);
    const Vec3<L> n34 = row_pair(n.normal, 2);
    // a = s·(N_before × N) of facets 1, 2 and of facets 3, 4, the facet first in the cycle
    // 4, 1, 2, 3 on the left of the cross product.
    const Vec3<L> a12 = scale(cross(next_facets(n34, n12), n12), s);
    const Vec3<L> a34 = scale(cross(next_facets(n12, n34), n34), s);
    // b = s·(N × N_after) of a facet is a of the facet after it, the same operations on the
    // same operands: a of facets 2, 3 is b of facets 1, 2, and a of facets 4, 1 that of 3, 4.
    const Vec3<L> b12 = next_facets(a12, a34);
    const Vec3<L> b34 = next_facets(a34, a12);
    const L aa12 = dot(a12, a12);
    const L aa34 = dot(a34, a34);
    p.normal = n.normal;
    store_rows(p.first_ridge, 0, a12);
    store_rows(p.first_ridge, 2, a34);
    store_rows(p.second_ridge, 0, b12);
    store_rows(p.second_ridge, 2, b34);
    lanes::store<L>(p.first_square.facet, 0, aa12);
    lanes::store<L>(p.first_square.facet, 2, aa34);
    lanes::store<L>(p.second_square.facet, 0, next_facets(aa12, aa34));
    lanes::store<L>(p.second_square.facet, 2, next_facets(aa34, aa12));
    lanes::store<L>(p.ridge_product.facet, 0, dot(a12, b12));
    lanes::store<L>(p.ridge_product.facet, 2, dot(a34, b34));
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
