/*
 * Gives each sensor layout its name, its turn and its signal weights, and writes signals and
 * directions as text. signal_formula spells out what signal_weights returns, so a changed weight
 * changes the written formula too.
 */
#include "tools/pupils/sensor_layout.h"

#include <cmath>

namespace tolix::pupils {

const char* layout_name(SensorLayout layout) {
    switch (layout) {
    case SensorLayout::square: return "square";
    case SensorLayout::axes: return "axes";
    }
    return "?";
}

std::optional<SensorLayout> layout_named(const std::string& name) {
    // Compares against layout_name, which keeps the spelling in one place; a new layout must join
    // this list or its name is not found.
    for (SensorLayout l : {SensorLayout::square, SensorLayout::axes}) {
        if (name == layout_name(l)) {
            return l;
        }
    }
    return std::nullopt;
}

double layout_turn_deg(SensorLayout layout) { return layout == SensorLayout::square ? 45.0 : 0.0; }

SignalWeights signal_weights(SensorLayout layout) {
    if (layout == SensorLayout::square) {
        return {{1.0, -1.0, -1.0, 1.0}, {1.0, 1.0, -1.0, -1.0}};
    }
    return {{1.0, 0.0, -1.0, 0.0}, {0.0, 1.0, 0.0, -1.0}};
}

std::string signal_formula(SensorLayout layout, char axis, const std::string& minus, const std::string& over) {
    const SignalWeights w = signal_weights(layout);
    const std::array<double, 4>& weights = axis == 'x' ? w.sx : w.sy;
    std::string plus_terms;
    std::string minus_terms;
    for (std::size_t k = 0; k < 4; ++k) {
        const std::string term = "I" + std::to_string(k + 1);
        if (weights[k] > 0.0) {
            plus_terms += (plus_terms.empty() ? "" : " + ") + term;
        } else if (weights[k] < 0.0) {
            // Minus terms are held back to follow the plus ones, and weights of 0 drop out: 1, -1,
            // -1, 1 gives (I1 + I4 - I2 - I3).
            minus_terms += " " + minus + " " + term;
        }
    }
    return std::string("S") + axis + " = (" + plus_terms + minus_terms + ")" + over;
}

std::string side_name(double angle_deg, const std::string& minus) {
    if (!std::isfinite(angle_deg)) {
        return "";
    }
    double a = std::fmod(angle_deg, 360.0);
    // fmod keeps the sign: -90 becomes 270, which falls in sector 6, "-y".
    if (a < 0.0) {
        a += 360.0;
    }
    // Eight sectors of 45 degrees, the first centred on +x.
    const int sector = static_cast<int>(std::floor((a + 22.5) / 45.0)) % 8;
    // An angle of 350 gives floor(372.5 / 45) = 8, which % 8 brings back to sector 0, "+x".
    static constexpr const char* x_of[8] = {"+x", "+x", "", "-x", "-x", "-x", "", "+x"};
    static constexpr const char* y_of[8] = {"", "+y", "+y", "+y", "", "-y", "-y", "-y"};
    const auto signed_axis = [&minus](const char* s) {
        const std::string t = s;
        return !t.empty() && t[0] == '-' ? minus + t.substr(1) : t;
    };
    const std::string x = signed_axis(x_of[sector]);
    const std::string y = signed_axis(y_of[sector]);
    return x.empty() ? y : y.empty() ? x : x + " " + y;
}

}  // namespace tolix::pupils
