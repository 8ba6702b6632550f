/*
 * Sends the rays of the grid to the host one by one, row by row, and sorts each answer into a fate
 * kept per ray and into counts and sums kept per facet. Rays that leave the surface are followed
 * to the screen, where their points update a running mean and spread. The largest distance from a
 * facet's mean can only be found in a second pass over the stored outcomes, once the means are
 * final.
 */
#include "tools/beam/beam_trace.h"

#include <algorithm>
#include <cmath>
#include <numbers>


namespace tolix::beam {

namespace {

// A retry moves the start by at least about 1e-4 in x or y; a hit of the given ray lies
// on its line to within rounding. Anything between tells them apart.
bool off_the_given_line(Vec3 start, Vec3 direction, Vec3 hit) {
    const Vec3 w = hit - start;
    // This leaves the part of w at right angles to the ray only if direction is a unit vector, as
    // beam_direction returns it.
    const Vec3 across = w - dot(w, direction) * direction;
    const double scale = 1.0 + length(start) + length(hit);
    return length(across) > 1e-12 * scale;
}

double deviation_degrees(Vec3 incoming, Vec3 travel) {
    const double c = dot(incoming, travel) / (length(incoming) * length(travel));
    // Rounding can put the cosine of two parallel vectors just above 1, where acos gives NaN.
    return std::acos(std::clamp(c, -1.0, 1.0)) * (180.0 / std::numbers::pi);
}

void add_to_spot(FacetStats& s, double x, double y) {
    ++s.reached_screen;
    const double n = static_cast<double>(s.reached_screen);
    const double dx = x - s.centroid_x;
    const double dy = y - s.centroid_y;
    s.centroid_x += dx / n;
    s.centroid_y += dy / n;
    // One factor uses the old mean and one the new, which gives the sum about the current mean
    // without storing points: x = 1 then 3 at y = 0 adds 0, then 2 * (3 - 2) = 2, the same as 1 +
    // 1 about the mean 2.
    s.squared_radius_sum += dx * (x - s.centroid_x) + dy * (y - s.centroid_y);
}

}  // namespace

double screen_z(const TraceSetup& setup) { return setup.mirror ? -setup.screen_distance : setup.screen_distance; }

std::optional<Vec3> follow_to_plane(Vec3 from, Vec3 travel, double plane_z) {
    const double t = (plane_z - from.z) / travel.z;
    // A travel.z of 0 gives an infinite t, or NaN when the start is already on the plane; a
    // negative t means the plane lies behind.
    if (!(t >= 0.0) || !std::isfinite(t)) {
        return std::nullopt;
    }
    return Vec3{from.x + t * travel.x, from.y + t * travel.y, plane_z};
}

BeamRun trace_beam(HostSession& host, const TraceSetup& setup, const RayObserver& each_ray,
                   const RunProgress& progress) {
    const BeamLayout& beam = setup.beam;
    const int n = beam.rays_across;
    const Vec3 direction = beam_direction(beam);
    const double plane_z = screen_z(setup);

    BeamRun run;
    run.rays_across = n;
    // A point skipped in the loop keeps this value, so the skip itself has nothing to record.
    run.outcomes.assign(static_cast<std::size_t>(n) * static_cast<std::size_t>(n),
                        RayOutcome{0.0, 0.0, 0, RayFate::outside_beam, false});

    const std::int64_t points = static_cast<std::int64_t>(n) * n;
    for (int row = 0; row < n; ++row) {
        if (progress && !progress(static_cast<std::int64_t>(row) * n, points)) {
            throw RunStopped();
        }
        const double y = grid_coordinate(beam, row);
        for (int column = 0; column < n; ++column) {
            const double x = grid_coordinate(beam, column);
            if (!in_beam(beam, x, y)) {
                continue;
            }
            const Vec3 start{x, y, 0.0};
            const TraceAnswer answer = host.trace(start, direction);
            RayOutcome& outcome = run.outcomes[static_cast<std::size_t>(row) * static_cast<std::size_t>(n) +
                                               static_cast<std::size_t>(column)];
            ++run.rays;

            std::optional<Vec3> on_screen;
            if (answer.result == trace_fail_code) {
                outcome.fate = RayFate::missed;
                ++run.missed;
            } else {
                const int facet = facet_of_normal(setup.geometry, answer.normal);
                FacetStats& stats = run.facets[static_cast<std::size_t>(facet - 1)];
                outcome.facet = static_cast<std::uint8_t>(facet);
                outcome.retried = off_the_given_line(start, direction, answer.position);
                ++stats.hits;
                if (outcome.retried) {
                    ++run.retried_hits;
                }
                if (answer.result != 0) {
                    outcome.fate = RayFate::internally_reflected;
                    ++stats.internally_reflected;
                    ++run.internally_reflected;
                } else {
                    const Vec3 travel = setup.mirror ? -answer.direction : answer.direction;
                    ++stats.left;
                    stats.deviation_sum += deviation_degrees(direction, travel);
                    on_screen = follow_to_plane(answer.position, travel, plane_z);
                    if (on_screen) {
                        outcome.fate = RayFate::reached_screen;
                        outcome.screen_x = on_screen->x;
                        outcome.screen_y = on_screen->y;
                        add_to_spot(stats, on_screen->x, on_screen->y);
                    } else {
                        outcome.fate = RayFate::away_from_screen;
                        ++run.away_from_screen;
                    }
                }
            }
            if (each_ray) {
                // The observer gets the address of the local answer, so it must copy what it wants
                // to keep.
                each_ray({run.rays - 1, row, column, start, outcome.facet, outcome.retried, &answer, on_screen});
            }
        }
    }
    // A false from this last call is ignored, as the trace is already complete.
    if (progress) {
        progress(points, points);
    }

    for (const RayOutcome& o : run.outcomes) {
        if (o.fate == RayFate::reached_screen) {
            // This fate is set only after a facet number was stored, so facet - 1 is a valid index
            // here.
            FacetStats& s = run.facets[o.facet - 1u];
            s.max_radius = std::max(s.max_radius, std::hypot(o.screen_x - s.centroid_x, o.screen_y - s.centroid_y));
        }
    }
    return run;
}

}  // namespace tolix::beam
