// The four facets in the four lanes of one 256-bit vector, for processors that have them:
// the same steps as optics/facet_lanes.h, in the processor's own instructions.
//
// Internal to optics/, and only where TOLIX_FOUR_LANES is set. Every function here is
// compiled for AVX2 and inlined into callers compiled for AVX2, which run only after the
// processor was asked whether it has it. Each lane is an IEEE 754 double operation
// (no fused multiply-add: AVX2 alone has none), so a lane gives the scalar bits; the
// comparisons are the ones C++'s operators make (ordered, false for NaN).
#pragma once

#include <immintrin.h>

#include <cstddef>

#include "optics/facet_model.h"
#include "optics/intersect.h"
#include "optics/vector3.h"

#define TOLIX_AVX2 __attribute__((target("avx2"), always_inline)) static inline

namespace tolix::optics::avx2 {

TOLIX_AVX2 __m256d every(double x) { return _mm256_set1_pd(x); }

TOLIX_AVX2 __m256d add(__m256d a, __m256d b) { return _mm256_add_pd(a, b); }
TOLIX_AVX2 __m256d sub(__m256d a, __m256d b) { return _mm256_sub_pd(a, b); }
TOLIX_AVX2 __m256d mul(__m256d a, __m256d b) { return _mm256_mul_pd(a, b); }

// (a.x·b.x + a.y·b.y) + a.z·b.z in every lane.
TOLIX_AVX2 __m256d dot(__m256d ax, __m256d ay, __m256d az, __m256d bx, __m256d by, __m256d bz) {
    return add(add(mul(ax, bx), mul(ay, by)), mul(az, bz));
}

// Bit k set where lane k is set.
TOLIX_AVX2 unsigned bits(__m256d mask) { return static_cast<unsigned>(_mm256_movemask_pd(mask)); }

struct FacetGroup {
    __m256d nx, ny, nz;              // the facet normals
    __m256d px, py, pz;              // the facet points (unused when the apex is the origin)
    __m256d ax, ay, az, bx, by, bz;  // the first ridge a and the second ridge b
    __m256d aa, bb, ab;              // dot(a, a), dot(b, b), dot(a, b)
    __m256d delta;                   // dot(D, N)
    __m256d missed;                  // the plane is not met: δ < hit_tolerance
    __m256d divisor;                 // δ where the plane is met, else 1 (never used)
};

TOLIX_AVX2 void test_planes(FacetGroup& g, Vector3 direction) {
    g.delta = dot(every(direction.x), every(direction.y), every(direction.z), g.nx, g.ny, g.nz);
    // Parallel rays and rays crossing against the normal miss; a NaN delta goes on.
    g.missed = _mm256_cmp_pd(g.delta, every(hit_tolerance), _CMP_LT_OS);
    g.divisor = _mm256_blendv_pd(g.delta, every(1.0), g.missed);
}

struct Meeting {
    __m256d hx, hy, hz;  // X + λ·D (meaningless where the plane is missed)
    __m256d passes;      // the plane is met and both coefficients pass
};

// intersect_plane, then the wedge coefficients of w = H - P; with `apex_at_origin`, P - X
// is 0 - X for every facet and w is H itself.
template <bool apex_at_origin>
TOLIX_AVX2 void meet(const FacetGroup& g, Vector3 start, Vector3 direction, Meeting& out) {
    const __m256d sx = every(start.x);
    const __m256d sy = every(start.y);
    const __m256d sz = every(start.z);
    __m256d ox, oy, oz;
    if constexpr (apex_at_origin) {
        ox = every(0.0 - start.x);
        oy = every(0.0 - start.y);
        oz = every(0.0 - start.z);
    } else {
        ox = sub(g.px, sx);
        oy = sub(g.py, sy);
        oz = sub(g.pz, sz);
    }
    const __m256d lambda = _mm256_div_pd(dot(ox, oy, oz, g.nx, g.ny, g.nz), g.divisor);
    out.hx = add(mul(lambda, every(direction.x)), sx);
    out.hy = add(mul(lambda, every(direction.y)), sy);
    out.hz = add(mul(lambda, every(direction.z)), sz);
    __m256d wx = out.hx;
    __m256d wy = out.hy;
    __m256d wz = out.hz;
    if constexpr (!apex_at_origin) {
        wx = sub(out.hx, g.px);
        wy = sub(out.hy, g.py);
        wz = sub(out.hz, g.pz);
    }
    const __m256d wa = dot(wx, wy, wz, g.ax, g.ay, g.az);
    const __m256d wb = dot(wx, wy, wz, g.bx, g.by, g.bz);
    const __m256d wedge_a = sub(mul(wa, g.bb), mul(wb, g.ab));
    const __m256d wedge_b = sub(mul(wb, g.aa), mul(wa, g.ab));
    const __m256d floor = every(-hit_tolerance);
    // A NaN coefficient fails, so a NaN ray never hits.
    out.passes = _mm256_andnot_pd(g.missed, _mm256_and_pd(_mm256_cmp_pd(wedge_a, floor, _CMP_GE_OS),
                                                           _mm256_cmp_pd(wedge_b, floor, _CMP_GE_OS)));
}

// The facets of a prepared pyramid.
TOLIX_AVX2 void load_group(FacetGroup& g, const PreparedPyramid& p) {
    g.nx = _mm256_load_pd(p.normal_x.v);
    g.ny = _mm256_load_pd(p.normal_y.v);
    g.nz = _mm256_load_pd(p.normal_z.v);
    g.px = _mm256_load_pd(p.point_x.v);
    g.py = _mm256_load_pd(p.point_y.v);
    g.pz = _mm256_load_pd(p.point_z.v);
    g.ax = _mm256_load_pd(p.first_x.v);
    g.ay = _mm256_load_pd(p.first_y.v);
    g.az = _mm256_load_pd(p.first_z.v);
    g.bx = _mm256_load_pd(p.second_x.v);
    g.by = _mm256_load_pd(p.second_y.v);
    g.bz = _mm256_load_pd(p.second_z.v);
    g.aa = _mm256_load_pd(p.first_square.v);
    g.bb = _mm256_load_pd(p.second_square.v);
    g.ab = _mm256_load_pd(p.ridge_product.v);
}

// The facets of a pyramid, with the ridges formed in the lanes: b = s·(N × N_after), the
// facet first in the cycle 4, 1, 2, 3 on the left of the cross. Facet k's first ridge is
// facet k - 1's second one, so a is b moved one lane on, and dot(a, a) likewise.
TOLIX_AVX2 void build_group(FacetGroup& g, const Pyramid& p) {
    const auto& f = p.facets;
    g.nx = _mm256_set_pd(f[3].normal.x, f[2].normal.x, f[1].normal.x, f[0].normal.x);
    g.ny = _mm256_set_pd(f[3].normal.y, f[2].normal.y, f[1].normal.y, f[0].normal.y);
    g.nz = _mm256_set_pd(f[3].normal.z, f[2].normal.z, f[1].normal.z, f[0].normal.z);
    // Lane k of `after` holds facet k + 1 (cyclically); lane k of `before(v)` lane k - 1 of v.
    constexpr int after = _MM_SHUFFLE(0, 3, 2, 1);
    constexpr int before = _MM_SHUFFLE(2, 1, 0, 3);
    const __m256d after_x = _mm256_permute4x64_pd(g.nx, after);
    const __m256d after_y = _mm256_permute4x64_pd(g.ny, after);
    const __m256d after_z = _mm256_permute4x64_pd(g.nz, after);
    const __m256d s = every(p.orient_sign);
    // cross and scale, component by component as optics/vector3.h forms them
    g.bx = mul(sub(mul(g.ny, after_z), mul(g.nz, after_y)), s);
    g.by = mul(sub(mul(g.nz, after_x), mul(g.nx, after_z)), s);
    g.bz = mul(sub(mul(g.nx, after_y), mul(g.ny, after_x)), s);
    g.ax = _mm256_permute4x64_pd(g.bx, before);
    g.ay = _mm256_permute4x64_pd(g.by, before);
    g.az = _mm256_permute4x64_pd(g.bz, before);
    g.bb = dot(g.bx, g.by, g.bz, g.bx, g.by, g.bz);
    g.aa = _mm256_permute4x64_pd(g.bb, before);
    g.ab = dot(g.ax, g.ay, g.az, g.bx, g.by, g.bz);
}

TOLIX_AVX2 void build_points(FacetGroup& g, const Pyramid& p) {
    const auto& f = p.facets;
    g.px = _mm256_set_pd(f[3].point.x, f[2].point.x, f[1].point.x, f[0].point.x);
    g.py = _mm256_set_pd(f[3].point.y, f[2].point.y, f[1].point.y, f[0].point.y);
    g.pz = _mm256_set_pd(f[3].point.z, f[2].point.z, f[1].point.z, f[0].point.z);
}

TOLIX_AVX2 __m256d negated(__m256d x) { return _mm256_xor_pd(x, every(-0.0)); }

TOLIX_AVX2 __m256d magnitude(__m256d x) { return _mm256_andnot_pd(every(-0.0), x); }

}  // namespace tolix::optics::avx2
