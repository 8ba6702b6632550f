// Which facet the module gives each point of a circle in the apex plane: the ray from the
// pupil's centre through the point is traced through the first pyramid face and the facet
// it crosses is read from the normal the module reports. The arcs' ends are then found by
// halving the step between two points of different facets until the module tells them
// apart no more.
#pragma once

#include <array>

#include "tools/pupils/stack_tracer.h"

namespace tolix::pupils {

// Points on the circle about the apex whose arcs place each pupil's focus.
inline constexpr int focus_circle_points = 360;

struct FacetArc {
    bool present;        // the module gives the facet a part of the circle
    double start_deg;    // where the arc begins, counterclockwise from +x seen from +z, 0 to 360
    double length_deg;   // the longest stretch of the circle the facet holds
    Point2 middle;       // the point of the circle in the middle of that stretch
};

struct CircleSplit {
    std::array<FacetArc, 4> arcs{};          // facets 1..4
    std::array<double, 4> shares{};          // each facet's points over all points
    std::array<double, 4> exact_shares{};    // each facet's stretches, ends found by halving, over 360 degrees
    int points = 0;
    int missed_points = 0;                   // points whose ray meets no facet
};

enum class ArcEnds {
    sampled,  // shares only: no halving, exact_shares and arcs from the points alone
    halved,   // every change between neighbouring points halved down to the module's resolution
};

// The circle of this radius about `centre`, `points` points starting half a step
// counterclockwise of +x (so a symmetric pyramid's ridges fall between points).
CircleSplit split_circle(StackTracer& tracer, Point2 centre, double radius, int points, ArcEnds ends);

}  // namespace tolix::pupils
