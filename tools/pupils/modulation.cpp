#include "tools/pupils/modulation.h"

#include <algorithm>
#include <cmath>

#include "tools/pupils/facet_arcs.h"

namespace tolix::pupils {

Signals signals_of(const std::array<double, 4>& i) {
    const double sum = i[0] + i[1] + i[2] + i[3];
    if (!(sum > 0.0)) {
        return {NAN, NAN};
    }
    return {(i[0] - i[2]) / sum, (i[1] - i[3]) / sum};
}

ModulationResponse modulation_response(StackTracer& tracer, double radius_lambda_over_d, int points, int tips) {
    const Light& light = tracer.model().light;
    ModulationResponse r{};
    r.radius_lambda_over_d = radius_lambda_over_d;
    r.wavelength_um = light.centre_um;
    // lambda / D in the focal plane is lambda N (the wavelength in millimetres).
    r.radius_mm = radius_lambda_over_d * (light.centre_um * 1e-3) * light.f_number;
    r.points = points;
    const double rho = r.radius_mm;

    r.shares = split_circle(tracer, {0.0, 0.0}, rho, points, ArcEnds::sampled).shares;
    for (int j = 0; j < tips; ++j) {
        // Symmetric about zero, the ends exactly -2 and +2.
        const double tip = tips == 1 ? 0.0 : 2.0 * (static_cast<double>(2 * j - (tips - 1)) / (tips - 1));
        const Signals s = signals_of(split_circle(tracer, {tip * rho, 0.0}, rho, points, ArcEnds::sampled).shares);
        r.sweep.push_back({tip, s.sx, s.sy});
    }

    // The slope is the whole circle's, whatever the count: its arcs are found from at least
    // the focus circle's points, so that no facet's stretch hides between two points.
    const int bracketing = std::max(points, focus_circle_points);
    const auto exact = [&](Point2 centre) {
        return signals_of(split_circle(tracer, centre, rho, bracketing, ArcEnds::halved).exact_shares);
    };
    const double h = slope_tip * rho;
    r.slope_x = (exact({h, 0.0}).sx - exact({-h, 0.0}).sx) / (2.0 * slope_tip);
    r.slope_y = (exact({0.0, h}).sy - exact({0.0, -h}).sy) / (2.0 * slope_tip);
    return r;
}

}  // namespace tolix::pupils
