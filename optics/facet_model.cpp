#include "optics/facet_model.h"

#include <cmath>

#include "optics/angles.h"

namespace tolix::optics {

static_assert(angle_floor == deg_to_rad(1e-9));

double effective_tilt(double base_angle_degrees, double base_offset_degrees) noexcept {
    double tilt = deg_to_rad(base_angle_degrees) + deg_to_rad(base_offset_degrees);
    // A tilt that is exactly zero is tested as +angle_floor, so it becomes +angle_floor.
    const double test = tilt == 0.0 ? angle_floor : tilt;
    // NaN fails the comparison and stays as it is.
    if (std::fabs(test) <= angle_floor) {
        tilt = static_cast<double>(sign_of(test)) * angle_floor;
    }
    return tilt;
}

Pyramid build_pyramid(const PyramidAngles& angles) noexcept {
    std::array<double, 4> sin_t{};
    std::array<double, 4> cos_t{};
    std::array<double, 4> sin_d{};
    std::array<double, 4> cos_d{};
    for (int k = 0; k < 4; ++k) {
        const double t = effective_tilt(angles.base_angle[k], angles.base_offset[k]);
        const double d = deg_to_rad(angles.cross_tilt[k]);
        sin_t[k] = std::sin(t);
        cos_t[k] = std::cos(t);
        sin_d[k] = std::sin(d);
        cos_d[k] = std::cos(d);
    }

    // Facet 1 tipped by d1 towards +y, then by t1 towards -x; facets 2 to 4 are the same
    // construction turned by one, two and three quarter turns about z. A leading minus is
    // a negation, so a zero cross tilt leaves -0 in facet 2's x and facet 3's y.
    constexpr Vector3 apex{0.0, 0.0, 0.0};
    Pyramid pyramid{};
    pyramid.facets[0] = {apex, {-(cos_d[0] * sin_t[0]), sin_d[0], cos_t[0] * cos_d[0]}};
    pyramid.facets[1] = {apex, {-sin_d[1], -(cos_d[1] * sin_t[1]), cos_t[1] * cos_d[1]}};
    pyramid.facets[2] = {apex, {cos_d[2] * sin_t[2], -sin_d[2], cos_t[2] * cos_d[2]}};
    pyramid.facets[3] = {apex, {sin_d[3], cos_d[3] * sin_t[3], cos_t[3] * cos_d[3]}};
    // NaN in facet 1's normal.x fails the comparison and gives -1.
    pyramid.orient_sign = pyramid.facets[0].normal.x <= 0.0 ? 1.0 : -1.0;
    return pyramid;
}

}  // namespace tolix::optics
