// The collimated beam the preview sends at the surface: a square grid of rays in the
// plane z = 0 through the apex (where a host hands a ray to the surface), all with one
// direction. A round beam keeps the rays of the grid that lie inside its circle.
#pragma once

#include "tools/kit/geometry.h"
#include "tools/kit/ray_grid.h"

namespace tolix::beam {

using namespace kit;

using BeamShape = GridShape;

struct BeamLayout {
    BeamShape shape;
    double width;     // side of the square, or diameter of the circle
    int rays_across;  // rays along each side of the grid, the edges included
    double tilt_x;    // degrees: the direction leans towards +x by this angle in the xz plane
    double tilt_y;    // degrees: and towards +y by this angle in the yz plane
};

// The grid the beam's rays start on.
inline RayGrid start_grid(const BeamLayout& beam) { return {beam.shape, beam.width, beam.rays_across}; }

// The unit direction (tan tilt_x, tan tilt_y, 1) / length.
Vec3 beam_direction(const BeamLayout& beam);

// The x (or y) of grid line i, from -width/2 to +width/2; 0 for a single ray.
// Lines i and rays_across - 1 - i lie exactly opposite each other.
inline double grid_coordinate(const BeamLayout& beam, int i) { return kit::grid_coordinate(start_grid(beam), i); }

// Distance between neighbouring grid lines (the beam width for a single ray).
inline double grid_pitch(const BeamLayout& beam) { return kit::grid_pitch(start_grid(beam)); }

inline bool in_beam(const BeamLayout& beam, double x, double y) { return kit::in_grid(start_grid(beam), x, y); }

}  // namespace tolix::beam
