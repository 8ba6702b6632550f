// The solvers, on the traced model: the base angles that put opposite pupils a wanted
// separation apart at the centre wavelength, found from the module's own answers (the
// pupils' foci on their arcs, the centre rays to the detector), with the thin-prism
// estimate beside them.
#pragma once

#include <string>

#include "tools/kit/progress.h"
#include "tools/pupils/bench_model.h"

namespace tolix::pupils {

// The separation a solution is held to: well inside the 0.01 pixel it promises.
inline constexpr double separation_tolerance_px = 1e-4;
// What it promises. Where the base angle's rounding moves the pupils by more than the
// tolerance (tens of millions of pixels apart, near grazing exit), the best angle tried is
// the solution when it lands within this.
inline constexpr double separation_promise_px = 0.01;

struct AngleSolution {
    bool solved;              // false: no base angle gives the separation (the reason below)
    double base_angle_deg;    // all four base angles of the first pyramid face
    double separation_px;     // the traced separation there: the mean of 1-3 and 2-4
    double thin_prism_deg;    // the thin-prism estimate
    int evaluations;          // traced models tried
    std::string problem;      // why not, when not solved; else empty
};

// The equal base angle of the first pyramid face (its offsets, cross tilts and every other
// face as the model has them).
// A meter, when given, counts the module's calls and may stop the search (kit::RunStopped).
AngleSolution solve_base_angle(const BenchModel& model, double separation_px, kit::StepMeter* meter = nullptr);

struct PairSolution {
    bool solved;
    double base_angle_deg;           // the first pyramid face's four base angles
    double second_base_angle_deg;    // the second's
    double separation_px;
    double band_motion_px;           // the largest movement of a pupil's centre across the band
    double thin_prism_deg;           // the thin-prism pair: the separation, and no movement
    double thin_prism_second_deg;    // between the band's ends (NaN when none exists)
    int evaluations;
    std::string problem;      // why not, when not solved; else empty
};

// For a stack of two pyramid faces (two glasses): of the pairs of equal base angles that
// give the separation, the one whose pupils move least across the band. The second angle
// may come out negative: that face is then a hollow.
PairSolution solve_glass_pair(const BenchModel& model, double separation_px, kit::StepMeter* meter = nullptr);

// The largest movement, over the four pupils, of a pupil's centre across the model's
// wavelengths, in pixels (NaN when a pupil is missing).
double band_motion_px(const BenchModel& model);

}  // namespace tolix::pupils
