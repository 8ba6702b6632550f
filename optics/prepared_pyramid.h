// The pyramid made ready for the facet kernel: what the plane and wedge tests need of it
// whatever the ray. The four normals, the ridge a each facet shares with the facet before it
// and the ridge b it shares with the facet after it, and their three dot products: none of
// them depends on the ray, so they are formed once and a host that traces one surface ray
// after ray reuses them (surface/pyramid_cache.h).
//
// Every value is the one the intersection forms itself, the same operations on the same
// operands in the same order, so a prepared pyramid changes no bit of any answer. Anything
// else that follows from the twelve angles alone belongs here too, so that it is formed
// once with the rest.
#pragma once

#include "optics/facet_model.h"
#include "optics/vector3.h"

namespace tolix::optics {

struct PreparedPyramid {
    FacetRows normal;        // N, as build_pyramid gives it
    FacetRows first_ridge;   // a = orient_sign · (N_before × N), the cycle 4, 1, 2, 3
    FacetRows second_ridge;  // b = orient_sign · (N × N_after)
    FacetRow first_square;   // dot(a, a)
    FacetRow second_square;  // dot(b, b)
    FacetRow ridge_product;  // dot(a, b)
    bool angles_finite;      // false: a NaN or infinite angle, no pyramid, which every ray misses
};

// The pyramid of the twelve angles (build_pyramid), prepared into `out`: every value of
// it written, none read.
void prepare_pyramid(const PyramidAngles& angles, PreparedPyramid& out) noexcept;

// A pyramid already built, prepared into `out`, its angles taken as finite.
void prepare_pyramid(const Pyramid& pyramid, PreparedPyramid& out) noexcept;

inline PreparedPyramid prepare_pyramid(const PyramidAngles& angles) noexcept {
    PreparedPyramid p;
    prepare_pyramid(angles, p);
    return p;
}

inline PreparedPyramid prepare_pyramid(const Pyramid& pyramid) noexcept {
    PreparedPyramid p;
    prepare_pyramid(pyramid, p);
    return p;
}

}  // namespace tolix::optics
