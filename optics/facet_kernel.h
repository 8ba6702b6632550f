// The facet test and the refraction of every facet at once, written once over the lane
// type L of optics/lanes.h: a vector of doubles, the facets side by side, one to a lane (or
// a lone double, the facets one after another). optics/trace_pyramid.cpp compiles it for two
// lanes, optics/trace_pyramid_avx2.cpp for four.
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

// One group of facets for one direction: what the plane and wedge tests need whatever the
// start.
template <class L>
struct FacetLanes {
    Vec3<L> normal;
    Vec3<L> first_ridge;   // a, shared with the facet before in the cycle 4, 1, 2, 3
    Vec3<L> second_ridge;  // b, shared with the facet after
    L first_square;        // dot(a, a)
    L second_square;       // dot(b, b)
    L ridge_product;       // dot(a, b)
    lanes::Mask<L> met;    // the plane is met: dot(D, N) is not below hit_tolerance
    L divisor;             // dot(D, N) where the plane is met, else 1 (never used)
};

// Facets first + 1 to first + width of one row or three rows of the prepared pyramid.
template <class L>
TOLIX_LANES_INLINE L row_lanes(const FacetRow& row, int first) noexcept {
    return lanes::load<L>(row.facet, first);
}

template <class L>
TOLIX_LANES_INLINE Vec3<L> row_lanes(const FacetRows& rows, int first) noexcept {
    return {row_lanes<L>(rows.x, first), row_lanes<L>(rows.y, first), row_lanes<L>(rows.z, first)};
}

// Facets first + 1 to first + width: what the pyramid has prepared, and the plane test for
// the direction.
template <class L>
TOLIX_LANES_INLINE FacetLanes<L> facet_lanes(const PreparedPyramid& pyramid, int first, Vec3<L> direction) noexcept {
    const Vec3<L> n = row_lanes<L>(pyramid.normal, first);
    const L delta = dot(direction, n);
    // Parallel rays and rays crossing against the normal miss; a NaN delta goes on.
    const lanes::Mask<L> missed = delta < lanes::every<L>(hit_tolerance);
    return {n,
            row_lanes<L>(pyramid.first_ridge, first),
            row_lanes<L>(pyramid.second_ridge, first),
            row_lanes<L>(pyramid.first_square, first),
            row_lanes<L>(pyramid.second_square, first),
            row_lanes<L>(pyramid.ridge_product, first),
            lanes::complement<L>(missed),
            lanes::select(missed, lanes::every<L>(1.0), delta)};
}

// The plane hit of one start on each facet of the group, and whether it lies in the facet's
// wedge.
template <class L>
struct FacetHits {
    Vec3<L> point;          // X + λ·D (meaningless where the plane is missed)
    lanes::Mask<L> passes;  // the plane is met and both wedge coefficients pass
};

template <class L>
TOLIX_LANES_INLINE FacetHits<L> meet(const FacetLanes<L>& f, Vec3<L> start, Vec3<L> direction) noexcept {
    // λ = dot(P - X, N) / δ with P the apex; H = λ·D + X, component by component.
    const Vec3<L> apex_lanes = lanes::every<L>(apex);
    const L lambda = dot(difference(apex_lanes, start), f.normal) / f.divisor;
    const Vec3<L> h{lambda * direction.x + start.x, lambda * direction.y + start.y, lambda * direction.z + start.z};
    // w = H - P is H itself: x - (+0) is x for every x, -0 included.
    const L wa = dot(h, f.first_ridge);
    const L wb = dot(h, f.second_ridge);
    const L wedge_a = wa * f.second_square - wb * f.ridge_product;
    const L wedge_b = wb * f.first_square - wa * f.ridge_product;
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

// One attempt: the plane hit of every facet, the distance from the given start to each (a
// trace only), and bit k set where facet k + 1 passes.
template <class L, bool trace>
TOLIX_LANES_INLINE unsigned attempt(const FacetLanes<L> (&f)[groups<L>], Vector3 from, Vec3<L> start,
                                    Vec3<L> direction, ByFacet<L>& hits, L (&path)[groups<L>]) noexcept {
    const Vec3<L> x = lanes::every<L>(from);
    unsigned passes = 0;
    each_group<L>([&](int g) TOLIX_LANES_LAMBDA {
        const FacetHits<L> h = meet(f[g], x, direction);
        hits.set(g, h.point);
        if constexpr (trace) {
            path[g] = distance(start, h.point);
        }
        passes |= lanes::bits<L>(h.passes) << (g * lanes::width<L>);
    });
    return passes;
}

// intersect_pyramid from `start`, then, only when that finds no facet, from `retry_start`;
// with `trace`, also the distance from `start` and the refraction at the facet hit.
template <class L, bool trace>
TOLIX_LANES_INLINE PyramidTrace run(const PreparedPyramid& pyramid, Vector3 start, Vector3 retry_start,
                                    Vector3 direction, IndexRatio indices) noexcept {
    const Vec3<L> d = lanes::every<L>(direction);
    const Vec3<L> s = lanes::every<L>(start);
    FacetLanes<L> f[groups<L>];
    each_group<L>([&](int g) TOLIX_LANES_LAMBDA { f[g] = facet_lanes<L>(pyramid, g * lanes::width<L>, d); });
    // The refraction depends on the facet, not on the start: formed once, for both attempts.
    ByFacet<L> bent;
    unsigned reflects = 0;
    if constexpr (trace) {
        each_group<L>([&](int g) TOLIX_LANES_LAMBDA {
            const Refracted<L> r = refract(indices, d, negation(f[g].normal));
            bent.set(g, r.direction);
            reflects |= lanes::bits<L>(r.totally_reflected) << (g * lanes::width<L>);
        });
    }
    ByFacet<L> hits;
    L path[groups<L>];
    int k = lanes::first_set(attempt<L, trace>(f, start, s, d, hits, path));
    if (k == 4) {
        k = lanes::first_set(attempt<L, trace>(f, retry_start, s, d, hits, path));
    }
    PyramidTrace t{};
    if (k == 4) {
        // No facet: facet 1's plane hit, or the apex when that plane is not met either.
        t.outcome = TraceOutcome::missed;
        t.point = (lanes::bits<L>(f[0].met) & 1u) != 0 ? hits.at(0) : apex;
        return t;
    }
    t.hit_facet = k + 1;
    t.point = hits.at(k);
    if constexpr (trace) {
        t.normal = negation(pyramid.normal.at(k));
        t.path_length = ByFacet<L>::of(path, k);
        t.direction = bent.at(k);
        t.outcome = (reflects >> k & 1u) != 0 ? TraceOutcome::totally_reflected : TraceOutcome::refracted;
    }
    return t;
}

// The variants of the kernel this build has, each callable on its own (so that tests check
// every one on a machine that can run it); trace_pyramid and intersect_with_retry take the
// widest the processor runs.
struct Variant {
    const char* name;
    bool (*available)() noexcept;
    PyramidHit (*intersect)(const PreparedPyramid&, Vector3 start, Vector3 retry_start, Vector3 direction) noexcept;
    PyramidTrace (*trace)(const PreparedPyramid&, Vector3 start, Vector3 retry_start, Vector3 direction,
                          double index_before, double index_after) noexcept;
};

// Every variant compiled in, narrowest first.
const Variant* variants(int& count) noexcept;

}  // namespace tolix::optics::kernel
