// The facet test and the refraction of every facet at once, written once over the lane
// type L of optics/lanes.h: a vector of doubles, the facets side by side, one to a lane.
// optics/kernel_variants.cpp compiles it for two lanes, optics/facet_kernel_avx2.cpp for
// four; the rest of the module reaches it through optics/kernel_variants.h.
//
// Internal to optics/. The facet and the point are those of testing the facets one after
// another in the order 1 to 4; every lane is the plain operation on the plain operands, so
// distance and direction are the plain steps' bits. Lanes that are not used never divide
// by zero or take the root of a negative number.
#pragma once

#include <utility>

#include "optics/intersect.h"
#include "optics/lanes.h"
#include "optics/prepared_pyramid.h"
#include "optics/refract.h"
#include "optics/trace_pyramid.h"
#include "optics/vector3.h"

namespace tolix::optics::kernel {

template <class L>
inline constexpr int groups = 4 / lanes::width<L>;

// body(g) for every group g, spelled out one after another with g a constant and the body
// inlined, so that which facets a group holds is known where it is used.
template <class L, class Body>
TOLIX_LANES_INLINE void each_group(Body&& body) noexcept {
    [&]<int... g>(std::integer_sequence<int, g...>) TOLIX_LANES_LAMBDA {
        (body(g), ...);
    }(std::make_integer_sequence<int, groups<L>>{});
}

// Facets first + 1 to first + width of one row or three rows of the prepared pyramid.
template <class L>
TOLIX_LANES_INLINE L row_lanes(const FacetRow& row, int first) noexcept {
    return lanes::load<L>(row.facet, first);
}

template <class L>
TOLIX_LANES_INLINE Vec3<L> row_lanes(const FacetRows& rows, int first) noexcept {
    return {row_lanes<L>(rows.x, first), row_lanes<L>(rows.y, first), row_lanes<L>(rows.z, first)};
}

// One group of facets for one direction: the plane test, which holds whatever the start.
template <class L>
struct FacetLanes {
    Vec3<L> normal;
    L delta;             // dot(D, N)
    lanes::Mask<L> met;  // the plane is met: dot(D, N) is not below hit_tolerance
    L divisor;           // dot(D, N) where the plane is met, else 1 (never used)
};

// Facets first + 1 to first + width.
template <class L>
TOLIX_LANES_INLINE FacetLanes<L> facet_lanes(const PreparedPyramid& pyramid, int first, Vec3<L> direction) noexcept {
    const Vec3<L> n = row_lanes<L>(pyramid.normal, first);
    const L delta = dot(direction, n);
    // Parallel rays and rays crossing against the normal miss; a NaN delta goes on.
    const lanes::Mask<L> missed = delta < lanes::every<L>(hit_tolerance);
    return {n, delta, lanes::complement<L>(missed), lanes::select(missed, lanes::every<L>(1.0), delta)};
}

// The plane hit of one start on each facet of the group, and whether it lies in the facet's
// wedge.
template <class L>
struct FacetHits {
    Vec3<L> point;          // X + λ·D (meaningless where the plane is missed)
    lanes::Mask<L> passes;  // the plane is met and both wedge coefficients pass
};

// The ridges and their products are taken from the prepared pyramid where they are used.
template <class L>
TOLIX_LANES_INLINE FacetHits<L> meet(const PreparedPyramid& pyramid, int first, const FacetLanes<L>& f,
                                     Vec3<L> start, Vec3<L> direction) noexcept {
    // λ = dot(P - X, N) / δ with P the apex; H = λ·D + X, component by component.
    const Vec3<L> apex_lanes = lanes::every<L>(apex);
    const L lambda = dot(difference(apex_lanes, start), f.normal) / f.divisor;
    const Vec3<L> h{lambda * direction.x + start.x, lambda * direction.y + start.y, lambda * direction.z + start.z};
    // w = H - P is H itself: x - (+0) is x for every x, -0 included.
    const L wa = dot(h, row_lanes<L>(pyramid.first_ridge, first));
    const L wb = dot(h, row_lanes<L>(pyramid.second_ridge, first));
    const L ridge_product = row_lanes<L>(pyramid.ridge_product, first);
    const L wedge_a = wa * row_lanes<L>(pyramid.second_square, first) - wb * ridge_product;
    const L wedge_b = wb * row_lanes<L>(pyramid.first_square, first) - wa * ridge_product;
    // A NaN coefficient fails, so a NaN ray never hits.
    const L floor = lanes::every<L>(-hit_tolerance);
    return {h, static_cast<lanes::Mask<L>>(f.met & (wedge_a >= floor) & (wedge_b >= floor))};
}

// √(((S.z - H.z)² + (S.x - H.x)²) + (S.y - H.y)²), as the trace forms the path length. The sum
// of squares is never negative.
template <class L>
TOLIX_LANES_INLINE L distance(Vec3<L> start, Vec3<L> hit) noexcept {
    const Vec3<L> d = difference(start, hit);
    return lanes::root((d.z * d.z + d.x * d.x) + d.y * d.y);
}

// Values of the four facets, laid out by facet: facet k + 1 is lane k % width of group
// k / width.
template <class L>
struct ByFacet {
    L x[groups<L>];
    L y[groups<L>];
    L z[groups<L>];

    TOLIX_LANES_INLINE void set(int group, Vec3<L> v) noexcept {
        x[group] = v.x;
        y[group] = v.y;
        z[group] = v.z;
    }
    TOLIX_LANES_INLINE Vector3 at(int k) const noexcept { return {of(x, k), of(y, k), of(z, k)}; }
    TOLIX_LANES_INLINE static double of(const L (&v)[groups<L>], int k) noexcept {
        return lanes::lane(v[k / lanes::width<L>], k % lanes::width<L>);
    }
};

// One attempt from `from`: the four planes met, the first facet in the order 1 to 4 whose
// wedge holds its hit taken; with `trace`, also the distance from `start` and the
// refraction at the facet hit. On a miss, facet 1's plane hit, or the apex when that plane
// is not met either.
template <class L, bool trace>
TOLIX_LANES_INLINE PyramidTrace attempt(const PreparedPyramid& pyramid, const Vector3& from, const Vector3& start,
                                        const Vector3& direction, IndexRatio indices) noexcept {
    const Vec3<L> d = lanes::every<L>(direction);
    const Vec3<L> x = lanes::every<L>(from);
    FacetLanes<L> f[groups<L>];
    ByFacet<L> hits;
    L path[groups<L>];
    unsigned passes = 0;
    each_group<L>([&](int g) TOLIX_LANES_LAMBDA {
        f[g] = facet_lanes<L>(pyramid, g * lanes::width<L>, d);
        const FacetHits<L> h = meet(pyramid, g * lanes::width<L>, f[g], x, d);
        hits.set(g, h.point);
        if constexpr (trace) {
            path[g] = distance(lanes::every<L>(start), h.point);
        }
        passes |= lanes::bits<L>(h.passes) << (g * lanes::width<L>);
    });
    // The refraction depends on the facet, not on the start, and is formed for every facet
    // while the facet is chosen.
    ByFacet<L> bent;
    unsigned reflects = 0;
    if constexpr (trace) {
        each_group<L>([&](int g) TOLIX_LANES_LAMBDA {
            // The refraction takes only the magnitude of dot(D, -N), which is that of dot(D, N)
            // bit for bit: negating an operand changes only the sign of each product and sum.
            const Refracted<L> r = refract_facing(indices, d, negation(f[g].normal), -f[g].delta);
            bent.set(g, r.direction);
            reflects |= lanes::bits<L>(r.totally_reflected) << (g * lanes::width<L>);
        });
    }
    const int k = lanes::first_set(passes);
    if (k == 4) {
        PyramidTrace t{};
        t.outcome = TraceOutcome::missed;
        t.point = (lanes::bits<L>(f[0].met) & 1u) != 0 ? hits.at(0) : apex;
        return t;
    }
    // A trace sets every field below; an intersection only the facet and the point.
    PyramidTrace t;
    if constexpr (!trace) {
        t = {};
    }
    t.hit_facet = k + 1;
    t.point = hits.at(k);
    t.outcome = TraceOutcome::refracted;
    if constexpr (trace) {
        t.normal = negation(pyramid.normal.at(k));
        t.path_length = ByFacet<L>::of(path, k);
        t.direction = bent.at(k);
        if ((reflects >> k & 1u) != 0) {
            t.outcome = TraceOutcome::totally_reflected;
        }
    }
    return t;
}

// The retry, out of the way of the first attempt: nothing of that attempt is kept for it.
template <class L, bool trace>
[[gnu::noinline]] PyramidTrace retry(const PreparedPyramid& pyramid, const Vector3& retry_start,
                                     const Vector3& start, const Vector3& direction, IndexRatio indices) noexcept {
    return attempt<L, trace>(pyramid, retry_start, start, direction, indices);
}

// The attempt from `start`, then, only when that finds no facet, from `retry_start`; with
// `trace`, also the distance from `start` and the refraction at the facet hit.
template <class L, bool trace>
TOLIX_LANES_INLINE PyramidTrace run(const PreparedPyramid& pyramid, const Vector3& start, const Vector3& retry_start,
                                    const Vector3& direction, IndexRatio indices) noexcept {
    PyramidTrace t = attempt<L, trace>(pyramid, start, start, direction, indices);
    if (t.hit_facet == 0) {
        t = retry<L, trace>(pyramid, retry_start, start, direction, indices);
    }
    return t;
}

// The values of the facet before and of the facet after each facet of group g, in the cycle
// 4, 1, 2, 3, 4, 1 (lanes moved, never computed).
template <class L>
TOLIX_LANES_INLINE L facets_before(const L (&v)[groups<L>], int g) noexcept {
    if constexpr (lanes::width<L> == 4) {
        static_cast<void>(g);
        return __builtin_shufflevector(v[0], v[0], 3, 0, 1, 2);
    } else {
        return L{v[1 - g][1], v[g][0]};
    }
}

template <class L>
TOLIX_LANES_INLINE L facets_after(const L (&v)[groups<L>], int g) noexcept {
    if constexpr (lanes::width<L> == 4) {
        static_cast<void>(g);
        return __builtin_shufflevector(v[0], v[0], 1, 2, 3, 0);
    } else {
        return L{v[g][1], v[1 - g][0]};
    }
}

// Facets first + 1 to first + width of a row written two facets at a time (by code that
// knows only two lanes): loaded as it was stored, half by half, so that no load waits for
// two stores.
template <class L>
TOLIX_LANES_INLINE L row_lanes_by_halves(const FacetRow& row, int first) noexcept {
    if constexpr (lanes::width<L> == 4) {
        const lanes::Double2 low = lanes::load<lanes::Double2>(row.facet, 0);
        const lanes::Double2 high = lanes::load<lanes::Double2>(row.facet, 2);
        static_cast<void>(first);
        return __builtin_shufflevector(low, high, 0, 1, 2, 3);
    } else {
        return lanes::load<L>(row.facet, first);
    }
}

// The prepared pyramid of these normals: the normals themselves, the ridges a = s·(N_before × N)
// and b = s·(N × N_after) of every facet, their squares and their product (s = orient_sign).
// b of a facet is a of the facet after it, the same operations on the same operands, so it is
// moved there, not formed again; so is the square of b. Each row is stored whole, as the
// kernel of the same lanes loads it.
template <class L>
TOLIX_LANES_INLINE void prepare_rows(const FacetNormals& n, PreparedPyramid& p) noexcept {
    constexpr int w = lanes::width<L>;
    const L s = lanes::every<L>(n.orient_sign);
    L nx[groups<L>], ny[groups<L>], nz[groups<L>];
    each_group<L>([&](int g) TOLIX_LANES_LAMBDA {
        nx[g] = row_lanes_by_halves<L>(n.normal.x, g * w);
        ny[g] = row_lanes_by_halves<L>(n.normal.y, g * w);
        nz[g] = row_lanes_by_halves<L>(n.normal.z, g * w);
    });
    L ax[groups<L>], ay[groups<L>], az[groups<L>], aa[groups<L>];
    each_group<L>([&](int g) TOLIX_LANES_LAMBDA {
        const Vec3<L> normal{nx[g], ny[g], nz[g]};
        const Vec3<L> before{facets_before<L>(nx, g), facets_before<L>(ny, g), facets_before<L>(nz, g)};
        const Vec3<L> a = scale(cross(before, normal), s);
        ax[g] = a.x;
        ay[g] = a.y;
        az[g] = a.z;
        aa[g] = dot(a, a);
    });
    each_group<L>([&](int g) TOLIX_LANES_LAMBDA {
        const Vec3<L> a{ax[g], ay[g], az[g]};
        const Vec3<L> b{facets_after<L>(ax, g), facets_after<L>(ay, g), facets_after<L>(az, g)};
        const int first = g * w;
        lanes::store<L>(p.normal.x.facet, first, nx[g]);
        lanes::store<L>(p.normal.y.facet, first, ny[g]);
        lanes::store<L>(p.normal.z.facet, first, nz[g]);
        lanes::store<L>(p.first_ridge.x.facet, first, a.x);
        lanes::store<L>(p.first_ridge.y.facet, first, a.y);
        lanes::store<L>(p.first_ridge.z.facet, first, a.z);
        lanes::store<L>(p.second_ridge.x.facet, first, b.x);
        lanes::store<L>(p.second_ridge.y.facet, first, b.y);
        lanes::store<L>(p.second_ridge.z.facet, first, b.z);
        lanes::store<L>(p.first_square.facet, first, aa[g]);
        lanes::store<L>(p.second_square.facet, first, facets_after<L>(aa, g));
        lanes::store<L>(p.ridge_product.facet, first, dot(a, b));
    });
}

// The variants compiled, each the kernel run for its lane type: two lanes
// (optics/kernel_variants.cpp) and, in a build for x86, four lanes compiled for AVX2
// (optics/facet_kernel_avx2.cpp).
PyramidHit intersect_two_lanes(const PreparedPyramid& pyramid, const Vector3& start, const Vector3& retry_start,
                               const Vector3& direction) noexcept;
void prepare_rows_two_lanes(const FacetNormals& n, PreparedPyramid& p) noexcept;
#if TOLIX_AVX2_KERNEL
void prepare_rows_avx2(const FacetNormals& n, PreparedPyramid& p) noexcept;
PyramidHit intersect_avx2(const PreparedPyramid& pyramid, const Vector3& start, const Vector3& retry_start,
                          const Vector3& direction) noexcept;
#endif
// trace_two_lanes, trace_avx2 and the choice between them: optics/trace_pyramid.h.

}  // namespace tolix::optics::kernel
