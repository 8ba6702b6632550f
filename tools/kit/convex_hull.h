// The outline of a set of points in the plane.
#pragma once

#include <vector>

namespace tolix::kit {

struct Point2 {
    double x;
    double y;
};

// The convex hull, counterclockwise from the lowest x, by the monotone chain. Fewer than
// three points come back sorted.
std::vector<Point2> convex_hull(std::vector<Point2> points);

}  // namespace tolix::kit
