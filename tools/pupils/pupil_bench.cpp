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

// The pyramid faces of the stack: two for a pair of glasses, whose base angles the pair
// solver finds together.
std::size_t pyramid_faces(const BenchModel& m) {
    std::size_t faces = 0;
    for (const Surface& surface : m.stack) {
        faces += surface.kind == SurfaceKind::pyramid ? 1 : 0;
    }
    return faces;
}

}  // namespace

BenchAnswer run_bench(const BenchModel& model, kit::StepMeter* meter) {
    BenchAnswer a{};
    a.model = model;
    StackTracer tracer(a.model, meter);
    a.pupils = trace_pupils(tracer, a.model.light.wavelengths_um);
    const Modulation& modulation = a.model.modulation;
    a.modulation = modulation_response(tracer, modulation.radius_lambda_over_d, modulation.points, modulation.sweep_tips);

    const double centre = a.model.light.centre_um;
    const std::vector<double>& w = a.pupils.wavelengths_um;
    std::size_t at_centre = w.size();
    for (std::size_t i = 0; i < w.size(); ++i) {
        if (w[i] == centre) {
            at_centre = i;
        }
    }
    if (at_centre < w.size()) {
        a.simulator = simulator_numbers(a.pupils, at_centre, modulation.radius_lambda_over_d);
    } else {
        a.simulator = simulator_numbers(trace_pupils(tracer, {centre}), 0, modulation.radius_lambda_over_d);
    }

    if (a.model.separation_px) {
        const double separation = *a.model.separation_px;
        SolverAnswer s{separation, solve_base_angle(a.model, separation, meter), std::nullopt};
        if (pyramid_faces(a.model) == 2) {
            s.glass_pair = solve_glass_pair(a.model, separation, meter);
        }
        a.solver = s;
    }
    if (a.model.tolerance) {
        a.tolerance = run_tolerance(a.model, *a.model.tolerance, meter);
    }
    return a;
}

BenchAnswer run_bench(const PupilOptions& options, kit::StepMeter* meter) {
    return run_bench(bench_model(options), meter);
}

}  // namespace tolix::pupils
