/*
 * Holds the fixed glass table and answers what index a medium has at a wavelength. A name is
 * looked up to a Glass, a Medium points at it, and index_at then evaluates its fit or returns the
 * fixed index. The range is tested separately by holds_at, so callers ask it before relying on an
 * index.
 */
#include "tools/pupils/glass_table.h"

#include <cmath>
#include <sstream>

namespace tolix::pupils {

namespace {

// Some rows give lengths in µm where Glass::c holds µm², so they are squared at compile time.
constexpr double sq(double x) { return x * x; }

// The guide shows this table (docs/pupils.md, "Glasses"); the glass table's test holds it to this one.
// Ranges: the wavelengths each maker's data sheet or the published measurement covers.
constexpr Glass table[] = {
    {"N-BK7", {1.03961212, 0.231792344, 1.01046945}, {0.00600069867, 0.0200179144, 103.560653}, 0.3, 2.5, 1.5168},
    {"fused-silica", {0.6961663, 0.4079426, 0.8974794}, {sq(0.0684043), sq(0.1162414), sq(9.896161)}, 0.21, 6.7, 1.4585},
    {"CaF2", {0.5675888, 0.4710914, 3.8484723}, {sq(0.050263605), sq(0.1003909), sq(34.649040)}, 0.23, 9.7, 1.4338},
    {"N-SF11", {1.73759695, 0.313747346, 1.89878101}, {0.013188707, 0.0623068142, 155.23629}, 0.37, 2.5, 1.7847},
    {"N-F2", {1.39757037, 0.159201403, 1.2686543}, {0.00995906143, 0.0546931752, 119.248346}, 0.32, 2.5, 1.6200},
};

}  // namespace

std::span<const Glass> glass_table() { return table; }

// The match is exact, case included; the pointer stays valid for the whole run because the table
// is static.
const Glass* find_glass(std::string_view name) {
    for (const Glass& g : table) {
        if (g.name == name) {
            return &g;
        }
    }
    return nullptr;
}

std::string glass_names() {
    std::string names;
    for (const Glass& g : table) {
        if (!names.empty()) {
            names += ", ";
        }
        names += g.name;
    }
    return names;
}

double sellmeier_index(const Glass& glass, double lambda_um) {
    const double l2 = lambda_um * lambda_um;
    double sum = 0.0;
    for (std::size_t i = 0; i < 3; ++i) {
        sum += glass.b[i] * l2 / (l2 - glass.c[i]);
    }
    // For N-BK7 at 0.5876 µm the terms are about 1.0580, 0.2461 and -0.0034, giving sqrt(2.3007) =
    // 1.5168.
    return std::sqrt(1.0 + sum);
}

double index_at(const Medium& medium, double lambda_um) {
    return medium.glass != nullptr ? sellmeier_index(*medium.glass, lambda_um) : medium.fixed_index;
}

// Both ends of the range count as inside.
bool holds_at(const Medium& medium, double lambda_um) {
    return medium.glass == nullptr || (lambda_um >= medium.glass->min_um && lambda_um <= medium.glass->max_um);
}

std::string medium_name(const Medium& medium) {
    if (medium.glass != nullptr) {
        return std::string(medium.glass->name);
    }
    // A fixed index of exactly 1 also reads as air.
    if (medium.fixed_index == 1.0) {
        return "air";
    }
    std::ostringstream s;
    s << "index " << medium.fixed_index;
    return s.str();
}

}  // namespace tolix::pupils
