// The beam through the surface: one Trace request per ray, then each ray that leaves the
// surface followed in a straight line to the screen.
//
// A positive index after the surface refracts: the ray goes on towards +z and the screen
// stands at z = +distance. A negative one makes the surface a mirror: the module answers
// with the mirror image of the direction reversed in sign, as a host expects, so the ray
// really travels back along the negation of that answer, to a screen at z = -distance.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "tools/beam/beam.h"
#include "tools/kit/facet_geometry.h"
#include "tools/kit/geometry.h"
#include "tools/kit/host_session.h"
#include "tools/kit/progress.h"

namespace tolix::beam {

enum class RayFate : std::uint8_t {
    outside_beam,          // a grid point outside a round beam: never traced
    missed,                // no facet, also after the module's retry
    internally_reflected,  // hit a facet and did not leave it
    away_from_screen,      // left the surface away from the screen
    reached_screen,
};

struct RayOutcome {
    double screen_x;
    double screen_y;
    std::uint8_t facet;  // 0 for none
    RayFate fate;
    bool retried;        // the module's retry from a jittered start made the hit
};

struct FacetStats {
    std::int64_t hits = 0;                  // rays the module gave to this facet
    std::int64_t internally_reflected = 0;  // of those, the ones that did not leave
    std::int64_t left = 0;                  // of those, the ones that left the surface
    std::int64_t reached_screen = 0;
    double deviation_sum = 0.0;             // degrees, over the rays that left
    double centroid_x = 0.0;                // running mean over the rays on the screen
    double centroid_y = 0.0;
    double squared_radius_sum = 0.0;        // about the running mean
    double max_radius = 0.0;
};

struct BeamRun {
    int rays_across = 0;
    std::vector<RayOutcome> outcomes;  // rays_across x rays_across, row-major, row j at y_j
    std::int64_t rays = 0;             // rays traced, inside the beam
    std::int64_t missed = 0;
    std::int64_t retried_hits = 0;
    std::int64_t internally_reflected = 0;
    std::int64_t away_from_screen = 0;
    std::array<FacetStats, 4> facets{};
};

struct TraceSetup {
    BeamLayout beam;
    double screen_distance;
    bool mirror;  // index after the surface below zero
    FacetGeometry geometry;
};

double screen_z(const TraceSetup& setup);

// Where a ray from `from` along `travel` crosses the plane z = plane_z, if it goes there.
std::optional<Vec3> follow_to_plane(Vec3 from, Vec3 travel, double plane_z);

// A traced ray as the module answered it, for an observer of the trace (the CSV, or the
// page keeping the answers).
struct TracedRay {
    std::int64_t ray;
    int row;
    int column;
    Vec3 start;
    int facet;  // 0 for none
    bool retried;
    const TraceAnswer* answer;
    std::optional<Vec3> screen_point;
};

// Told of every traced ray as it is answered (for the CSV, or to keep the answers).
using RayObserver = std::function<void(const TracedRay&)>;

// Either may be empty. The progress is told before each row of the grid, and at the end; a
// false there stops the trace (RunStopped).
BeamRun trace_beam(HostSession& host, const TraceSetup& setup, const RayObserver& each_ray,
                   const RunProgress& progress);

}  // namespace tolix::beam
