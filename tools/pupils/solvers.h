// The solvers, on the traced model: the lens focal length that makes the pupils a wanted
// number of pixels across, and the base angles that put the pupils a wanted distance apart
// at the centre wavelength, found from the module's own answers (the pupils' foci on their
// arcs, the centre rays and the rims to the detector), with the thin-lens and thin-prism
// estimates beside them.
#pragma once

#include <optional>
#include <string>

#include "tools/kit/progress.h"
#include "tools/pupils/bench_model.h"

namespace tolix::pupils {

// What a solution is held to: well inside the 0.01 pixel it promises.
inline constexpr double solver_tolerance_px = 1e-4;
// What it promises. Where rounding of the value solved for moves the pupils by more than the
// tolerance (the base angle, tens of millions of pixels apart, near grazing exit), the best
// value tried is the solution when it lands within this.
inline constexpr double solver_promise_px = 0.01;

struct FocalSolution {
    bool solved;              // false: no focal length gives the pupil's size (the reason below)
    double focal_length_mm;   // the lens's
    double pupil_px;          // the traced diameter there: the mean of the four pupils'
    double thin_lens_mm;      // the thin-lens estimate
    int evaluations;          // traced focal lengths tried
    std::string problem;      // why not, when not solved; else empty
};

// The lens's focal length that makes the pupils' images pupil_px across at the centre
// wavelength (the mean of the four pupils' diameters), with the detector in the pupil's
// image for each focal length tried. It is searched below the pupil's reduced distance
// before the lens, beyond which the pupil has no real image, from the thin-lens estimate or
// from `start_mm` (the answer is then `start_mm` itself when it already holds).
// A meter, when given, counts the module's calls and may stop the search (kit::RunStopped),
// here and in the solvers below.
FocalSolution solve_focal_length(const BenchModel& model, double pupil_px,
                                 std::optional<double> start_mm = std::nullopt, kit::StepMeter* meter = nullptr);

struct AngleSolution {
    bool solved;              // false: no base angle gives the distance (the reason below)
    double base_angle_deg;    // all four base angles of the first pyramid face
    double separation_px;     // the traced separation there: the mean of 1-3 and 2-4
    double thin_prism_deg;    // the thin-prism estimate
    int evaluations;          // traced models tried
    std::string problem;      // why not, when not solved; else empty
    double target_px;         // the traced distance asked for (separation_px for opposite pupils)
};

// The equal base angle of the first pyramid face (its offsets, cross tilts and every other
// face as the model has them).
AngleSolution solve_base_angle(const BenchModel& model, SeparationTarget target, kit::StepMeter* meter = nullptr);

struct PairSolution {
    bool solved;
    double base_angle_deg;           // the first pyramid face's four base angles
    double second_base_angle_deg;    // the second's
    double separation_px;            // opposite pupils' centres, traced
    double band_motion_px;           // the largest movement of a pupil's centre across the band
    double thin_prism_deg;           // the thin-prism pair: the separation, and no movement
    double thin_prism_second_deg;    // between the band's ends (NaN when none exists)
    int evaluations;
    std::string problem;      // why not, when not solved; else empty
    double target_px;         // the traced distance asked for
};

// For a stack of two pyramid faces (two glasses): of the pairs of equal base angles that
// give the distance, the one whose pupils move least across the band. The second angle
// may come out negative: that face is then a hollow.
PairSolution solve_glass_pair(const BenchModel& model, SeparationTarget target, kit::StepMeter* meter = nullptr);

// The largest movement, over the four pupils, of a pupil's centre across the model's
// wavelengths, in pixels (NaN when a pupil is missing).
double band_motion_px(const BenchModel& model);

}  // namespace tolix::pupils
