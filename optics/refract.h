// Snell's law in vector form at the facet hit; an outgoing index of the opposite sign mirrors.
//
// Written once over the lane type of optics/lanes.h: a vector of doubles, the facets side by
// side, lane by lane the same operations.
#pragma once

#include "optics/lanes.h"
#include "optics/vector3.h"

namespace tolix::optics {

// What refract needs of the two indices, formed once for every facet.
struct IndexRatio {
    bool bends;         // the indices differ; when they are equal the direction is left alone
    double mu;          // index_before / index_after
    double mu_squared;  // mu · mu
};

// The direction left alone: equal indices, and the queries that do not refract at all.
inline constexpr IndexRatio no_refraction{false, 0.0, 0.0};

TOLIX_LANES_INLINE constexpr IndexRatio index_ratio(double index_before, double index_after) noexcept {
    // Plain equality: +0 equals -0, NaN equals nothing.
    if (index_after == index_before) {
        return no_refraction;
    }
    const double mu = index_before / index_after;
    return {true, mu, mu * mu};
}

template <class L>
struct Refracted {
    Vec3<L> direction;                   // bent; as it came where the ray reflects totally
    lanes::Mask<L> totally_reflected;    // m < 0: total internal reflection
};

// Bends the direction at the unit normal, which points against the ray, given `facing`, the
// value of dot(direction, normal) (a caller that has formed it already passes it on). On
// total internal reflection, and for equal indices, the direction is the one given, bit for
// bit.
template <class L>
TOLIX_LANES_INLINE Refracted<L> refract_facing(IndexRatio indices, Vec3<L> direction, Vec3<L> normal,
                                               L facing) noexcept {
    if (!indices.bends) {
        return {direction, lanes::none<L>()};
    }
    const L one = lanes::every<L>(1.0);
    const L zero = lanes::every<L>(0.0);
    const L mu = lanes::every<L>(indices.mu);
    const L c1 = lanes::magnitude(facing);
    // Only k is limited; g below uses c1 as it came.
    const L c1_squared = c1 * c1;
    const L k = lanes::select(c1_squared > one, one, c1_squared);
    const L m = one - (one - k) * lanes::every<L>(indices.mu_squared);
    // m = 0 leaves along the facet plane; a NaN m is not total internal reflection. Where m < 0
    // the root is taken of 0 instead, and that lane keeps its direction.
    const lanes::Mask<L> reflects = m < zero;
    const L c2 = lanes::root(lanes::select(reflects, zero, m));
    const L g = mu * c1 - c2;
    // μ·D + g·N, each component from its own old value
    const Vec3<L> bent{mu * direction.x + g * normal.x, mu * direction.y + g * normal.y, mu * direction.z + g * normal.z};
    return {lanes::select(reflects, direction, bent), reflects};
}

template <class L>
TOLIX_LANES_INLINE Refracted<L> refract(IndexRatio indices, Vec3<L> direction, Vec3<L> normal) noexcept {
    return refract_facing(indices, direction, normal, dot(direction, normal));
}

}  // namespace tolix::optics
