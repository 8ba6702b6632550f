// What the pupil bench's tests share: options for one case and the pupils they give,
// traced through the module exactly as the bench traces them.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "tools/pupils/pupil_bench.h"

namespace tolix::pupils::testing {

// The module converts degrees with pi taken as 3.141592654; closed forms in the tests use
// the same value so that they can be held to a tight tolerance.
inline constexpr double module_pi = 3.141592654;
inline double module_radians(double degrees) { return (degrees / 180.0) * module_pi; }

inline SurfaceAngles equal_facets(double base_angle) {
    return {{base_angle, base_angle, base_angle, base_angle}, {0, 0, 0, 0}, {0, 0, 0, 0}};
}

// The options' pupils at their wavelengths, or a failed test when the options are refused.
inline PupilReport pupils_of(const PupilOptions& o) {
    if (auto problem = check_options(o)) {
        ADD_FAILURE() << problem->option << ": " << problem->reason;
        throw std::invalid_argument(problem->option);
    }
    StackTracer tracer(bench_model(o));
    return trace_pupils(tracer, tracer.model().light.wavelengths_um);
}

inline double px_distance(Point2 a, Point2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace tolix::pupils::testing
