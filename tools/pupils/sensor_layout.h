// How the four pupils stand on the detector, as the designer names it, and the signals read
// from them in that layout.
//
// square: the pyramid turned by 45 degrees about the axis, its facets the focal plane's
//         quadrants (facet 1 (+x,+y), 2 (-x,+y), 3 (-x,-y), 4 (+x,-y)) and the four pupils in
//         a 2 x 2 square aligned with the detector's rows. The camera images each quadrant
//         point-inverted: pupil 1 lands at (-x,-y). Sx sets the +x facets against the -x ones,
//         Sy the +y against the -y, as the AO simulators form them:
//         Sx = (I1 + I4 - I2 - I3) / sum I, Sy = (I1 + I2 - I3 - I4) / sum I.
// axes:   the pyramid not turned, facet 1 on +x, 2 on +y, 3 on -x, 4 on -y, the pupils on the
//         detector's axes in a diamond; Sx = (I1 - I3) / sum I, Sy = (I2 - I4) / sum I.
//
// Either way a tip that moves the focus towards +x gives Sx > 0, and one towards +y Sy > 0.
// A turn given beside the layout turns the pyramid by that instead; the signals stay the
// layout's.
#pragma once

#include <array>
#include <optional>
#include <string>

namespace tolix::pupils {

enum class SensorLayout {
    square,
    axes,
};

// "square", "axes": the spelling of --layout.
const char* layout_name(SensorLayout layout);
std::optional<SensorLayout> layout_named(const std::string& name);

// The pyramid's turn about the axis the layout stands for, in degrees: 45 or 0.
double layout_turn_deg(SensorLayout layout);

// Each facet's weight in Sx and in Sy (facets 1..4): +1, -1 or 0; the sum of the
// fluxes is the denominator of both.
struct SignalWeights {
    std::array<double, 4> sx;
    std::array<double, 4> sy;
};

SignalWeights signal_weights(SensorLayout layout);

// "Sx = (I1 + I4 - I2 - I3)/sum": as the tables and the picture write them, with `minus` and
// `over` as a reader sees them ("-" and "/sum" in a terminal's table, "−" and " / ΣI" in the
// picture).
std::string signal_formula(SensorLayout layout, char axis, const std::string& minus, const std::string& over);

// Where a direction in a plane normal to z points, as a designer reads it: "+x", "-y" within
// 22.5 degrees of an axis, else its quadrant "+x +y"; "" for a direction that does not exist.
std::string side_name(double angle_deg, const std::string& minus = "-");

}  // namespace tolix::pupils
