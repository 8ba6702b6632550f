#include "optics/prepared_pyramid.h"

namespace tolix::optics {

namespace {

void put(FacetRows& rows, int k, Vector3 v) noexcept {
    rows.x.facet[k] = v.x;
    rows.y.facet[k] = v.y;
    rows.z.facet[k] = v.z;
}

}  // namespace

PreparedPyramid prepare_pyramid(const Pyramid& pyramid) noexcept {
    const auto& f = pyramid.facets;
    const double s = pyramid.orient_sign;
    // ridge[k] is shared by facet k + 1 and the facet after it: ridge_12, ridge_23,
    // ridge_34, ridge_41, the facet first in the cycle on the left of the cross product.
    Vector3 ridge[4];
    for (int k = 0; k < 4; ++k) {
        ridge[k] = scale(cross(f[k].normal, f[(k + 1) % 4].normal), s);
    }
    PreparedPyramid p{};
    for (int k = 0; k < 4; ++k) {
        const Vector3 a = ridge[(k + 3) % 4];
        const Vector3 b = ridge[k];
        put(p.normal, k, f[k].normal);
        put(p.first_ridge, k, a);
        put(p.second_ridge, k, b);
        p.first_square.facet[k] = dot(a, a);
        p.second_square.facet[k] = dot(b, b);
        p.ridge_product.facet[k] = dot(a, b);
    }
    return p;
}

PreparedPyramid prepare_pyramid(const PyramidAngles& angles) noexcept {
    return prepare_pyramid(build_pyramid(angles));
}

}  // namespace tolix::optics
