#include "optics/refract.h"

#include <cmath>

namespace tolix::optics {

int refract(double index_before, double index_after, double& dir_x, double& dir_y, double& dir_z,
            double normal_x, double normal_y, double normal_z) noexcept {
    // Plain equality: +0 equals -0, NaN equals nothing.
    if (index_after == index_before) {
        return refracted;
    }
    const double mu = index_before / index_after;
    const double c1 = std::fabs((dir_x * normal_x + dir_y * normal_y) + dir_z * normal_z);
    // Only k is limited; g below uses c1 as it came.
    const double k = c1 * c1 > 1.0 ? 1.0 : c1 * c1;
    const double mu_squared = mu * mu;
    const double m = 1.0 - (1.0 - k) * mu_squared;
    // m = 0 leaves along the facet plane; a NaN m is not total internal reflection.
    if (m < 0.0) {
        return total_internal_reflection;
    }
    const double c2 = std::sqrt(m);
    const double g = mu * c1 - c2;
    dir_x = mu * dir_x + g * normal_x;
    dir_y = mu * dir_y + g * normal_y;
    dir_z = mu * dir_z + g * normal_z;
    return refracted;
}

}  // namespace tolix::optics
