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

// The changes between `lo`, where the module gives facet a, and `hi`, where it gives b, each
// halved `left` times, appended in order. A third facet met on the way holds a stretch of its
// own, both of whose ends are halved in turn; a ray met on no facet there lies on a ridge to
// within rounding, and the change is placed on it.
void halve(StackTracer& tracer, Point2 centre, double radius, double lo, int a, double hi, int b, int left,
           std::vector<Change>& changes) {
    for (; left > 0; --left) {
        const double mid = 0.5 * (lo + hi);
        const int f = tracer.facet_at(on_circle(centre, radius, mid));
        if (f == a) {
            lo = mid;
        } else if (f == b) {
            hi = mid;
        } else if (f != 0) {
            halve(tracer, centre, radius, lo, a, mid, f, left - 1, changes);
            halve(tracer, centre, radius, mid, f, hi, b, left - 1, changes);
            return;
        } else {
            lo = hi = mid;
            break;
        }
    }
    changes.push_back({0.5 * (lo + hi), b});
}

// The facet at `angle` of a stretch that starts with facet a and changes at `changes`.
int facet_within(int a, const std::vector<Change>& changes, std::size_t first, double angle) {
    int f = a;
    for (std::size_t j = first; j < changes.size() && changes[j].angle < angle; ++j) {
        f = changes[j].after;
    }
    return f;
}

}  // namespace

CircleSplit split_circle(StackTracer& tracer, Point2 centre, double radius, int points, ArcEnds ends) {
    CircleSplit split;
    split.points = points;
    const double step = two_pi / points;
    const std::size_t n = static_cast<std::size_t>(points);
    const auto facet_at = [&](double angle) { return tracer.facet_at(on_circle(centre, radius, angle)); };

    // Each point's facets just clockwise and just counterclockwise of it, on_ridge_radians
    // away: the point's own unless a change between it and a neighbour lies that close. The
    // module meets no facet at a point on a ridge to within rounding: such a point is looked
    // at on either side, and the circle is followed through those two looks instead.
    struct Sample {
        double angle;
        int facet;
        std::size_t point;  // the point it stands for, or n for a look beside a point
    };
    std::vector<int> before(n);
    std::vector<int> after(n);
    std::vector<Sample> samples;
    samples.reserve(n + 8);
    for (std::size_t i = 0; i < n; ++i) {
        const double at = (static_cast<double>(i) + 0.5) * step;
        const int f = facet_at(at);
        before[i] = after[i] = f;
        if (f != 0) {
            samples.push_back({at, f, i});
            continue;
        }
        before[i] = facet_at(at - on_ridge_radians);
        after[i] = facet_at(at + on_ridge_radians);
        if (before[i] == 0 && after[i] == 0) {
            samples.push_back({at, 0, i});
        } else {
            samples.push_back({at - on_ridge_radians, before[i], n});
            samples.push_back({at + on_ridge_radians, after[i], n});
        }
    }

    // A look that meets no facet lies on the ridge itself and says nothing.
    const auto side = [](int looked, int own) { return looked == 0 ? own : looked; };
    std::vector<Change> changes;
    for (std::size_t j = 0; j < samples.size(); ++j) {
        const Sample& from = samples[j];
        const Sample& to = samples[(j + 1) % samples.size()];
        const int a = from.facet;
        const int b = to.facet;
        if (a == b) {
            continue;
        }
        const double lo = from.angle;
        const double hi = j + 1 < samples.size() ? to.angle : to.angle + two_pi;
        const bool from_point = from.point < n && a != 0;
        const bool to_point = to.point < n && b != 0;
        if (ends == ArcEnds::halved) {
            const std::size_t first = changes.size();
            halve(tracer, centre, radius, lo, a, hi, b, halvings, changes);
            if (from_point) {
                after[from.point] = side(facet_within(a, changes, first, lo + on_ridge_radians), a);
            }
            if (to_point) {
                before[to.point] = side(facet_within(a, changes, first, hi - on_ridge_radians), b);
            }
        } else {
            if (from_point) {
                after[from.point] = side(facet_at(lo + on_ridge_radians), a);
            }
            if (to_point) {
                before[to.point] = side(facet_at(hi - on_ridge_radians), b);
            }
            changes.push_back({0.5 * (lo + hi), b});
        }
    }

    // A point on a ridge gives half its light to each facet beside it, as a focus there does.
    std::array<double, 4> counts{};
    const auto count = [&](int f) {
        if (f == 0) {
            split.missed_points += 0.5;
        } else {
            counts[static_cast<std::size_t>(f - 1)] += 0.5;
        }
    };
    for (std::size_t i = 0; i < n; ++i) {
        count(before[i]);
        count(after[i]);
    }
    for (std::size_t k = 0; k < 4; ++k) {
        split.shares[k] = counts[k] / points;
    }

    if (changes.empty()) {
        const int f = samples[0].facet;
        if (f != 0) {
            const std::size_t k = static_cast<std::size_t>(f - 1);
            const double side_angle = (f - 1) * (std::numbers::pi / 2.0);  // the facet's own side
            split.arcs[k] = {true, 0.0, 360.0, on_circle(centre, radius, side_angle)};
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
