// The modulated sensor's response in the geometric limit: the focus runs round a circle
// about its point, and each pupil's flux is the share of the circle the module gives its
// facet. The signals are Sx = (I1 - I3) / sum I and Sy = (I2 - I4) / sum I.
#pragma once

#include <array>
#include <vector>

#include "tools/pupils/stack_tracer.h"

namespace tolix::pupils {

// The tip the slope at zero is taken over, either side, in modulation radii.
inline constexpr double slope_tip = 1e-3;

struct SweepRow {
    double tip;  // the circle's centre moved along +x, in modulation radii
    double sx;
    double sy;
};

struct ModulationResponse {
    double radius_lambda_over_d;   // as asked
    double radius_mm;              // lambda N at the centre wavelength, times that
    double wavelength_um;          // the centre wavelength
    int points;
    std::array<double, 4> shares;  // no tip: each facet's points over all points (one on a ridge half to each side)
    std::vector<SweepRow> sweep;   // tips from -2 to +2 modulation radii
    double slope_x;                // dSx / d tip at zero, per modulation radius, from the arcs' ends (the whole circle's)
    double slope_y;                // dSy / d tilt (the centre moved along +y) at zero, likewise
};

struct Signals {
    double sx;
    double sy;
};

Signals signals_of(const std::array<double, 4>& flux);

// For the tracer's first pyramid face, about its apex.
ModulationResponse modulation_response(StackTracer& tracer, double radius_lambda_over_d, int points, int tips);

}  // namespace tolix::pupils
