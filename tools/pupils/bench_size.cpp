#include "tools/pupils/bench_size.h"

#include <algorithm>

#include "tools/kit/ray_grid.h"
#include "tools/pupils/facet_arcs.h"
#include "tools/pupils/pupil_images.h"

namespace tolix::pupils {

namespace {

// A circle's arcs with their ends halved: its points, and about 48 halvings at each of the
// four changes between facets, with two looks beside each.
double halved_circle(double points) { return points + 4.0 * (48.0 + 2.0); }

// The rays of a pupil's round grid, as trace_one_pupil traces them: in each row the columns
// from the first inside the circle to its mirror image (opposite columns lie at exactly
// opposite x), the first found by halving.
double grid_rays(const Light& light) {
    const kit::RayGrid grid{kit::GridShape::round, pupil_grid_diameter(light), light.pupil_rays};
    const int n = grid.rays_across;
    std::int64_t rays = 0;
    for (int row = 0; row < n; ++row) {
        const double y = kit::grid_coordinate(grid, row);
        const auto inside = [&](int column) { return kit::in_grid(grid, kit::grid_coordinate(grid, column), y); };
        int lo = 0;
        int hi = (n - 1) / 2;  // the middle column, or the left one of the two middle ones
        if (!inside(hi)) {
            continue;
        }
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            if (inside(mid)) {
                hi = mid;
            } else {
                lo = mid + 1;
            }
        }
        rays += n - 2 * lo;
    }
    return static_cast<double>(rays);
}

// Typical lengths of the solvers' searches: the models the base-angle solver traces, and the
// pair solver's trials (its scan and its golden-section search) with the models each traces;
// the focal lengths the focal-length solver tries, and its rounds in turn with the base angles
// (the last finds the focal length holding at once, the angles solved one round fewer).
constexpr double base_angle_models = 4.0;
constexpr double pair_trials = 21.0 + 2.0 + 40.0;
constexpr double models_per_trial = 3.5;
constexpr double focal_lengths = 4.0;
constexpr double solver_rounds = 3.0;

}  // namespace

std::int64_t bench_module_calls(const BenchModel& m) {
    const double wavelengths = static_cast<double>(m.light.wavelengths_um.size());
    double faces = 0.0;
    for (const Surface& s : m.stack) {
        faces += s.kind == SurfaceKind::pyramid ? 1.0 : 0.0;
    }
    const double focus_circle = halved_circle(focus_circle_points);

    // The pupils: each image's centre ray, grid and rim through every face, after the circle
    // about the apex.
    const double pupils = focus_circle + 4.0 * wavelengths * faces * (1.0 + grid_rays(m.light) + rim_rays);
    // The response: the circle once untipped and once per tip, two looks beside each point near
    // a ridge, and the four circles of the slopes, halved.
    const Modulation& modulation = m.modulation;
    const double slope_points = std::max(modulation.points, focus_circle_points);
    const double response =
        (modulation.sweep_tips + 1.0) * (modulation.points + 8.0) + 4.0 * halved_circle(slope_points);
    // A model's landings: its circle about the apex, then the four centre rays; with the
    // pupils' rims for a gap, a pupil's size and the solved design's fit.
    const double model = focus_circle + 4.0 * faces;
    const double rims = 4.0 * faces * rim_rays;
    double solvers = 0.0;
    const SolverTargets& aims = m.solver;
    if (aims.asked()) {
        const bool gap = aims.separation && aims.separation->kind == SeparationKind::gap;
        const double measured = gap ? model + rims : model;
        // The base angle, or for two faces the pair and the equal base angle beside it.
        double angles = base_angle_models * measured + (gap ? model + rims : 0.0);
        if (faces == 2.0) {
            angles += pair_trials * (models_per_trial * measured + 4.0 * faces * wavelengths);
        }
        const double focal = focus_circle + (1.0 + focal_lengths) * (4.0 * faces + rims);
        if (aims.pupil_px && aims.separation) {
            solvers = solver_rounds * focal + (solver_rounds - 1.0) * angles;
        } else {
            solvers = aims.pupil_px ? focal : angles;
        }
        solvers += model + rims;  // the fit
    }
    const double tolerance = m.tolerance ? model + m.tolerance->draws * model : 0.0;
    return static_cast<std::int64_t>(pupils + response + solvers + tolerance);
}

}  // namespace tolix::pupils
