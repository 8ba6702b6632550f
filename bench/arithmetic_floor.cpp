/*
 * Fills the caller's sines and cosines from one surface record, one array index per pass, keeping
 * nothing between calls.
 */
#include "arithmetic_floor.h"

#include <cmath>

#include "optics/angles.h"
#include "surface/record_fields.h"

namespace tolix::bench {

void arithmetic_floor(const SurfaceData* surface, FloorValues& out) noexcept {
    for (std::size_t k = 0; k < 4; ++k) {
        // Each angle is converted before the sum; with k = 3 the extra entries read are 4 and 8.
        const double t = optics::deg_to_rad(surface::load_double(surface, surface::param_entry(k))) +
                         optics::deg_to_rad(surface::load_double(surface, surface::extra_entry(1 + k)));
        const double d = optics::deg_to_rad(surface::load_double(surface, surface::extra_entry(5 + k)));
        out.sin_t[k] = std::sin(t);
        out.cos_t[k] = std::cos(t);
        out.sin_d[k] = std::sin(d);
        out.cos_d[k] = std::cos(d);
    }
}

}  // namespace tolix::bench
