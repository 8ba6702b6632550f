#include "tools/preview/preview_options.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <sstream>

namespace tolix::preview {

namespace {

std::string shown(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

// Whether any point of the grid lies in the beam: a round beam of two rays across keeps
// only the four corners of its square, all outside the circle.
bool beam_holds_a_ray(const BeamLayout& beam) {
    for (int row = 0; row < beam.rays_across; ++row) {
        for (int column = 0; column < beam.rays_across; ++column) {
            if (in_beam(beam, grid_coordinate(beam, column), grid_coordinate(beam, row))) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

PreviewOptions default_options(const SurfaceAngles& surface_defaults) {
    PreviewOptions o{};
    o.angles = surface_defaults;
    o.index_before = 1.0;
    o.index_after = 1.5;
    o.mirror = false;
    o.beam = {BeamShape::square, 2.0, 101, 0.0, 0.0};
    o.screen_distance = 20.0;
    o.output = "tolix-preview.svg";
    return o;
}

std::string check_options(const PreviewOptions& o) {
    static const char* const angle_names[3] = {"b", "db", "dt"};
    const std::array<double, 4>* tables[3] = {&o.angles.base_angle, &o.angles.base_offset, &o.angles.cross_tilt};
    for (std::size_t t = 0; t < 3; ++t) {
        for (std::size_t k = 0; k < 4; ++k) {
            const double v = (*tables[t])[k];
            if (!std::isfinite(v)) {
                return "--angle-" + std::string(angle_names[t]) + std::to_string(k + 1) +
                       ": an angle must be a finite number of degrees, not " + shown(v);
            }
        }
    }
    if (!std::isfinite(o.index_before) || !(o.index_before > 0.0)) {
        return "--index-before: the index must be a positive finite number, not " + shown(o.index_before);
    }
    if (!o.mirror && (!std::isfinite(o.index_after) || o.index_after == 0.0)) {
        return "--index-after: the index must be a finite number other than 0 (negative mirrors), not " +
               shown(o.index_after);
    }
    if (!std::isfinite(o.beam.width) || !(o.beam.width > 0.0)) {
        return "--beam-width: the width must be a positive finite length, not " + shown(o.beam.width);
    }
    if (o.beam.rays_across < 1 || o.beam.rays_across > max_rays_across) {
        return "--rays: the rays across must be a whole number from 1 to " + std::to_string(max_rays_across) +
               ", not " + std::to_string(o.beam.rays_across);
    }
    if (!beam_holds_a_ray(o.beam)) {
        return "--rays: a round beam of " + std::to_string(o.beam.rays_across) +
               " rays across holds no ray (its grid points all lie outside the circle): take 1, or 3 or more";
    }
    if (!(std::fabs(o.beam.tilt_x) < 90.0)) {
        return "--tilt-x: the tilt must lie strictly between -90 and 90 degrees, not " + shown(o.beam.tilt_x);
    }
    if (!(std::fabs(o.beam.tilt_y) < 90.0)) {
        return "--tilt-y: the tilt must lie strictly between -90 and 90 degrees, not " + shown(o.beam.tilt_y);
    }
    if (!std::isfinite(o.screen_distance) || !(o.screen_distance > 0.0)) {
        return "--screen: the distance must be a positive finite length, not " + shown(o.screen_distance);
    }
    if (o.output.empty()) {
        return "--output: the file name must not be empty";
    }
    return "";
}

PreviewOptions settled(PreviewOptions o) {
    if (o.mirror) {
        o.index_after = -o.index_before;
    }
    return o;
}

}  // namespace tolix::preview
