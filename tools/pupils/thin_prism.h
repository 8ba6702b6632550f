// The thin-prism estimate the solvers are shown beside: each pyramid face a thin prism of
// its base angle, deviating by (n after - n before) times it, and the centre ray followed
// paraxially (flat faces by n u = n' u', the lens by u' = u - y / f) to the detector. This
// is the formula the Fourier-optics simulators' phase masks stand on, not the traced model.
#pragma once

#include <vector>

#include "tools/pupils/bench_model.h"

namespace tolix::pupils {

// Where pupil 1's centre ray lands along x, in millimetres, with each pyramid face of the
// stack (in order) one thin prism of this tilt (radians) at lambda_um.
double thin_prism_landing(const BenchModel& model, const std::vector<double>& tilts_rad, double lambda_um);

// The estimates below take a face's facets as one thin prism of their mean tilt, base
// angle plus offset, and answer base angles that keep the offsets as the model has them.

// The equal base angle (degrees) of the first pyramid face that puts opposite pupils
// separation_px apart at the centre wavelength, the other faces' base angles as given.
double thin_prism_base_angle(const BenchModel& model, double separation_px);

struct ThinPrismPair {
    double base_angle_deg;         // the first pyramid face
    double second_base_angle_deg;  // the second; NaN (both) when no pair holds both conditions
};

// The base angles of the first two pyramid faces that give the separation at the centre
// wavelength and the same landing at the band's two ends.
ThinPrismPair thin_prism_pair(const BenchModel& model, double separation_px);

}  // namespace tolix::pupils
