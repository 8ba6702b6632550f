/*
 * Builds a PyramidTurn from degrees, taking whole turns and quarter turns apart from the rest so
 * that they carry no rounding from cos and sin.
 */
#include "tools/pupils/pyramid_turn.h"

#include <cmath>
#include <numbers>

namespace tolix::pupils {

PyramidTurn pyramid_turn(double degrees) {
    PyramidTurn t;
    t.degrees = degrees;
    const double in_turn = std::fmod(degrees, 360.0);
    if (in_turn == 0.0) {
        return t;
    }
    t.none = false;
    const double quarters = in_turn / 90.0;
    if (quarters == std::trunc(quarters)) {
        // Exactly: 0, 1 or -1 each.
        constexpr double cosines[4] = {1.0, 0.0, -1.0, 0.0};
        // fmod keeps the sign, so -90 gives quarters -1 and q 3: cosine 0, sine cosines[2] = -1.
        const int q = (static_cast<int>(quarters) % 4 + 4) % 4;
        t.cos = cosines[q];
        t.sin = cosines[(q + 3) % 4];
        return t;
    }
    const double a = in_turn * (std::numbers::pi / 180.0);
    t.cos = std::cos(a);
    t.sin = std::sin(a);
    return t;
}

double PyramidTurn::radians() const { return none ? 0.0 : std::fmod(degrees, 360.0) * (std::numbers::pi / 180.0); }

}  // namespace tolix::pupils
