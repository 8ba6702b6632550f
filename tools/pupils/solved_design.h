// The solvers run for what the designer fixed, and the design they make: the pupil's size
// solves the lens's focal length first, then a distance between the pupils the base angle
// on it (for two glasses the pair of base angles), and as the base angle squeezes the
// pupils a little along their deviation, the two again in turn until the focal length
// holds on the solved angles. Where the given angles leave no focal length (a facet
// without a pupil), the angles are solved first, on the given focal length. The solved design is a set of option values, which apply
// writes in place of the given ones.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/pupils/solvers.h"
#include "tools/pupils/stack_tracer.h"

namespace tolix::pupils {

// One value of the solved design, by the option that holds it.
struct SolvedValue {
    std::string option;  // "lens-focal-length", "angle-b1" .. "angle-b4", "second-angle-b1" ..
    double value;
    double given;        // the model's own
};

// The solved design's four pupils against the detector, at the centre wavelength.
struct DesignFit {
    bool fits;          // every pupil inside the detector's pixels
    double pupil_px;    // the pupils' mean diameter
    double gap_px;      // the mean gap between neighbouring pupils' edges
    Point2 span_px;     // the pixels the four pupils need across x and across y, the detector centred on the axis
};

struct SolverAnswer {
    SolverTargets asked;
    std::optional<FocalSolution> focal_length;  // with a pupil's size: the last round's, its evaluations all rounds'
    int rounds = 0;                             // focal length and base angles solved in turn
    double angles_focal_length_mm;              // the focal length the base angles are solved on
    std::optional<AngleSolution> base_angle;    // with a distance between the pupils: one face's equal base angle
                                                // (with two faces the other's as given)
    std::optional<PairSolution> glass_pair;     // and with two pyramid faces, the pair
    std::vector<SolvedValue> solved;            // the solved focal length, and the pair for two faces or else the base angle
    bool applied = false;                       // the bench's answers are the solved design's
    std::optional<DesignFit> fit;               // when anything is solved
};

// The solvers for the model's aims (SolverTargets::asked), the focal length first, in turn
// with the base angles up to max_solver_rounds times.
inline constexpr int max_solver_rounds = 8;
// A meter, when given, counts the module's calls and may stop them (kit::RunStopped), here and
// in design_fit.
SolverAnswer solve_design(const BenchModel& model, kit::StepMeter* meter = nullptr);

// The options with the solved values written in place of the given ones by their options'
// rows, apply cleared: the solved design as a design of its own.
PupilOptions with_solved(const PupilOptions& options, const SolverAnswer& solver);

// Where the model's four pupils stand at the centre wavelength, against its detector; none
// when a pupil is missing there.
std::optional<DesignFit> design_fit(const BenchModel& model, kit::StepMeter* meter = nullptr);

}  // namespace tolix::pupils
