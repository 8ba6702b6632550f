// The four facets side by side, two to a 128-bit vector (one lane per facet), so that the
// plane test and the wedge test of every facet, and what a trace needs of each, are formed
// at once. Written in the compiler's portable vector types; optics/facet_lanes_avx2.h has
// the same steps for four lanes in one 256-bit vector.
//
// Internal to optics/. Each lane is rounded as a lone double would be (IEEE 754 operations
// on each element, no fused multiply-add under -ffp-contract=off), so a lane gives exactly
// the bits of the scalar operation it stands for; only where a lane is used differs.
//
#pragma once

#include <bit>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <limits>

#include "optics/facet_model.h"
#include "optics/intersect.h"
#include "optics/vector3.h"

// Four lanes in one vector where the compiler can make a second version of a function for
// processors with 256-bit vectors, and pick it at run time when the processor has them.
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define TOLIX_FOUR_LANES 1
#else
#define TOLIX_FOUR_LANES 0
#endif

namespace tolix::optics::lanes {

template <int N>
struct Types;
template <>
struct Types<2> {
    typedef double Values __attribute__((vector_size(16)));
    typedef std::int64_t Mask __attribute__((vector_size(16)));
};
template <int N>
using Values = typename Types<N>::Values;
template <int N>
using Mask = typename Types<N>::Mask;

#define TOLIX_LANES_INLINE [[gnu::always_inline]] inline

// x in every lane, copied (adding x to zeros would turn -0 into +0).
template <int N>
TOLIX_LANES_INLINE void every(Values<N>& out, double x) noexcept {
    static_assert(N == 2);
    out = Values<N>{x, x};
}

template <int N>
TOLIX_LANES_INLINE void load(Values<N>& out, const double* v) noexcept {
    std::memcpy(&out, v, sizeof out);
}

template <int N>
TOLIX_LANES_INLINE void store(double* v, const Values<N>& lanes) noexcept {
    std::memcpy(v, &lanes, sizeof lanes);
}

// The bits of `yes` where the mask is set, else those of `no`: moved, not computed.
template <int N>
TOLIX_LANES_INLINE void select(Values<N>& out, const Mask<N>& mask, const Values<N>& yes,
                               const Values<N>& no) noexcept {
    out = reinterpret_cast<Values<N>>((mask & reinterpret_cast<Mask<N>>(yes)) |
                                      (~mask & reinterpret_cast<Mask<N>>(no)));
}

// Bit first + i set where lane i of the mask is set.
template <int N>
TOLIX_LANES_INLINE unsigned bits(const Mask<N>& mask, int first) noexcept {
#if defined(__SSE2__)
    // The sign bit, which a comparison sets together with every other bit of its lane.
    return static_cast<unsigned>(__builtin_ia32_movmskpd(reinterpret_cast<Values<N>>(mask))) << first;
#else
    unsigned b = 0;
    for (int i = 0; i < N; ++i) {
        b |= static_cast<unsigned>(mask[i] & 1) << (first + i);
    }
    return b;
#endif
}

// |x| in every lane: the sign bit cleared, as fabs does.
template <int N>
TOLIX_LANES_INLINE void magnitude(Values<N>& out, const Values<N>& x) noexcept {
    Mask<N> sign;
    for (int i = 0; i < N; ++i) {
        sign[i] = std::numeric_limits<std::int64_t>::max();
    }
    out = reinterpret_cast<Values<N>>(reinterpret_cast<Mask<N>>(x) & sign);
}

// The correctly rounded square root in every lane, of lanes that are never negative (the
// callers see to it), so the C library's error handling never has anything to do.
template <int N>
TOLIX_LANES_INLINE void root(Values<N>& out, const Values<N>& x) noexcept {
#if defined(__SSE2__)
    out = __builtin_ia32_sqrtpd(x);
#else
    for (int i = 0; i < N; ++i) {
        out[i] = std::sqrt(x[i]);
    }
#endif
}

// What the plane and wedge tests need of facets first + 1 to first + N, whatever the start.
template <int N>
struct FacetGroup {
    Values<N> nx, ny, nz;              // the facet normals
    Values<N> px, py, pz;              // the facet points (unused when the apex is the origin)
    Values<N> ax, ay, az, bx, by, bz;  // the first ridge a and the second ridge b
    Values<N> aa, bb, ab;              // dot(a, a), dot(b, b), dot(a, b)
    Values<N> delta;                   // dot(D, N)
    Mask<N> missed;                    // the plane is not met: δ < hit_tolerance
    Values<N> divisor;                 // δ where the plane is met, else 1 (never used)
};

// δ and the plane test for the direction D.
template <int N>
TOLIX_LANES_INLINE void test_planes(FacetGroup<N>& g, Vector3 direction) noexcept {
    Values<N> dx, dy, dz, tolerance, one;
    every<N>(dx, direction.x);
    every<N>(dy, direction.y);
    every<N>(dz, direction.z);
    every<N>(tolerance, hit_tolerance);
    every<N>(one, 1.0);
    g.delta = (dx * g.nx + dy * g.ny) + dz * g.nz;
    // Parallel rays and rays crossing against the normal miss; a NaN delta goes on.
    g.missed = g.delta < tolerance;
    select<N>(g.divisor, g.missed, one, g.delta);
}

// The plane hits of one start and the facets that pass.
template <int N>
struct Meeting {
    Values<N> hx, hy, hz;  // X + λ·D (meaningless where the plane is missed)
    Mask<N> passes;        // the plane is met and both coefficients pass
};

// intersect_plane, then the two wedge coefficients of w = H - P. With `apex_at_origin` every
// facet point is (+0, +0, +0): P - X is then 0 - X for every facet, and w is H itself
// (x - (+0) is x for every x, -0 included).
template <int N, bool apex_at_origin>
TOLIX_LANES_INLINE void meet(const FacetGroup<N>& g, Vector3 start, Vector3 direction, Meeting<N>& out) noexcept {
    using V = Values<N>;
    V dx, dy, dz, sx, sy, sz, ox, oy, oz, tolerance;
    every<N>(dx, direction.x);
    every<N>(dy, direction.y);
    every<N>(dz, direction.z);
    every<N>(sx, start.x);
    every<N>(sy, start.y);
    every<N>(sz, start.z);
    every<N>(tolerance, -hit_tolerance);
    if constexpr (apex_at_origin) {
        every<N>(ox, 0.0 - start.x);
        every<N>(oy, 0.0 - start.y);
        every<N>(oz, 0.0 - start.z);
    } else {
        ox = g.px - sx;
        oy = g.py - sy;
        oz = g.pz - sz;
    }
    // λ = dot(P - X, N) / δ; H = λ·D + X.
    const V lambda = ((ox * g.nx + oy * g.ny) + oz * g.nz) / g.divisor;
    out.hx = lambda * dx + sx;
    out.hy = lambda * dy + sy;
    out.hz = lambda * dz + sz;
    V wx = out.hx;
    V wy = out.hy;
    V wz = out.hz;
    if constexpr (!apex_at_origin) {
        wx = out.hx - g.px;
        wy = out.hy - g.py;
        wz = out.hz - g.pz;
    }
    const V wa = (wx * g.ax + wy * g.ay) + wz * g.az;
    const V wb = (wx * g.bx + wy * g.by) + wz * g.bz;
    const V wedge_a = wa * g.bb - wb * g.ab;
    const V wedge_b = wb * g.aa - wa * g.ab;
    // A NaN coefficient fails, so a NaN ray never hits.
    out.passes = ~g.missed & (wedge_a >= tolerance) & (wedge_b >= tolerance);
}

inline bool at_origin(Vector3 p) noexcept {
    return (std::bit_cast<std::uint64_t>(p.x) | std::bit_cast<std::uint64_t>(p.y) |
            std::bit_cast<std::uint64_t>(p.z)) == 0;
}

inline bool apex_at_origin(const Pyramid& p) noexcept {
    const auto& f = p.facets;
    return at_origin(f[0].point) && at_origin(f[1].point) && at_origin(f[2].point) && at_origin(f[3].point);
}

template <int C>
TOLIX_LANES_INLINE double component(Vector3 v) noexcept {
    if constexpr (C == 0) {
        return v.x;
    } else if constexpr (C == 1) {
        return v.y;
    } else {
        return v.z;
    }
}

// Lane i holds component C of the normal (or with `points`, of the point) of facet
// first + i + shift, counted cyclically: of the facet itself, or of a neighbour. Read as
// single doubles, which is how build_pyramid wrote them.
template <int N, int C, bool points = false>
TOLIX_LANES_INLINE void gather(Values<N>& out, const Pyramid& p, int first, int shift) noexcept {
    double v[N];
    for (int i = 0; i < N; ++i) {
        const Facet& f = p.facets[static_cast<std::size_t>((first + i + shift) % 4)];
        v[i] = component<C>(points ? f.point : f.normal);
    }
    out = Values<N>{v[0], v[1]};
}

// The ridges of facets first + 1 to first + N, formed in the lanes: a = s·(N_before × N),
// b = s·(N × N_after), the facet first in the cycle 4, 1, 2, 3 on the left of the cross.
template <int N>
TOLIX_LANES_INLINE void facet_group(FacetGroup<N>& g, const Pyramid& p, int first) noexcept {
    using V = Values<N>;
    V before_x, before_y, before_z, after_x, after_y, after_z, s;
    gather<N, 0>(g.nx, p, first, 0);
    gather<N, 1>(g.ny, p, first, 0);
    gather<N, 2>(g.nz, p, first, 0);
    gather<N, 0>(before_x, p, first, 3);
    gather<N, 1>(before_y, p, first, 3);
    gather<N, 2>(before_z, p, first, 3);
    gather<N, 0>(after_x, p, first, 1);
    gather<N, 1>(after_y, p, first, 1);
    gather<N, 2>(after_z, p, first, 1);
    every<N>(s, p.orient_sign);
    // cross and scale, component by component as optics/vector3.h forms them
    g.ax = (before_y * g.nz - before_z * g.ny) * s;
    g.ay = (before_z * g.nx - before_x * g.nz) * s;
    g.az = (before_x * g.ny - before_y * g.nx) * s;
    g.bx = (g.ny * after_z - g.nz * after_y) * s;
    g.by = (g.nz * after_x - g.nx * after_z) * s;
    g.bz = (g.nx * after_y - g.ny * after_x) * s;
    g.aa = (g.ax * g.ax + g.ay * g.ay) + g.az * g.az;
    g.bb = (g.bx * g.bx + g.by * g.by) + g.bz * g.bz;
    g.ab = (g.ax * g.bx + g.ay * g.by) + g.az * g.bz;
}

// The facet points, where they are not all at the origin.
template <int N>
TOLIX_LANES_INLINE void facet_points(FacetGroup<N>& g, const Pyramid& p, int first) noexcept {
    gather<N, 0, true>(g.px, p, first, 0);
    gather<N, 1, true>(g.py, p, first, 0);
    gather<N, 2, true>(g.pz, p, first, 0);
}

}  // namespace tolix::optics::lanes
