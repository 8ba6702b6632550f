#include "tools/preview/beam.h"

#include <cmath>
#include <numbers>

namespace tolix::preview {

Vec3 beam_direction(const BeamLayout& beam) {
    if (beam.tilt_x == 0.0 && beam.tilt_y == 0.0) {
        return {0.0, 0.0, 1.0};  // exactly along the axis
    }
    const double to_radians = std::numbers::pi / 180.0;
    const Vec3 d{std::tan(beam.tilt_x * to_radians), std::tan(beam.tilt_y * to_radians), 1.0};
    return (1.0 / length(d)) * d;
}

double grid_coordinate(const BeamLayout& beam, int i) {
    if (beam.rays_across < 2) {
        return 0.0;
    }
    // An odd integer numerator keeps opposite lines exact negatives of each other.
    const double steps = static_cast<double>(beam.rays_across - 1);
    return (static_cast<double>(2 * i - (beam.rays_across - 1)) / steps) * (0.5 * beam.width);
}

double grid_pitch(const BeamLayout& beam) {
    return beam.rays_across < 2 ? beam.width : beam.width / static_cast<double>(beam.rays_across - 1);
}

bool in_beam(const BeamLayout& beam, double x, double y) {
    if (beam.shape == BeamShape::square) {
        return true;
    }
    const double r = 0.5 * beam.width;
    // A hair of tolerance keeps the four rays on the rim at (±r, 0) and (0, ±r).
    return x * x + y * y <= r * r * (1.0 + 1e-12);
}

}  // namespace tolix::preview
