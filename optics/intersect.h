// Where a ray meets a facet plane, and which facet of the pyramid it hits.
//
// The ray is a whole line: a plane met behind the start counts like one ahead of it.
#pragma once

#include "optics/facet_model.h"
#include "optics/vector3.h"

namespace tolix::optics {

// 2^-126, the smallest normal float magnitude. A plane is met only when dot(D, N) is at
// least this; a wedge coefficient passes when it is at least its negation.
inline constexpr double hit_tolerance = 0x1p-126;

enum class PlaneResult : int { met = 0, missed = 1 };

struct PlaneHit {
    Vector3 point;              // X + λ·D; the plane's own point when the plane is missed
    PlaneResult plane_missed;
};

// 0 when no facet is hit, else the facet number 1 to 4.
inline constexpr int no_facet = 0;

struct PyramidHit {
    Vector3 point;  // the hit on facet hit_facet's plane; facet 1's plane hit on a miss
    int hit_facet;
};

PlaneHit intersect_plane(Vector3 start, Vector3 direction, Vector3 plane_point,
                         Vector3 plane_normal) noexcept;

// What the intersection needs of a pyramid whatever the ray, formed once per pyramid:
// facet k's point and normal, its first ridge a (shared with the facet before), its second
// ridge b (shared with the facet after) and the dot products dot(a, a), dot(b, b), dot(a, b),
// one lane per facet.
struct PreparedPyramid {
    struct Lanes {
        alignas(32) double v[4];
    };
    Lanes point_x, point_y, point_z;
    Lanes normal_x, normal_y, normal_z;
    Lanes first_x, first_y, first_z;
    Lanes second_x, second_y, second_z;
    Lanes first_square, second_square, ridge_product;
    bool apex_at_origin;  // every facet point is (+0, +0, +0), as build_pyramid makes them
};

PreparedPyramid prepare_pyramid(const Pyramid& pyramid) noexcept;

// Meets the ray with all four planes at once and takes the first facet that passes: the
// same hit, point and bits as testing the facets one after another.
PyramidHit intersect_pyramid(Vector3 start, Vector3 direction, const PreparedPyramid& pyramid) noexcept;

// The same, preparing the pyramid for this one ray.
PyramidHit intersect_pyramid(Vector3 start, Vector3 direction, const Pyramid& pyramid) noexcept;

}  // namespace tolix::optics
