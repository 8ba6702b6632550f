#include "tools/pupils/facet_arcs.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace tolix::pupils {

namespace {

constexpr double two_pi = 2.0 * std::numbers::pi;
constexpr double degrees_per_radian = 180.0 / std::numbers::pi;
// Halving 2 pi / 4 points 48 times leaves less than 1e-14 radians.
constexpr int halvings = 48;

struct Change {
    double angle;  // radians, from the first point's angle upwards
    int after;     // the facet counterclockwise of the change
};

Point2 on_circle(Point2 centre, double radius, double angle) {
    return {centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)};
}

}  // namespace

CircleSplit split_circle(StackTracer& tracer, Point2 centre, double radius, int points, ArcEnds ends) {
    CircleSplit split;
    split.points = points;
    const double step = two_pi / points;
    const auto angle_of = [&](int i) { return (i + 0.5) * step; };

    std::vector<int> facet(static_cast<std::size_t>(points));
    std::array<int, 4> counts{};
    for (int i = 0; i < points; ++i) {
        const int f = tracer.facet_at(on_circle(centre, radius, angle_of(i)));
        facet[static_cast<std::size_t>(i)] = f;
        if (f == 0) {
            ++split.missed_points;
        } else {
            ++counts[static_cast<std::size_t>(f - 1)];
        }
    }
    for (std::size_t k = 0; k < 4; ++k) {
        split.shares[k] = static_cast<double>(counts[k]) / points;
    }

    std::vector<Change> changes;
    for (int i = 0; i < points; ++i) {
        const int a = facet[static_cast<std::size_t>(i)];
        const int b = facet[static_cast<std::size_t>((i + 1) % points)];
        if (a == b) {
            continue;
        }
        double lo = angle_of(i);
        double hi = lo + step;
        if (ends == ArcEnds::halved) {
            for (int h = 0; h < halvings; ++h) {
                const double mid = 0.5 * (lo + hi);
                const int f = tracer.facet_at(on_circle(centre, radius, mid));
                if (f == a) {
                    lo = mid;
                } else if (f == b) {
                    hi = mid;
                } else {
                    // A third answer: a ridge within rounding, or a stretch shorter than the step.
                    lo = hi = mid;
                    break;
                }
            }
        }
        changes.push_back({0.5 * (lo + hi), b});
    }

    if (changes.empty()) {
        const int f = facet[0];
        if (f != 0) {
            const std::size_t k = static_cast<std::size_t>(f - 1);
            const double side = (f - 1) * (std::numbers::pi / 2.0);  // the facet's own side
            split.arcs[k] = {true, 0.0, 360.0, on_circle(centre, radius, side)};
            split.exact_shares[k] = 1.0;
        }
        return split;
    }
    for (std::size_t j = 0; j < changes.size(); ++j) {
        const Change& begin = changes[j];
        const int f = begin.after;
        if (f == 0) {
            continue;
        }
        double end = changes[(j + 1) % changes.size()].angle;
        if (end <= begin.angle) {
            end += two_pi;
        }
        const double length = end - begin.angle;
        const std::size_t k = static_cast<std::size_t>(f - 1);
        split.exact_shares[k] += length / two_pi;
        const double length_deg = length * degrees_per_radian;
        if (!split.arcs[k].present || length_deg > split.arcs[k].length_deg) {
            const double start_deg = std::fmod(begin.angle * degrees_per_radian, 360.0);
            split.arcs[k] = {true, start_deg, length_deg, on_circle(centre, radius, begin.angle + 0.5 * length)};
        }
    }
    return split;
}

}  // namespace tolix::pupils
