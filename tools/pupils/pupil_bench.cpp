/*
 * Runs the bench's stages on one tracer in a fixed order: pupils, modulation response, simulator
 * numbers, then the tolerances if the model has them. The overload for options builds the model,
 * lets the solvers go first when asked, and passes either the options' model or the solved one to
 * the other overload.
 */
#include "tools/pupils/pupil_bench.h"

#include <cmath>

namespace tolix::pupils {

namespace {

SimulatorNumbers simulator_numbers(const PupilReport& r, std::size_t w, double modulation) {
    SimulatorNumbers s{r.wavelengths_um[w], 0.0, NAN, modulation};
    for (int facet = 1; facet <= 4; ++facet) {
        s.pupil_diameter_px += 0.25 * r.pupil(w, facet).diameter_px;
    }
    // Separations come wavelength by wavelength, the two opposite pairs first.
    s.separation_px = 0.5 * (r.separations[w * 6].centre_px + r.separations[w * 6 + 1].centre_px);
    return s;
}

}  // namespace

BenchAnswer run_bench(const BenchModel& model, kit::StepMeter* meter) {
    BenchAnswer a{};
    a.model = model;
    StackTracer tracer(a.model, meter);
    // This goes before the modulation response and leaves the tracer at the centre wavelength.
    a.pupils = trace_pupils(tracer, a.model.light.wavelengths_um);
    const Modulation& modulation = a.model.modulation;
    a.modulation = modulation_response(tracer, modulation.radius_lambda_over_d, modulation.points, modulation.sweep_tips);

    const double centre = a.model.light.centre_um;
    const std::vector<double>& w = a.pupils.wavelengths_um;
    std::size_t at_centre = w.size();
    for (std::size_t i = 0; i < w.size(); ++i) {
        // The exact comparison finds the centre only where the band traces it: a band of 4 steps
        // does, one of 3 does not.
        if (w[i] == centre) {
            at_centre = i;
        }
    }
    if (at_centre < w.size()) {
        a.simulator = simulator_numbers(a.pupils, at_centre, modulation.radius_lambda_over_d);
    } else {
        // One wavelength, so index 0; only the numbers are kept, not this extra report's warnings.
        a.simulator = simulator_numbers(trace_pupils(tracer, {centre}), 0, modulation.radius_lambda_over_d);
    }

    if (a.model.tolerance) {
        a.tolerance = run_tolerance(a.model, *a.model.tolerance, meter);
    }
    return a;
}

BenchAnswer run_bench(const PupilOptions& options, kit::StepMeter* meter) {
    const BenchModel model = bench_model(options);
    if (!model.solver.asked()) {
        return run_bench(model, meter);
    }
    SolverAnswer solver = solve_design(model, meter);
    std::optional<BenchModel> solved;
    if (!solver.solved.empty()) {
        solved = bench_model(with_solved(options, solver));
        solver.fit = design_fit(*solved, meter);
    }
    solver.applied = options.apply && solved.has_value();
    BenchAnswer a = run_bench(solver.applied ? *solved : model, meter);
    if (solver.fit && !solver.fit->fits) {
        BenchWarning w{WarningKind::design_beyond_detector, 0, 0, model.light.centre_um, 0, solver.fit->gap_px,
                       MissingReason::none};
        w.pupil_px = solver.fit->pupil_px;
        w.span_px = solver.fit->span_px;
        w.detector_px = {static_cast<double>(model.detector.pixels_x), static_cast<double>(model.detector.pixels_y)};
        // Added after the run, whose answer starts with a warning list of its own; it is given
        // whether or not the solved design was applied.
        a.pupils.warnings.push_back(w);
    }
    a.solver = std::move(solver);
    return a;
}

}  // namespace tolix::pupils
