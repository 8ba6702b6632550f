#include "tools/pupils/pupil_options.h"

#include <array>
#include <cmath>
#include <sstream>

#include "tools/pupils/bench_model.h"

namespace tolix::pupils {

namespace {

bool finite_positive(double v) { return std::isfinite(v) && v > 0.0; }

std::optional<OptionProblem> angles_problem(const SurfaceAngles& a, const std::string& prefix) {
    static const char* const kinds[3] = {"b", "db", "dt"};
    const std::array<const std::array<double, 4>*, 3> tables = {&a.base_angle, &a.base_offset, &a.cross_tilt};
    for (std::size_t t = 0; t < 3; ++t) {
        for (std::size_t k = 0; k < 4; ++k) {
            const double v = (*tables[t])[k];
            if (!std::isfinite(v)) {
                return OptionProblem{prefix + "angle-" + kinds[t] + std::to_string(k + 1),
                                     "an angle must be a finite number of degrees, not " + shown_number(v)};
            }
        }
    }
    return std::nullopt;
}

std::optional<OptionProblem> glass_problem(const std::string& name, const std::optional<double>& index,
                                           const char* glass_option, const char* index_option) {
    if (index) {
        if (!finite_positive(*index)) {
            return OptionProblem{index_option, "an index must be a finite number greater than 0, not " + shown_number(*index)};
        }
        return std::nullopt;
    }
    if (find_glass(name) == nullptr) {
        return OptionProblem{glass_option, "no glass is called '" + name + "': the table holds " + glass_names()};
    }
    return std::nullopt;
}

std::optional<OptionProblem> at_least_zero(double v, const char* option, const char* what) {
    if (std::isfinite(v) && v >= 0.0) {
        return std::nullopt;
    }
    return OptionProblem{option, std::string(what) + " must be a finite number of 0 or more, not " + shown_number(v)};
}

std::optional<OptionProblem> band_problem(const PupilOptions& o) {
    if (o.wavelength_um) {
        if (!finite_positive(*o.wavelength_um)) {
            return OptionProblem{"wavelength", "a wavelength must be a finite number of micrometres greater than 0, not " +
                                                   shown_number(*o.wavelength_um)};
        }
        return std::nullopt;
    }
    const Band& b = o.band;
    if (!finite_positive(b.min_um) || !finite_positive(b.max_um)) {
        return OptionProblem{"band", "both ends must be finite numbers of micrometres greater than 0, not " +
                                         shown_number(b.min_um) + " and " + shown_number(b.max_um)};
    }
    if (!(b.max_um >= b.min_um)) {
        return OptionProblem{"band", "the band's end " + shown_number(b.max_um) + " lies below its start " + shown_number(b.min_um)};
    }
    if (b.steps < 0 || b.steps > max_band_steps) {
        return OptionProblem{"band", "the steps must be a whole number from 0 to " + std::to_string(max_band_steps) +
                                         ", not " + std::to_string(b.steps)};
    }
    if (b.steps == 0 && b.max_um != b.min_um) {
        return OptionProblem{"band", "a band from " + shown_number(b.min_um) + " to " + shown_number(b.max_um) +
                                         " needs 1 or more steps"};
    }
    if (b.steps > 0 && b.max_um == b.min_um) {
        return OptionProblem{"band", "a band of one wavelength takes 0 steps, not " + std::to_string(b.steps)};
    }
    return std::nullopt;
}

// Every wavelength inside the range of every glass the light passes.
std::optional<OptionProblem> range_problem(const PupilOptions& o, const BenchModel& model) {
    const char* option = o.wavelength_um ? "wavelength" : "band";
    // The light starts in front of the first pyramid face: what stands before it is not traced.
    std::size_t first = 0;
    while (first < model.stack.size() && model.stack[first].kind != SurfaceKind::pyramid) {
        ++first;
    }
    if (first == model.stack.size()) {
        return std::nullopt;
    }
    std::vector<Medium> media{medium_before(model.stack, first)};
    for (std::size_t i = first; i < model.stack.size(); ++i) {
        media.push_back(model.stack[i].after);
    }
    for (const Medium& m : media) {
        if (m.glass == nullptr) {
            continue;
        }
        for (double w : model.light.wavelengths_um) {
            if (!holds_at(m, w)) {
                return OptionProblem{option, shown_number(w) + " µm lies outside the range of " + std::string(m.glass->name) +
                                                 ", " + shown_number(m.glass->min_um) + " to " + shown_number(m.glass->max_um) + " µm"};
            }
        }
    }
    return std::nullopt;
}

}  // namespace

std::string shown_number(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

const char* preset_name(Preset preset) {
    switch (preset) {
    case Preset::apex_first: return "apex-first";
    case Preset::flat_first: return "flat-first";
    case Preset::two_glasses: return "two-glasses";
    }
    return "?";
}

std::optional<Preset> preset_named(const std::string& name) {
    for (Preset p : {Preset::apex_first, Preset::flat_first, Preset::two_glasses}) {
        if (name == preset_name(p)) {
            return p;
        }
    }
    return std::nullopt;
}

OptionError::OptionError(OptionProblem p) : std::invalid_argument(p.option + ": " + p.reason), problem_(std::move(p)) {}

std::vector<double> bench_wavelengths(const PupilOptions& o) {
    if (o.wavelength_um) {
        return {*o.wavelength_um};
    }
    const Band& b = o.band;
    if (b.steps <= 0) {
        return {b.min_um};
    }
    // Both ends exactly as given, and with an even number of steps the centre exactly.
    const double centre = centre_wavelength(o);
    const double half = 0.5 * (b.max_um - b.min_um);
    std::vector<double> w;
    for (int i = 0; i <= b.steps; ++i) {
        const double from_centre = static_cast<double>(2 * i - b.steps) / b.steps;
        w.push_back(i == 0 ? b.min_um : i == b.steps ? b.max_um : centre + half * from_centre);
    }
    return w;
}

double centre_wavelength(const PupilOptions& o) {
    return o.wavelength_um ? *o.wavelength_um : 0.5 * (o.band.min_um + o.band.max_um);
}

std::optional<OptionProblem> check_options(const PupilOptions& o) {
    const bool two = o.preset == Preset::two_glasses;
    if (auto p = angles_problem(o.angles, "")) return p;
    if (two) {
        if (auto p = angles_problem(o.second_angles, "second-")) return p;
    }
    if (!(o.mirror && o.preset == Preset::apex_first)) {
        if (auto p = glass_problem(o.glass, o.glass_index, "glass", "glass-index")) return p;
    }
    if (two) {
        if (auto p = glass_problem(o.glass_b, o.glass_b_index, "glass-b", "glass-b-index")) return p;
    }
    if (!finite_positive(o.thickness)) {
        return OptionProblem{"thickness", "must be a finite number greater than 0, not " + shown_number(o.thickness) +
                                              ": the surfaces would stand out of order"};
    }
    if (two && !finite_positive(o.second_thickness)) {
        return OptionProblem{"second-thickness", "must be a finite number greater than 0, not " +
                                                     shown_number(o.second_thickness) + ": the surfaces would stand out of order"};
    }
    if (o.mirror && two) {
        return OptionProblem{"mirror", "a mirror pyramid sends the light back before it reaches the second glass: "
                                       "take apex-first or flat-first"};
    }
    if (auto p = band_problem(o)) return p;
    if (!finite_positive(o.modulation)) {
        return OptionProblem{"modulation", "the modulation radius must be a finite number greater than 0, not " +
                                               shown_number(o.modulation) +
                                               ": unmodulated, the response is a step at the apex (Sx -1 on one side, "
                                               "+1 on the other), with no slope and no shares to count"};
    }
    if (o.modulation_points < 4 || o.modulation_points > max_modulation_points) {
        return OptionProblem{"modulation-points", "must be a whole number from 4 to " +
                                                      std::to_string(max_modulation_points) + ", not " +
                                                      std::to_string(o.modulation_points)};
    }
    if (o.sweep_tips < 1 || o.sweep_tips > max_sweep_tips) {
        return OptionProblem{"sweep-tips", "must be a whole number from 1 to " + std::to_string(max_sweep_tips) +
                                               ", not " + std::to_string(o.sweep_tips)};
    }
    if (o.separation_px && !finite_positive(*o.separation_px)) {
        return OptionProblem{"separation", "a separation must be a finite number of pixels greater than 0, not " +
                                               shown_number(*o.separation_px)};
    }
    if (o.draws < 1 || o.draws > max_draws) {
        return OptionProblem{"draws", "must be a whole number from 1 to " + std::to_string(max_draws) + ", not " +
                                          std::to_string(o.draws)};
    }
    if (auto p = at_least_zero(o.base_angle_sigma_arcsec, "sigma-base-angle", "a standard deviation")) return p;
    if (auto p = at_least_zero(o.cross_tilt_sigma_arcsec, "sigma-cross-tilt", "a standard deviation")) return p;
    if (auto p = at_least_zero(o.focus_sigma_um, "sigma-focus", "a standard deviation")) return p;

    const BenchModel model = bench_model(o);
    if (auto p = range_problem(o, model)) return p;
    return check_model(model);
}

}  // namespace tolix::pupils
