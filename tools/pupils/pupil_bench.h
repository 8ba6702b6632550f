// The pupil bench as a whole: where a pyramid sensor's four pupils land on the detector,
// the modulated response, the solvers and the tolerances, for one set of options. Plain
// structs and vectors, no text: the command line, the page and the Python package each
// write them in their own way.
//
// Detector coordinates are millimetres, or pixels, from the detector's centre on the axis;
// x and y as in the pyramid's own coordinates (facet 1 on +x, facet 2 on +y).
#pragma once

#include <optional>

#include "tools/kit/progress.h"
#include "tools/pupils/bench_model.h"
#include "tools/pupils/bench_size.h"
#include "tools/pupils/glass_table.h"
#include "tools/pupils/modulation.h"
#include "tools/pupils/pupil_images.h"
#include "tools/pupils/pupil_options.h"
#include "tools/pupils/solved_design.h"
#include "tools/pupils/solvers.h"
#include "tools/pupils/thin_prism.h"
#include "tools/pupils/tolerance.h"

namespace tolix::pupils {

// What a Fourier-optics pyramid simulator takes, at the centre wavelength.
struct SimulatorNumbers {
    double wavelength_um;
    double pupil_diameter_px;       // the mean of the pupils' diameters
    double separation_px;           // centre to centre of opposite pupils, the mean of 1-3 and 2-4
    double modulation_lambda_over_d;
};

struct BenchAnswer {
    BenchModel model;
    PupilReport pupils;
    ModulationResponse modulation;
    SimulatorNumbers simulator;
    std::optional<SolverAnswer> solver;       // when a pupil's size or a distance between the pupils is asked for
    std::optional<ToleranceReport> tolerance; // when the tolerances are asked for
};

// Every stage of the bench on a model that check_model accepts, the solvers aside. A meter,
// when given, counts every call of the module (bench_module_calls estimates them) and may stop
// the run at any of them: kit::RunStopped, except in the Monte Carlo, which ends early and
// keeps the draws it made.
BenchAnswer run_bench(const BenchModel& model, kit::StepMeter* meter = nullptr);

// The solvers for what the options fix, when asked (solve_design, the solved design's fit
// to the detector, and a warning when it does not), then every stage on the model of the
// options, or with apply on the solved design's (with_solved), the meter counting all of it;
// throws OptionError when check_options refuses them.
BenchAnswer run_bench(const PupilOptions& options, kit::StepMeter* meter = nullptr);

}  // namespace tolix::pupils
