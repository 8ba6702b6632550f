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

ToleranceDraws tolerance_draws(const PupilOptions& o) {
    return {o.draws, o.seed, o.base_angle_sigma_arcsec, o.cross_tilt_sigma_arcsec, o.focus_sigma_um};
}

BenchAnswer run_bench(const PupilOptions& options, kit::StepMeter* meter) {
    if (auto problem = check_options(options)) {
        throw OptionError(*problem);
    }
    BenchAnswer a{};
    a.options = options;
    a.model = bench_model(options);
    StackTracer tracer(a.model, meter);
    a.pupils = trace_pupils(tracer, a.model.light.wavelengths_um);
    a.modulation = modulation_response(tracer, options.modulation, options.modulation_points, options.sweep_tips);

    const double centre = a.model.light.centre_um;
    const std::vector<double>& w = a.pupils.wavelengths_um;
    std::size_t at_centre = w.size();
    for (std::size_t i = 0; i < w.size(); ++i) {
        if (w[i] == centre) {
            at_centre = i;
        }
    }
    if (at_centre < w.size()) {
        a.simulator = simulator_numbers(a.pupils, at_centre, options.modulation);
    } else {
        a.simulator = simulator_numbers(trace_pupils(tracer, {centre}), 0, options.modulation);
    }

    if (options.separation_px) {
        SolverAnswer s{*options.separation_px, solve_base_angle(a.model, *options.separation_px, meter), std::nullopt};
        if (options.preset == Preset::two_glasses) {
            s.glass_pair = solve_glass_pair(a.model, *options.separation_px, meter);
        }
        a.solver = s;
    }
    if (options.tolerance) {
        a.tolerance = run_tolerance(a.model, tolerance_draws(options), meter);
    }
    return a;
}

}  // namespace tolix::pupils
