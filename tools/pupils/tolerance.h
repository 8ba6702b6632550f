// The tolerances: a seeded Monte Carlo of polishing and alignment errors. Each draw gives
// every facet of every pyramid face a base-angle offset and a cross tilt (normal, standard
// deviations in arcseconds, added to the angles as given) and moves the focus off the apex
// (normal in x and in y, standard deviation in micrometres). Each pupil is then traced
// through the point of its facet's sector nearest to the moved focus (pupil_foci), and its
// centre ray at the centre wavelength lands against the undisturbed one: the pupil's
// misregistration.
//
// The same seed gives the same draws on every machine: the generator is the standard's
// mt19937_64 and the normal deviates are formed here (Box-Muller), not by a library's
// distribution.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tools/kit/progress.h"
#include "tools/pupils/bench_model.h"
#include "tools/pupils/stack_tracer.h"

namespace tolix::pupils {

struct PupilTolerance {
    int facet;
    double rms_px;        // root mean square of the misregistration's length
    double p95_px;        // its 95th percentile (nearest rank)
    int missing_draws;    // draws in which the pupil had no arc or its centre ray was lost
};

struct SeparationSpread {
    int a;
    int b;
    double nominal_px;    // undisturbed
    double mean_px;
    double sd_px;         // standard deviation over the draws
    double min_px;
    double max_px;
};

struct ToleranceReport {
    ToleranceDraws asked;
    int draws_done;                            // fewer than asked when stopped
    bool stopped;
    std::array<Point2, 4> nominal_px;          // the undisturbed centre landings
    std::array<PupilTolerance, 4> pupils;
    std::vector<SeparationSpread> separations; // 1-3, 2-4, then 1-2, 2-3, 3-4, 4-1
    std::array<std::vector<Point2>, 4> offsets_px;  // each draw's misregistration, per pupil (NaN when missing)
    std::int64_t module_calls;
};

// A meter, when given, counts the module's calls; a stop there ends the draws early, and the
// report holds those done (stopped).
ToleranceReport run_tolerance(const BenchModel& model, const ToleranceDraws& asked, kit::StepMeter* meter = nullptr);

}  // namespace tolix::pupils
