// Prints each simulator's snippet for two designs, for simulator_snippets_test.py: an
// imperfect pyramid in N-BK7 on a square detector, and one of a fixed index on a wide one.
// Each snippet follows a line "=== KEY DESIGN".
#include <cstdio>

#include "tools/pupils/simulator_parameters.h"

int main() {
    using namespace tolix::pupils;
    const double h = 30.3;
    SimulatorInput in;
    in.pupils = {TracedPupil{{-h, -h}, 56.2}, TracedPupil{{h + 0.8, -h + 0.8}, 56.2}, TracedPupil{{h, h}, 56.2},
                 TracedPupil{{-h, h}, 56.2}};
    in.detector_width_px = 120;
    in.detector_height_px = 120;
    in.wavelength_um = 0.842;
    in.modulation_lambda_over_d = 3.0;
    in.modulation_points = 48;
    in.telescope_diameter_m = 6.5;
    in.pyramid_turn_deg = 45.0;
    in.index = pyramid_index(Medium::of_glass(*find_glass("N-BK7")));
    for (const SimulatorParameters& p : all_simulator_parameters(in)) {
        std::printf("=== %s sellmeier\n%s", simulator_key(p.simulator), p.snippet.c_str());
    }
    in.detector_width_px = 128;
    in.detector_height_px = 96;
    in.index = pyramid_index(Medium::of_index(1.45));
    for (const SimulatorParameters& p : all_simulator_parameters(in)) {
        std::printf("=== %s fixed\n%s", simulator_key(p.simulator), p.snippet.c_str());
    }
    return 0;
}
