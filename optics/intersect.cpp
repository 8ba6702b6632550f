#include "optics/intersect.h"

#include <bit>

#include "optics/facet_lanes.h"
#include "optics/lane_kernels.h"
#if TOLIX_FOUR_LANES
#include "optics/facet_lanes_avx2.h"
#endif

namespace tolix::optics {

namespace {

// A facet group read from a prepared pyramid.
template <int N>
TOLIX_LANES_INLINE void load_group(lanes::FacetGroup<N>& g, const PreparedPyramid& p, int first) noexcept {
    lanes::load<N>(g.nx, p.normal_x.v + first);
    lanes::load<N>(g.ny, p.normal_y.v + first);
    lanes::load<N>(g.nz, p.normal_z.v + first);
    lanes::load<N>(g.px, p.point_x.v + first);
    lanes::load<N>(g.py, p.point_y.v + first);
    lanes::load<N>(g.pz, p.point_z.v + first);
    lanes::load<N>(g.ax, p.first_x.v + first);
    lanes::load<N>(g.ay, p.first_y.v + first);
    lanes::load<N>(g.az, p.first_z.v + first);
    lanes::load<N>(g.bx, p.second_x.v + first);
    lanes::load<N>(g.by, p.second_y.v + first);
    lanes::load<N>(g.bz, p.second_z.v + first);
    lanes::load<N>(g.aa, p.first_square.v + first);
    lanes::load<N>(g.bb, p.second_square.v + first);
    lanes::load<N>(g.ab, p.ridge_product.v + first);
}

struct Found {
    unsigned missed = 0;  // bit k: facet k + 1's plane is not met
    unsigned passes = 0;  // bit k: its plane is met and both coefficients pass
    double hx[4], hy[4], hz[4];
};

template <int N, bool apex_at_origin>
TOLIX_LANES_INLINE void find_in_prepared(Vector3 start, Vector3 direction, const PreparedPyramid& p,
                                         Found& found) noexcept {
    for (int first = 0; first < 4; first += N) {
        lanes::FacetGroup<N> g;
        load_group<N>(g, p, first);
        lanes::test_planes<N>(g, direction);
        lanes::Meeting<N> m;
        lanes::meet<N, apex_at_origin>(g, start, direction, m);
        found.missed |= lanes::bits<N>(g.missed, first);
        found.passes |= lanes::bits<N>(m.passes, first);
        lanes::store<N>(found.hx + first, m.hx);
        lanes::store<N>(found.hy + first, m.hy);
        lanes::store<N>(found.hz + first, m.hz);
    }
}

// All four planes and all eight coefficients, then the first facet in the order 1 to 4
// that passes: the same facet and point as testing them one after another.
template <int N>
TOLIX_LANES_INLINE PyramidHit intersect_prepared(Vector3 start, Vector3 direction, const PreparedPyramid& p) noexcept {
    Found found;
    if (p.apex_at_origin) {
        find_in_prepared<N, true>(start, direction, p, found);
    } else {
        find_in_prepared<N, false>(start, direction, p, found);
    }
    const int k = std::countr_zero(found.passes | 16u);
    if (k < 4) {
        return {{found.hx[k], found.hy[k], found.hz[k]}, k + 1};
    }
    // No facet: facet 1's plane hit, or its point when the plane is not met.
    if ((found.missed & 1u) != 0) {
        return {{p.point_x.v[0], p.point_y.v[0], p.point_z.v[0]}, no_facet};
    }
    return {{found.hx[0], found.hy[0], found.hz[0]}, no_facet};
}

#if TOLIX_FOUR_LANES
template <bool apex_at_origin>
TOLIX_AVX2 PyramidHit intersect_prepared_four_lanes(Vector3 start, Vector3 direction, const PreparedPyramid& p) {
    avx2::FacetGroup g;
    avx2::load_group(g, p);
    avx2::test_planes(g, direction);
    avx2::Meeting m;
    avx2::meet<apex_at_origin>(g, start, direction, m);
    const int k = std::countr_zero(avx2::bits(m.passes) | 16u);
    alignas(32) double hx[4];
    alignas(32) double hy[4];
    alignas(32) double hz[4];
    _mm256_store_pd(hx, m.hx);
    _mm256_store_pd(hy, m.hy);
    _mm256_store_pd(hz, m.hz);
    if (k < 4) {
        return {{hx[k], hy[k], hz[k]}, k + 1};
    }
    // No facet: facet 1's plane hit, or its point when the plane is not met.
    if ((avx2::bits(g.missed) & 1u) != 0) {
        return {{p.point_x.v[0], p.point_y.v[0], p.point_z.v[0]}, no_facet};
    }
    return {{hx[0], hy[0], hz[0]}, no_facet};
}

__attribute__((target("avx2"))) PyramidHit four_lanes(Vector3 start, Vector3 direction,
                                                       const PreparedPyramid& p) noexcept {
    if (p.apex_at_origin) {
        return intersect_prepared_four_lanes<true>(start, direction, p);
    }
    return intersect_prepared_four_lanes<false>(start, direction, p);
}
#endif

}  // namespace

namespace kernels {

bool four_lanes_available() noexcept {
#if TOLIX_FOUR_LANES
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

PyramidHit intersect_two_lanes(Vector3 start, Vector3 direction, const PreparedPyramid& pyramid) noexcept {
    return intersect_prepared<2>(start, direction, pyramid);
}

PyramidHit intersect_four_lanes(Vector3 start, Vector3 direction, const PreparedPyramid& pyramid) noexcept {
#if TOLIX_FOUR_LANES
    if (four_lanes_available()) {
        return four_lanes(start, direction, pyramid);
    }
#endif
    return intersect_two_lanes(start, direction, pyramid);
}

}  // namespace kernels

PlaneHit intersect_plane(Vector3 start, Vector3 direction, Vector3 plane_point,
                         Vector3 plane_normal) noexcept {
    const double delta = dot(direction, plane_normal);
    // Parallel rays and rays crossing against the normal miss; a NaN delta goes on.
    if (delta < hit_tolerance) {
        return {plane_point, PlaneResult::missed};
    }
    const double lambda = dot(difference(plane_point, start), plane_normal) / delta;
    const Vector3 point{lambda * direction.x + start.x, lambda * direction.y + start.y,
                        lambda * direction.z + start.z};
    return {point, PlaneResult::met};
}

PreparedPyramid prepare_pyramid(const Pyramid& pyramid) noexcept {
    const auto& f = pyramid.facets;
    const double s = pyramid.orient_sign;
    // Each ridge is shared by two neighbouring facets; the facet first in the cycle
    // 4, 1, 2, 3 stands on the left of the cross.
    const Vector3 r12 = scale(cross(f[0].normal, f[1].normal), s);
    const Vector3 r23 = scale(cross(f[1].normal, f[2].normal), s);
    const Vector3 r34 = scale(cross(f[2].normal, f[3].normal), s);
    const Vector3 r41 = scale(cross(f[3].normal, f[0].normal), s);
    const double q12 = dot(r12, r12);
    const double q23 = dot(r23, r23);
    const double q34 = dot(r34, r34);
    const double q41 = dot(r41, r41);
    // Facet k's first ridge is the one it shares with the facet before, its second the one
    // it shares with the facet after.
    return {
        {{f[0].point.x, f[1].point.x, f[2].point.x, f[3].point.x}},
        {{f[0].point.y, f[1].point.y, f[2].point.y, f[3].point.y}},
        {{f[0].point.z, f[1].point.z, f[2].point.z, f[3].point.z}},
        {{f[0].normal.x, f[1].normal.x, f[2].normal.x, f[3].normal.x}},
        {{f[0].normal.y, f[1].normal.y, f[2].normal.y, f[3].normal.y}},
        {{f[0].normal.z, f[1].normal.z, f[2].normal.z, f[3].normal.z}},
        {{r41.x, r12.x, r23.x, r34.x}},
        {{r41.y, r12.y, r23.y, r34.y}},
        {{r41.z, r12.z, r23.z, r34.z}},
        {{r12.x, r23.x, r34.x, r41.x}},
        {{r12.y, r23.y, r34.y, r41.y}},
        {{r12.z, r23.z, r34.z, r41.z}},
        {{q41, q12, q23, q34}},
        {{q12, q23, q34, q41}},
        {{dot(r41, r12), dot(r12, r23), dot(r23, r34), dot(r34, r41)}},
        lanes::apex_at_origin(pyramid),
    };
}

PyramidHit intersect_pyramid(Vector3 start, Vector3 direction, const PreparedPyramid& p) noexcept {
    return kernels::intersect_four_lanes(start, direction, p);
}

PyramidHit intersect_pyramid(Vector3 start, Vector3 direction, const Pyramid& pyramid) noexcept {
    return intersect_pyramid(start, direction, prepare_pyramid(pyramid));
}

}  // namespace tolix::optics
