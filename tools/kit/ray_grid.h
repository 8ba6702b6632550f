// A square grid of ray starts in a plane normal to z, centred on the axis, its edges
// included; a round grid keeps the points that lie inside its circle. The beam
// starts on one, and so does the pupil bench's pupil.
#pragma once

namespace tolix::kit {

enum class GridShape { square, round };

struct RayGrid {
    GridShape shape;
    double width;     // side of the square, or diameter of the circle
    int rays_across;  // points along each side, the edges included
};

// The x (or y) of grid line i, from -width/2 to +width/2; 0 for a single ray.
// Lines i and rays_across - 1 - i lie exactly opposite each other.
double grid_coordinate(const RayGrid& grid, int i);

// Distance between neighbouring grid lines (the width for a single ray).
double grid_pitch(const RayGrid& grid);

bool in_grid(const RayGrid& grid, double x, double y);

}  // namespace tolix::kit
