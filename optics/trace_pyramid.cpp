#include "optics/trace_pyramid.h"

#include <bit>

#include "optics/facet_lanes.h"
#include "optics/lane_kernels.h"
#if TOLIX_FOUR_LANES
#include "optics/facet_lanes_avx2.h"
#endif
#include "optics/refract.h"

namespace tolix::optics {

namespace {

// Per facet: the plane hits of the attempt that decided, the distances from the given start
// to them, and the refracted directions.
struct Lanes4 {
    unsigned missed = 0;
    unsigned passes = 0;
    unsigned reflects = 0;  // total internal reflection
    double hx[4], hy[4], hz[4];
    double path[4];
    double dx[4], dy[4], dz[4];
};

struct Refraction {
    bool bends;  // the indices differ (refract leaves the direction alone when they are equal)
    double mu;
    double mu_squared;
};

// √(((S.z - H.z)² + (S.x - H.x)²) + (S.y - H.y)²), as the trace forms the path length. The sum
// of squares is never negative, so no lane takes the root of a negative number.
template <int N>
TOLIX_LANES_INLINE void path_lengths(const lanes::Meeting<N>& m, Vector3 start, double* out) noexcept {
    using V = lanes::Values<N>;
    V sx, sy, sz;
    lanes::every<N>(sx, start.x);
    lanes::every<N>(sy, start.y);
    lanes::every<N>(sz, start.z);
    const V dz = sz - m.hz;
    const V dx = sx - m.hx;
    const V dy = sy - m.hy;
    V length;
    lanes::root<N>(length, (dz * dz + dx * dx) + dy * dy);
    lanes::store<N>(out, length);
}

// refract at each facet's negated normal. dot(D, -N) is -δ but for the sign of a zero, and
// only its magnitude is used, so c1 is |δ|. Where m < 0 the root is taken of 0 instead: that
// lane reflects totally and its direction is never used.
template <int N>
TOLIX_LANES_INLINE void refract_lanes(const lanes::FacetGroup<N>& g, Vector3 direction, const Refraction& r,
                                      int first, Lanes4& out) noexcept {
    using V = lanes::Values<N>;
    using M = lanes::Mask<N>;
    V one, zero, mu, mu_squared, dx, dy, dz;
    lanes::every<N>(one, 1.0);
    lanes::every<N>(zero, 0.0);
    lanes::every<N>(mu, r.mu);
    lanes::every<N>(mu_squared, r.mu_squared);
    lanes::every<N>(dx, direction.x);
    lanes::every<N>(dy, direction.y);
    lanes::every<N>(dz, direction.z);
    V c1;
    lanes::magnitude<N>(c1, g.delta);
    const V c1_squared = c1 * c1;
    V k;
    lanes::select<N>(k, c1_squared > one, one, c1_squared);  // only k is limited
    const V m = one - (one - k) * mu_squared;
    const M reflects = m < zero;  // m = 0 leaves along the facet; NaN is no reflection
    V radicand;
    lanes::select<N>(radicand, reflects, zero, m);
    V c2;
    lanes::root<N>(c2, radicand);
    const V g_ = mu * c1 - c2;
    const V neg_nx = -g.nx;
    const V neg_ny = -g.ny;
    const V neg_nz = -g.nz;
    lanes::store<N>(out.dx + first, mu * dx + g_ * neg_nx);
    lanes::store<N>(out.dy + first, mu * dy + g_ * neg_ny);
    lanes::store<N>(out.dz + first, mu * dz + g_ * neg_nz);
    out.reflects |= lanes::bits<N>(reflects, first);
}

// One attempt from `from` for every facet group; with `trace`, also the distances from
// `start` and (on the first attempt) the refraction.
template <int N, bool apex_at_origin, bool trace>
TOLIX_LANES_INLINE void attempt(const Pyramid& pyramid, Vector3 from, Vector3 start, Vector3 direction,
                                const Refraction& r, bool with_refraction, Lanes4& out) noexcept {
    out.missed = 0;
    out.passes = 0;
    for (int first = 0; first < 4; first += N) {
        lanes::FacetGroup<N> g;
        lanes::facet_group<N>(g, pyramid, first);
        if constexpr (!apex_at_origin) {
            lanes::facet_points<N>(g, pyramid, first);
        }
        lanes::test_planes<N>(g, direction);
        lanes::Meeting<N> m;
        lanes::meet<N, apex_at_origin>(g, from, direction, m);
        out.missed |= lanes::bits<N>(g.missed, first);
        out.passes |= lanes::bits<N>(m.passes, first);
        lanes::store<N>(out.hx + first, m.hx);
        lanes::store<N>(out.hy + first, m.hy);
        lanes::store<N>(out.hz + first, m.hz);
        if constexpr (trace) {
            path_lengths<N>(m, start, out.path + first);
            if (with_refraction) {
                refract_lanes<N>(g, direction, r, first, out);
            }
        }
    }
}

template <int N, bool apex_at_origin, bool trace>
TOLIX_LANES_INLINE PyramidTrace run(const Pyramid& pyramid, Vector3 start, Vector3 retry_start,
                                    Vector3 direction, const Refraction& r) noexcept {
    Lanes4 out;
    attempt<N, apex_at_origin, trace>(pyramid, start, start, direction, r, r.bends, out);
    int k = std::countr_zero(out.passes | 16u);
    if (k == 4) {
        // The refraction does not depend on the start: the first attempt's stands.
        attempt<N, apex_at_origin, trace>(pyramid, retry_start, start, direction, r, false, out);
        k = std::countr_zero(out.passes | 16u);
    }
    PyramidTrace t{};
    if (k == 4) {
        // No facet: facet 1's plane hit, or its point when the plane is not met.
        t.hit = (out.missed & 1u) != 0 ? PyramidHit{pyramid.facets[0].point, no_facet}
                                        : PyramidHit{{out.hx[0], out.hy[0], out.hz[0]}, no_facet};
        return t;
    }
    t.hit = {{out.hx[k], out.hy[k], out.hz[k]}, k + 1};
    if constexpr (trace) {
        t.path_length = out.path[k];
        if (r.bends) {
            t.refraction = (out.reflects >> k & 1u) != 0 ? total_internal_reflection : refracted;
            t.direction = {out.dx[k], out.dy[k], out.dz[k]};
        } else {
            t.refraction = refracted;
            t.direction = direction;
        }
    }
    return t;
}

template <int N, bool trace>
TOLIX_LANES_INLINE PyramidTrace run_on(const Pyramid& pyramid, Vector3 start, Vector3 retry_start, Vector3 direction,
                                       const Refraction& r) noexcept {
    if (lanes::apex_at_origin(pyramid)) {
        return run<N, true, trace>(pyramid, start, retry_start, direction, r);
    }
    return run<N, false, trace>(pyramid, start, retry_start, direction, r);
}

#if TOLIX_FOUR_LANES
// The same steps in one 256-bit vector.
struct FourLanes {
    __m256d hx, hy, hz;
    __m256d path;
    __m256d passes;
    __m256d missed;
};

template <bool apex_at_origin, bool trace>
TOLIX_AVX2 void attempt_four(const avx2::FacetGroup& g, Vector3 from, Vector3 start, Vector3 direction,
                             FourLanes& out) {
    avx2::Meeting m;
    avx2::meet<apex_at_origin>(g, from, direction, m);
    out.hx = m.hx;
    out.hy = m.hy;
    out.hz = m.hz;
    out.passes = m.passes;
    out.missed = g.missed;
    if constexpr (trace) {
        // √(((S.z - H.z)² + (S.x - H.x)²) + (S.y - H.y)²), never of a negative number
        const __m256d dz = avx2::sub(avx2::every(start.z), m.hz);
        const __m256d dx = avx2::sub(avx2::every(start.x), m.hx);
        const __m256d dy = avx2::sub(avx2::every(start.y), m.hy);
        out.path = _mm256_sqrt_pd(
            avx2::add(avx2::add(avx2::mul(dz, dz), avx2::mul(dx, dx)), avx2::mul(dy, dy)));
    }
}

template <bool apex_at_origin, bool trace>
TOLIX_AVX2 PyramidTrace run_four(const Pyramid& pyramid, Vector3 start, Vector3 retry_start, Vector3 direction,
                                 const Refraction& r) {
    avx2::FacetGroup g;
    avx2::build_group(g, pyramid);
    if constexpr (!apex_at_origin) {
        avx2::build_points(g, pyramid);
    }
    avx2::test_planes(g, direction);

    // refract at each facet's negated normal, as refract_lanes does.
    __m256d dir_x, dir_y, dir_z, reflects;
    if constexpr (trace) {
        const __m256d one = avx2::every(1.0);
        const __m256d zero = avx2::every(0.0);
        const __m256d mu = avx2::every(r.mu);
        const __m256d c1 = avx2::magnitude(g.delta);
        const __m256d c1_squared = avx2::mul(c1, c1);
        const __m256d k = _mm256_blendv_pd(c1_squared, one, _mm256_cmp_pd(c1_squared, one, _CMP_GT_OS));
        const __m256d m = avx2::sub(one, avx2::mul(avx2::sub(one, k), avx2::every(r.mu_squared)));
        reflects = _mm256_cmp_pd(m, zero, _CMP_LT_OS);
        const __m256d c2 = _mm256_sqrt_pd(_mm256_blendv_pd(m, zero, reflects));
        const __m256d g_ = avx2::sub(avx2::mul(mu, c1), c2);
        dir_x = avx2::add(avx2::mul(mu, avx2::every(direction.x)), avx2::mul(g_, avx2::negated(g.nx)));
        dir_y = avx2::add(avx2::mul(mu, avx2::every(direction.y)), avx2::mul(g_, avx2::negated(g.ny)));
        dir_z = avx2::add(avx2::mul(mu, avx2::every(direction.z)), avx2::mul(g_, avx2::negated(g.nz)));
    }

    FourLanes out;
    attempt_four<apex_at_origin, trace>(g, start, start, direction, out);
    int k = std::countr_zero(avx2::bits(out.passes) | 16u);
    if (k == 4) {
        attempt_four<apex_at_origin, trace>(g, retry_start, start, direction, out);
        k = std::countr_zero(avx2::bits(out.passes) | 16u);
    }
    alignas(32) double hx[4];
    alignas(32) double hy[4];
    alignas(32) double hz[4];
    _mm256_store_pd(hx, out.hx);
    _mm256_store_pd(hy, out.hy);
    _mm256_store_pd(hz, out.hz);
    PyramidTrace t{};
    if (k == 4) {
        // No facet: facet 1's plane hit, or its point when the plane is not met.
        t.hit = (avx2::bits(out.missed) & 1u) != 0 ? PyramidHit{pyramid.facets[0].point, no_facet}
                                                    : PyramidHit{{hx[0], hy[0], hz[0]}, no_facet};
        return t;
    }
    t.hit = {{hx[k], hy[k], hz[k]}, k + 1};
    if constexpr (trace) {
        alignas(32) double path[4];
        _mm256_store_pd(path, out.path);
        t.path_length = path[k];
        if (r.bends) {
            alignas(32) double dx[4];
            alignas(32) double dy[4];
            alignas(32) double dz[4];
            _mm256_store_pd(dx, dir_x);
            _mm256_store_pd(dy, dir_y);
            _mm256_store_pd(dz, dir_z);
            t.refraction = (avx2::bits(reflects) >> k & 1u) != 0 ? total_internal_reflection : refracted;
            t.direction = {dx[k], dy[k], dz[k]};
        } else {
            t.refraction = refracted;
            t.direction = direction;
        }
    }
    return t;
}

template <bool trace>
__attribute__((target("avx2"))) PyramidTrace four_lanes(const Pyramid& pyramid, Vector3 start, Vector3 retry_start,
                                                        Vector3 direction, const Refraction& r) noexcept {
    if (lanes::apex_at_origin(pyramid)) {
        return run_four<true, trace>(pyramid, start, retry_start, direction, r);
    }
    return run_four<false, trace>(pyramid, start, retry_start, direction, r);
}
#endif

Refraction refraction_of(double index_before, double index_after) noexcept {
    // Plain equality, as refract tests it: +0 equals -0, NaN equals nothing.
    const bool bends = !(index_after == index_before);
    const double mu = bends ? index_before / index_after : 0.0;
    return {bends, mu, mu * mu};
}

constexpr Refraction no_refraction{false, 0.0, 0.0};

}  // namespace

namespace kernels {

PyramidHit retry_two_lanes(const Pyramid& pyramid, Vector3 start, Vector3 retry_start, Vector3 direction) noexcept {
    return run_on<2, false>(pyramid, start, retry_start, direction, no_refraction).hit;
}

PyramidHit retry_four_lanes(const Pyramid& pyramid, Vector3 start, Vector3 retry_start, Vector3 direction) noexcept {
#if TOLIX_FOUR_LANES
    if (four_lanes_available()) {
        return four_lanes<false>(pyramid, start, retry_start, direction, no_refraction).hit;
    }
#endif
    return retry_two_lanes(pyramid, start, retry_start, direction);
}

PyramidTrace trace_two_lanes(const Pyramid& pyramid, Vector3 start, Vector3 retry_start, Vector3 direction,
                             double index_before, double index_after) noexcept {
    return run_on<2, true>(pyramid, start, retry_start, direction, refraction_of(index_before, index_after));
}

PyramidTrace trace_four_lanes(const Pyramid& pyramid, Vector3 start, Vector3 retry_start, Vector3 direction,
                              double index_before, double index_after) noexcept {
#if TOLIX_FOUR_LANES
    if (four_lanes_available()) {
        return four_lanes<true>(pyramid, start, retry_start, direction, refraction_of(index_before, index_after));
    }
#endif
    return trace_two_lanes(pyramid, start, retry_start, direction, index_before, index_after);
}

}  // namespace kernels

PyramidHit intersect_with_retry(const Pyramid& pyramid, Vector3 start, Vector3 retry_start,
                                Vector3 direction) noexcept {
    return kernels::retry_four_lanes(pyramid, start, retry_start, direction);
}

PyramidTrace trace_pyramid(const Pyramid& pyramid, Vector3 start, Vector3 retry_start, Vector3 direction,
                           double index_before, double index_after) noexcept {
    return kernels::trace_four_lanes(pyramid, start, retry_start, direction, index_before, index_after);
}

}  // namespace tolix::optics
