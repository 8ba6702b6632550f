// The thin-lens estimate the focal-length solver is shown beside: the pupil, D across at
// its reduced distance u before the lens (each stretch of glass counted as its length over
// its index at the centre wavelength), is imaged by an ideal thin lens of focal length f at
// v = 1 / (1/f - 1/u) behind it, magnified v/u: D f / (u - f) across. Paraxial, the facets
// taken as a plate: the traced pupils differ from it by what the pyramid's prisms squeeze.
#pragma once

#include "tools/pupils/bench_model.h"

namespace tolix::pupils {

// The focal length, in millimetres, that makes the pupil's image pupil_px across: u P / (D + P),
// or for a telecentric beam (its image f/N across in the focal plane) N P.
double thin_lens_focal_length(const BenchModel& model, double pupil_px);

}  // namespace tolix::pupils
