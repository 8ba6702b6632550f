#include "tools/kit/ray_grid.h"

namespace tolix::kit {

double grid_coordinate(const RayGrid& grid, int i) {
    if (grid.rays_across < 2) {
        return 0.0;
    }
    // An odd integer numerator keeps opposite lines exact negatives of each other.
    const double steps = static_cast<double>(grid.rays_across - 1);
    return (static_cast<double>(2 * i - (grid.rays_across - 1)) / steps) * (0.5 * grid.width);
}

double grid_pitch(const RayGrid& grid) {
    return grid.rays_across < 2 ? grid.width : grid.width / static_cast<double>(grid.rays_across - 1);
}

bool in_grid(const RayGrid& grid, double x, double y) {
    if (grid.shape == GridShape::square) {
        return true;
    }
    const double r = 0.5 * grid.width;
    // A hair of tolerance keeps the four rays on the rim at (±r, 0) and (0, ±r).
    return x * x + y * y <= r * r * (1.0 + 1e-12);
}

}  // namespace tolix::kit
