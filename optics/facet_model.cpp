#include "optics/facet_model.h"

#include <cmath>

#include "optics/angles.h"
#include "optics/lanes.h"

namespace tolix::optics {

static_assert(angle_floor == deg_to_rad(1e-9));

namespace {

struct SineCosine {
    double sine;
    double cosine;
};

// Both from the C library; the compiler may take them in one call that gives both.
SineCosine sine_cosine(double angle) noexcept {
    return {std::sin(angle), std::cos(angle)};
}

// The sine and cosine of each of four angles, each pair taken once: an angle equal to an
// earlier one (never a NaN, which equals nothing) has that angle's bits, so its sine and
// cosine too. With `zero_is_exact`, a zero angle takes its own value as its sine and 1 as its
// cosine, which is what the C library gives for +0 and -0.
void four_sine_cosines(const double (&angle)[4], bool zero_is_exact, SineCosine (&out)[4]) noexcept {
    for (int k = 0; k < 4; ++k) {
        const double a = angle[k];
        if (zero_is_exact && a == 0.0) {
            out[k] = {a, 1.0};
            continue;
        }
        int same = k;
        for (int j = 0; j < k; ++j) {
            if (angle[j] == a) {
                same = j;
                break;
            }
        }
        out[k] = same < k ? out[same] : sine_cosine(a);
    }
}

// Two facets to a 128-bit vector, each lane the plain operation on its facet's values.
using L = lanes::Double2;

TOLIX_LANES_INLINE L pair(const std::array<double, 4>& a, int first) noexcept {
    return L{a[static_cast<std::size_t>(first)], a[static_cast<std::size_t>(first) + 1]};
}

TOLIX_LANES_INLINE L to_radians(L degrees) noexcept {
    return (degrees / lanes::every<L>(180.0)) * lanes::every<L>(degree_pi);
}

// effective_tilt in each lane: a tilt within angle_floor of zero (either zero included)
// becomes angle_floor with the tilt's sign, +angle_floor for a zero; NaN fails the test.
TOLIX_LANES_INLINE L floored(L tilt) noexcept {
    const L floor = lanes::every<L>(angle_floor);
    const lanes::Mask<L> near_zero = lanes::magnitude(tilt) <= floor;
    const L signed_floor = lanes::select(tilt < lanes::every<L>(0.0), lanes::every<L>(-angle_floor), floor);
    return lanes::select(near_zero, signed_floor, tilt);
}

// No two of the four angles are equal (NaN equals nothing, so it counts as distinct), the
// six pairs compared in three pairs of lanes.
TOLIX_LANES_INLINE lanes::Mask<L> distinct(L first, L second) noexcept {
    return (first != second) & (first != L{second[1], second[0]}) &
           (L{first[0], second[0]} != L{first[1], second[1]});
}

}  // namespace

double effective_tilt(double base_angle_degrees, double base_offset_degrees) noexcept {
    return floored(to_radians(L{base_angle_degrees, 0.0}) + to_radians(L{base_offset_degrees, 0.0}))[0];
}

FacetNormals facet_normals(const PyramidAngles& angles) noexcept {
    // Each angle converted on its own, the tilts kept away from zero; two facets to a lane
    // pair, and the values one by one for the C library's sine and cosine.
    double tilt[4];
    double cross[4];
    L tilt_pairs[2];
    L cross_pairs[2];
    for (int first = 0; first < 4; first += 2) {
        const L t = floored(to_radians(pair(angles.base_angle, first)) + to_radians(pair(angles.base_offset, first)));
        const L d = to_radians(pair(angles.cross_tilt, first));
        tilt_pairs[first / 2] = t;
        cross_pairs[first / 2] = d;
        lanes::store<L>(tilt, first, t);
        lanes::store<L>(cross, first, d);
    }
    // A tilt is never zero (the floor keeps it away), so only the cross tilts can use the
    // identity for zero. The three tests all made, with no branch between them.
    const L zero = lanes::every<L>(0.0);
    const lanes::Mask<L> nothing_shared = distinct(tilt_pairs[0], tilt_pairs[1]) &
                                          distinct(cross_pairs[0], cross_pairs[1]) &
                                          (cross_pairs[0] != zero) & (cross_pairs[1] != zero);
    SineCosine t[4];
    SineCosine d[4];
    if (lanes::bits<L>(nothing_shared) == 3) {
        // Nothing to share: the eight pairs one after another, as fast as the library goes.
        for (int k = 0; k < 4; ++k) {
            t[k] = sine_cosine(tilt[k]);
            d[k] = sine_cosine(cross[k]);
        }
    } else {
        four_sine_cosines(tilt, false, t);
        four_sine_cosines(cross, true, d);
    }

    // Facet 1 tipped by d1 towards +y, then by t1 towards -x; facets 2 to 4 are the same
    // construction turned by one, two and three quarter turns about z. A leading minus is
    // a negation, so a zero cross tilt leaves -0 in facet 2's x and facet 3's y.
    // Each pair of facets stored as the preparation loads it.
    FacetNormals n;
    lanes::store<L>(n.normal.x.facet, 0, L{-(d[0].cosine * t[0].sine), -d[1].sine});
    lanes::store<L>(n.normal.x.facet, 2, L{d[2].cosine * t[2].sine, d[3].sine});
    lanes::store<L>(n.normal.y.facet, 0, L{d[0].sine, -(d[1].cosine * t[1].sine)});
    lanes::store<L>(n.normal.y.facet, 2, L{-d[2].sine, d[3].cosine * t[3].sine});
    lanes::store<L>(n.normal.z.facet, 0, L{t[0].cosine * d[0].cosine, t[1].cosine * d[1].cosine});
    lanes::store<L>(n.normal.z.facet, 2, L{t[2].cosine * d[2].cosine, t[3].cosine * d[3].cosine});
    // NaN in facet 1's normal.x fails the comparison and gives -1.
    n.orient_sign = n.normal.x.facet[0] <= 0.0 ? 1.0 : -1.0;
    return n;
}

Pyramid build_pyramid(const PyramidAngles& angles) noexcept {
    const FacetNormals n = facet_normals(angles);
    return {{{n.normal.at(0)}, {n.normal.at(1)}, {n.normal.at(2)}, {n.normal.at(3)}}, n.orient_sign};
}

}  // namespace tolix::optics
