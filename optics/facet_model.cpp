#include "optics/facet_model.h"

#include <cmath>

#include "optics/angles.h"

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

// No two of the four angles are equal (NaN equals nothing, so it counts as distinct).
bool distinct(const double (&a)[4]) noexcept {
    return (a[0] != a[1]) & (a[0] != a[2]) & (a[0] != a[3]) & (a[1] != a[2]) & (a[1] != a[3]) & (a[2] != a[3]);
}

bool nonzero(const double (&a)[4]) noexcept {
    return (a[0] != 0.0) & (a[1] != 0.0) & (a[2] != 0.0) & (a[3] != 0.0);
}

}  // namespace

double effective_tilt(double base_angle_degrees, double base_offset_degrees) noexcept {
    double tilt = deg_to_rad(base_angle_degrees) + deg_to_rad(base_offset_degrees);
    // A tilt that is exactly zero is tested as +angle_floor, so it becomes +angle_floor.
    const double test = tilt == 0.0 ? angle_floor : tilt;
    // NaN fails the comparison and stays as it is.
    if (std::fabs(test) <= angle_floor) {
        tilt = static_cast<double>(sign_of(test)) * angle_floor;
    }
    return tilt;
}

Pyramid build_pyramid(const PyramidAngles& angles) noexcept {
    double tilt[4];
    double cross[4];
    for (int k = 0; k < 4; ++k) {
        tilt[k] = effective_tilt(angles.base_angle[k], angles.base_offset[k]);
        cross[k] = deg_to_rad(angles.cross_tilt[k]);
    }
    // A tilt is never zero (the floor keeps it away), so only the cross tilts can use the
    // identity for zero.
    SineCosine t[4];
    SineCosine d[4];
    // The three tests all made, with no branch between them.
    const bool tilts_distinct = distinct(tilt);
    const bool cross_distinct = distinct(cross);
    const bool cross_nonzero = nonzero(cross);
    if (tilts_distinct & cross_distinct & cross_nonzero) {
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
    const Vector3 n1{-(d[0].cosine * t[0].sine), d[0].sine, t[0].cosine * d[0].cosine};
    const Vector3 n2{-d[1].sine, -(d[1].cosine * t[1].sine), t[1].cosine * d[1].cosine};
    const Vector3 n3{d[2].cosine * t[2].sine, -d[2].sine, t[2].cosine * d[2].cosine};
    const Vector3 n4{d[3].sine, d[3].cosine * t[3].sine, t[3].cosine * d[3].cosine};
    // NaN in facet 1's normal.x fails the comparison and gives -1.
    return {{{n1}, {n2}, {n3}, {n4}}, n1.x <= 0.0 ? 1.0 : -1.0};
}

}  // namespace tolix::optics
