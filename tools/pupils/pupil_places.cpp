/*
 * Pairs each facet's arc on the focus circle with that facet's pupil from the same report,
 * reducing both to angles.
 */
#include "tools/pupils/pupil_places.h"

#include <cmath>
#include <numbers>

namespace tolix::pupils {

namespace {

// At the origin atan2 still answers, 0 for two positive zeros, which would read as a point on +x;
// NaN keeps "no direction" apart. (0, -2) gives -90.
double angle_deg(Point2 p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && (p.x != 0.0 || p.y != 0.0)
               ? std::atan2(p.y, p.x) * (180.0 / std::numbers::pi)
               : NAN;
}

}  // namespace

PupilPlaces pupil_places(const BenchModel& model, const PupilReport& report) {
    PupilPlaces places{model.layout, model.turn_deg, {}};
    const SignalWeights weights = signal_weights(model.layout);
    const std::size_t w = nearest_wavelength(report, model.light.centre_um);
    for (std::size_t k = 0; k < 4; ++k) {
        const FacetArc& arc = report.focus_circle.arcs[k];
        // The report numbers facets from 1, the arrays from 0: k = 0 pairs arcs[0] with pupil 1.
        const PupilImage& pupil = report.pupil(w, static_cast<int>(k) + 1);
        places.pupils[k] = {static_cast<int>(k) + 1, arc.present ? angle_deg(arc.middle) : NAN,
                            pupil.missing == MissingReason::none ? angle_deg(pupil.centre_px) : NAN, weights.sx[k],
                            weights.sy[k]};
    }
    return places;
}

}  // namespace tolix::pupils
