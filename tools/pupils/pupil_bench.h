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

struct SolverAnswer {
    double separation_px;                   // as asked
    AngleSolution base_angle;               // one equal base angle on the first pyramid face
    std::optional<PairSolution> glass_pair; // two glasses: the pair of base angles
};

struct BenchAnswer {
    BenchModel model;
    PupilReport pupils;
    ModulationResponse modulation;
    SimulatorNumbers simulator;
    std::optional<SolverAnswer> solver;       // when a separation is asked for
    std::optional<ToleranceReport> tolerance; // when the tolerances are asked for
};

// Every stage of the bench on a model that check_model accepts. A meter, when given, counts
// every call of the module (bench_module_calls estimates them) and may stop the run at any of
// them: kit::RunStopped, except in the Monte Carlo, which ends early and keeps the draws it made.
BenchAnswer run_bench(const BenchModel& model, kit::StepMeter* meter = nullptr);

// The same on the model of the options; throws OptionError when check_options refuses them.
BenchAnswer run_bench(const PupilOptions& options, kit::StepMeter* meter = nullptr);

}  // namespace tolix::pupils
