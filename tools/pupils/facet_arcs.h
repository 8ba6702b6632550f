// Which facet the module gives each point of a circle in the apex plane: the ray from the
// pupil's centre through the point is traced through the first pyramid face and the facet
// it crosses is read from the normal the module reports. The arcs' ends are then found by
// halving the step between two points of different facets until the module tells them
// apart no more (a third facet met on the way has both its ends halved in turn).
#pragma once

#include <array>

#include "tools/pupils/stack_tracer.h"

namespace tolix::pupils {

// Points on the circle about the apex whose arcs place each pupil's focus.
inline constexpr int focus_circle_points = 360;

// A point of the circle this close to a ridge, in radians along the circle, lies on it: the
// module's answers settle some 1e-13 radians from a ridge, and a focus this near one is
// split between its two facets in equal halves to far better than a point's share.
inline constexpr double on_ridge_radians = 1e-9;

struct FacetArc {
    bool present;        // the module gives the facet a part of the circle
    double start_deg;    // where the arc begins, counterclockwise from +x seen from +z, 0 to 360
    double length_deg;   // the longest stretch of the circle the facet holds
    Point2 middle;       // the point of the circle in the middle of that stretch
};

struct CircleSplit {
    std::array<FacetArc, 4> arcs{};          // facets 1..4
    std::array<double, 4> shares{};          // each facet's points over all points, a point on a ridge half to each side
    std::array<double, 4> exact_shares{};    // each facet's stretches, ends found by halving, over 360 degrees
    int points = 0;
    double missed_points = 0.0;              // points whose ray meets no facet (halves for a point beside a ridge)
};

enum class ArcEnds {
    sampled,  // shares only: no halving, exact_shares and arcs from the points alone
    halved,   // every change between neighbouring points halved down to the module's resolution
};

// The circle of this radius about `centre`, `points` points starting half a step
// counterclockwise of +x. A symmetric pyramid's ridges fall on points when `points` is four
// more than a multiple of eight (4, 12, 20 ...), and an uneven pyramid's anywhere: a point
// within on_ridge_radians of a ridge is counted half to the facet either side of it.
CircleSplit split_circle(StackTracer& tracer, Point2 centre, double radius, int points, ArcEnds ends);

}  // namespace tolix::pupils
