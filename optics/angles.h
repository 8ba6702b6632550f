// Degrees to radians with the surface's own value of pi, and a three-way sign.
#pragma once

namespace tolix::optics {

// Ten decimals of pi, about 4.1e-10 above it. Every angle the surface uses goes through
// this value, so that a 90-degree cross tilt leaves cos about -2.05e-10, not 0.
inline constexpr double degree_pi = 3.141592654;

// Divides by 180 first, then multiplies: the order fixes the last bit.
constexpr double deg_to_rad(double degrees) noexcept {
    return (degrees / 180.0) * degree_pi;
}

// +1 for x > 0, 0 for either zero, -1 for x < 0, and +1 for NaN.
constexpr int sign_of(double x) noexcept {
    if (x < 0.0) {
        return -1;
    }
    if (x == 0.0) {
        return 0;
    }
    return 1;
}

}  // namespace tolix::optics
