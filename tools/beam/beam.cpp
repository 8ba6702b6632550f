/*
 * Turns the two tilt angles from degrees into slopes against a z of 1, then scales the result to
 * unit length.
 */
#include "tools/beam/beam.h"

#include <cmath>
#include <numbers>

namespace tolix::beam {

Vec3 beam_direction(const BeamLayout& beam) {
    if (beam.tilt_x == 0.0 && beam.tilt_y == 0.0) {
        return {0.0, 0.0, 1.0};  // exactly along the axis
    }
    const double to_radians = std::numbers::pi / 180.0;
    const Vec3 d{std::tan(beam.tilt_x * to_radians), std::tan(beam.tilt_y * to_radians), 1.0};
    return (1.0 / length(d)) * d;
}

}  // namespace tolix::beam
