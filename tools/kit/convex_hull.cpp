/*
 * Sorts the points by x, then y, and walks them forwards for the lower chain and backwards for the
 * upper.
 */
#include "tools/kit/convex_hull.h"

#include <algorithm>
#include <cstddef>

namespace tolix::kit {

std::vector<Point2> convex_hull(std::vector<Point2> p) {
    std::sort(p.begin(), p.end(), [](Point2 a, Point2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    if (p.size() < 3) {
        return p;
    }
    auto turn = [](Point2 o, Point2 a, Point2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); };
    std::vector<Point2> hull(2 * p.size());
    std::size_t k = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        // A turn of zero pops too, so points along an edge and duplicates drop out.
        while (k >= 2 && turn(hull[k - 2], hull[k - 1], p[i]) <= 0.0) {
            --k;
        }
        hull[k++] = p[i];
    }
    for (std::size_t i = p.size() - 1, lower = k + 1; i > 0; --i) {
        while (k >= lower && turn(hull[k - 2], hull[k - 1], p[i - 1]) <= 0.0) {
            --k;
        }
        hull[k++] = p[i - 1];
    }
    // The backward walk ends on the starting point again; drop that copy.
    hull.resize(k - 1);
    return hull;
}

}  // namespace tolix::kit
