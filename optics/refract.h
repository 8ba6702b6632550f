// Snell's law in vector form at the facet hit; an outgoing index of the opposite sign mirrors.
#pragma once

namespace tolix::optics {

inline constexpr int refracted = 0;
inline constexpr int total_internal_reflection = -1;

// Bends (dir_x, dir_y, dir_z) in place at the unit normal, which points against the ray.
// Returns refracted (also for equal indices, direction untouched) or
// total_internal_reflection (direction untouched).
int refract(double index_before, double index_after, double& dir_x, double& dir_y, double& dir_z,
            double normal_x, double normal_y, double normal_z) noexcept;

}  // namespace tolix::optics
