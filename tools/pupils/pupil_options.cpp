/*
 * Keeps the bench's options in one table, each entry pairing a name, unit and rule with functions
 * that read the value from PupilOptions and write it back. options_problem walks that table to
 * check single values and then checks the combinations; check_options takes its answer from
 * checked_model instead. The three distances between pupils have a small table of their own, which
 * the option table, the solver checks and separation_target share. The remaining functions turn
 * checked options into derived values: the pupil's diameter, the traced wavelengths and their
 * centre.
 */
#include "tools/pupils/pupil_options.h"

#include <sstream>

#include "tools/kit/angle_options.h"
#include "tools/pupils/bench_model.h"
#include "tools/pupils/glass_table.h"

namespace tolix::pupils {

namespace {

using kit::OptionInfo;
using kit::OptionKind;
using kit::OptionValue;
using kit::ValueRule;
using namespace kit::rules;

ValueRule optional_positive() {
    ValueRule r = positive();
    r.optional = true;
    return r;
}

// A positive number of millimetres, or infinity: a pupil at infinity.
ValueRule positive_or_infinite(bool optional) {
    ValueRule r = positive();
    r.infinite = true;
    r.optional = optional;
    return r;
}

ValueRule optional_finite() {
    ValueRule r = finite();
    r.optional = true;
    return r;
}

// The three distances between the pupils a base angle is solved for, each by its option.
struct SeparationOption {
    SeparationKind kind;
    const char* name;
    // A pointer to the member, so that one loop can register, check or read whichever distance is
    // meant.
    std::optional<double> PupilOptions::*field;
};

// Both separation_target and solver_problem go through this in order, so the order decides which
// option is met first when several are set.
constexpr SeparationOption separation_options[] = {
    {SeparationKind::opposite, "separation", &PupilOptions::separation_px},
    {SeparationKind::neighbour, "neighbour-separation", &PupilOptions::neighbour_separation_px},
    {SeparationKind::gap, "gap", &PupilOptions::gap_px},
};

// Parts and names run in parallel, one name for each part in the same order.
ValueRule tuple_of(std::vector<ValueRule> parts, std::vector<std::string> names, const char* separator) {
    ValueRule r = of_kind(OptionKind::tuple);
    r.parts = std::move(parts);
    r.part_names = std::move(names);
    r.separator = separator;
    return r;
}

// Taken from the glass table itself, so a glass added there becomes a choice here without further
// work.
std::vector<std::string> glass_choices() {
    std::vector<std::string> names;
    for (const Glass& g : glass_table()) {
        names.emplace_back(g.name);
    }
    return names;
}

// An option's spelling, unit and rule; the rest of what a front end shows is the view's.
OptionInfo rule_of(const char* name, const char* unit, ValueRule rule) {
    return kit::option_info(name, "", "", "", "", unit, std::move(rule));
}

// The lambdas capture the member pointer by value, so they stay valid after this returns. Writing
// stores the value as it comes, without a check; the rule is applied when options_problem reads it
// back.
BenchOption number_option(OptionInfo info, double PupilOptions::*field) {
    return {std::move(info), [field](const PupilOptions& o) { return OptionValue::of_number(o.*field); },
            [field](PupilOptions& o, const OptionValue& v) { o.*field = v.number; }};
}

// No value and zero stay distinct in both directions: an empty option is written as nullopt and
// read back as none.
BenchOption optional_option(OptionInfo info, std::optional<double> PupilOptions::*field) {
    return {std::move(info),
            [field](const PupilOptions& o) {
                const std::optional<double>& v = o.*field;
                return v ? OptionValue::of_number(*v) : OptionValue::of_none();
            },
            [field](PupilOptions& o, const OptionValue& v) { o.*field = v.none ? std::nullopt : std::optional<double>(v.number); }};
}

// Whole numbers travel as doubles. The cast drops any fraction and has no defined result for a
// value beyond int, so the value should have passed its whole-number rule before it is written.
BenchOption whole_option(OptionInfo info, int PupilOptions::*field) {
    return {std::move(info), [field](const PupilOptions& o) { return OptionValue::of_number(static_cast<double>(o.*field)); },
            [field](PupilOptions& o, const OptionValue& v) { o.*field = static_cast<int>(v.number); }};
}

BenchOption flag_option(OptionInfo info, bool PupilOptions::*field) {
    return {std::move(info), [field](const PupilOptions& o) { return OptionValue::of_flag(o.*field); },
            [field](PupilOptions& o, const OptionValue& v) { o.*field = v.flag; }};
}

BenchOption text_option(OptionInfo info, std::string PupilOptions::*field) {
    return {std::move(info), [field](const PupilOptions& o) { return OptionValue::of_text(o.*field); },
            [field](PupilOptions& o, const OptionValue& v) { o.*field = v.text; }};
}

// A glass's own fit, six numbers B1,B2,B3,C1,C2,C3, or none.
BenchOption sellmeier_option(const char* name, std::optional<SellmeierFit> PupilOptions::*field) {
    // The first three parts, the B terms, may have either sign; the three C terms that follow must
    // not be negative.
    std::vector<ValueRule> parts(3, finite());
    parts.insert(parts.end(), 3, at_least_zero());
    ValueRule rule = tuple_of(std::move(parts), {"B1", "B2", "B3", "C1", "C2", "C3"}, ",");
    rule.optional = true;
    return {rule_of(name, "", std::move(rule)),
            [field](const PupilOptions& o) {
                const std::optional<SellmeierFit>& f = o.*field;
                // The order here, in the names above and in the writer below is one and the same:
                // B1 to B3, then C1 to C3. A change in one place alone would swap coefficients
                // without any error.
                return f ? OptionValue::of_numbers({f->b[0], f->b[1], f->b[2], f->c[0], f->c[1], f->c[2]})
                         : OptionValue::of_none();
            },
            [field](PupilOptions& o, const OptionValue& v) {
                if (v.none) {
                    o.*field = std::nullopt;
                } else {
                    // Indexes six numbers without looking at the size, so a value that is not none
                    // has to have passed the tuple's rule.
                    o.*field = SellmeierFit{{v.numbers[0], v.numbers[1], v.numbers[2]}, {v.numbers[3], v.numbers[4], v.numbers[5]}};
                }
            }};
}

// The wavelengths a glass's own fit holds for, MIN:MAX, or none.
BenchOption range_option(const char* name, std::optional<WavelengthRange> PupilOptions::*field) {
    // The rule asks only that each end is positive; that they come in order is checked in
    // own_glass_problem, which sees both.
    ValueRule rule = tuple_of({positive(), positive()}, {"MIN", "MAX"}, ":");
    rule.optional = true;
    return {rule_of(name, "micrometres", std::move(rule)),
            [field](const PupilOptions& o) {
                const std::optional<WavelengthRange>& r = o.*field;
                return r ? OptionValue::of_numbers({r->min_um, r->max_um}) : OptionValue::of_none();
            },
            [field](PupilOptions& o, const OptionValue& v) {
                if (v.none) {
                    o.*field = std::nullopt;
                } else {
                    o.*field = WavelengthRange{v.numbers[0], v.numbers[1]};
                }
            }};
}

// The twelve angles of one pyramid face, as the module names them; the second face's with
// the prefix "second-".
void add_angles(std::vector<BenchOption>& options, SurfaceAngles PupilOptions::*face, const char* prefix) {
    for (std::size_t kind = 0; kind < kit::angle_kinds.size(); ++kind) {
        const auto angles = kit::angle_kinds[kind].angles;
        for (std::size_t k = 0; k < 4; ++k) {
            options.push_back({kit::angle_option(kind, k, prefix),
                               [face, angles, k](const PupilOptions& o) { return OptionValue::of_number(((o.*face).*angles)[k]); },
                               [face, angles, k](PupilOptions& o, const OptionValue& v) { ((o.*face).*angles)[k] = v.number; }});
        }
    }
}

// The order of the entries matters beyond display: options_problem stops at the first value that
// breaks its rule, so with two bad values the one pushed earlier is reported.
std::vector<BenchOption> make_bench_options() {
    std::vector<BenchOption> t;
    std::vector<std::string> presets;
    // The choices come from preset_name, so they match what preset_named accepts. A new preset has
    // to be added to this list and to the one in preset_named.
    for (Preset p : {Preset::apex_first, Preset::flat_first, Preset::two_glasses}) {
        presets.emplace_back(preset_name(p));
    }
    // An unknown word leaves the preset as it was rather than raising an error, and
    // options_problem passes over choices, so a wrong word has to be caught before it is written.
    t.push_back({rule_of("preset", "", choice(presets)),
                 [](const PupilOptions& o) { return OptionValue::of_text(preset_name(o.preset)); },
                 [](PupilOptions& o, const OptionValue& v) { o.preset = preset_named(v.text).value_or(o.preset); }});
    t.push_back(flag_option(rule_of("mirror", "", of_kind(OptionKind::flag)), &PupilOptions::mirror));
    std::vector<std::string> layouts;
    for (SensorLayout l : {SensorLayout::square, SensorLayout::axes}) {
        layouts.emplace_back(layout_name(l));
    }
    t.push_back({rule_of("layout", "", choice(layouts)),
                 [](const PupilOptions& o) { return OptionValue::of_text(layout_name(o.layout)); },
                 [](PupilOptions& o, const OptionValue& v) { o.layout = layout_named(v.text).value_or(o.layout); }});
    // The limits are the same on both sides of zero. Being optional, the turn can also be left
    // empty, which is not the same as a turn of 0 degrees.
    ValueRule turn;
    turn.low = -max_turn_deg;
    turn.high = max_turn_deg;
    turn.optional = true;
    t.push_back(optional_option(rule_of("turn", "degrees", turn), &PupilOptions::turn_deg));
    t.push_back(text_option(rule_of("glass", "", choice(glass_choices())), &PupilOptions::glass));
    t.push_back(optional_option(rule_of("glass-index", "", optional_positive()), &PupilOptions::glass_index));
    t.push_back(sellmeier_option("glass-sellmeier", &PupilOptions::glass_sellmeier));
    t.push_back(range_option("glass-range", &PupilOptions::glass_range));
    t.push_back(text_option(rule_of("glass-b", "", choice(glass_choices())), &PupilOptions::glass_b));
    t.push_back(optional_option(rule_of("glass-b-index", "", optional_positive()), &PupilOptions::glass_b_index));
    t.push_back(sellmeier_option("glass-b-sellmeier", &PupilOptions::glass_b_sellmeier));
    t.push_back(range_option("glass-b-range", &PupilOptions::glass_b_range));
    t.push_back(number_option(rule_of("thickness", "millimetres", positive()), &PupilOptions::thickness));
    t.push_back(number_option(rule_of("second-thickness", "millimetres", positive()), &PupilOptions::second_thickness));
    // The two calls make the same set of angles; the prefix alone keeps the names apart.
    add_angles(t, &PupilOptions::angles, "");
    add_angles(t, &PupilOptions::second_angles, "second-");

    t.push_back(number_option(rule_of("f-number", "", positive()), &PupilOptions::f_number));
    t.push_back(number_option(rule_of("pupil-diameter", "millimetres", positive_or_infinite(false)),
                              &PupilOptions::pupil_diameter));
    OptionInfo pupil_distance = rule_of("pupil-distance", "millimetres", positive_or_infinite(true));
    // Names the option this one overrides: settled replaces pupil_diameter whenever a pupil
    // distance is given.
    pupil_distance.sets = "pupil-diameter";
    t.push_back(optional_option(std::move(pupil_distance), &PupilOptions::pupil_distance));
    t.push_back(number_option(rule_of("telescope-diameter", "metres", positive()), &PupilOptions::telescope_diameter_m));
    t.push_back(whole_option(rule_of("pupil-rays", "", whole(1, max_pupil_rays)), &PupilOptions::pupil_rays));
    t.push_back(optional_option(rule_of("wavelength", "micrometres", optional_positive()), &PupilOptions::wavelength_um));
    // The third number is a count, carried as a double beside the two wavelengths. Zero steps pass
    // this rule, and band_problem then allows them only for a band whose ends are equal.
    t.push_back({rule_of("band", "micrometres",
                         tuple_of({positive(), positive(), whole(0, max_band_steps)}, {"MIN", "MAX", "STEPS"}, ":")),
                 [](const PupilOptions& o) {
                     return OptionValue::of_numbers({o.band.min_um, o.band.max_um, static_cast<double>(o.band.steps)});
                 },
                 [](PupilOptions& o, const OptionValue& v) {
                     o.band = {v.numbers[0], v.numbers[1], static_cast<int>(v.numbers[2])};
                 }});
    t.push_back(number_option(rule_of("focus-offset", "millimetres", positive()), &PupilOptions::focus_offset));

    t.push_back(number_option(rule_of("lens-focal-length", "millimetres", positive()), &PupilOptions::lens_focal_length));
    t.push_back(number_option(rule_of("lens-distance", "millimetres", positive()), &PupilOptions::lens_distance));
    t.push_back(optional_option(rule_of("detector-distance", "millimetres", optional_positive()),
                                &PupilOptions::detector_distance));
    t.push_back(number_option(rule_of("pixel", "millimetres", positive()), &PupilOptions::pixel));
    const ValueRule pixels = whole(1, max_detector_pixels);
    t.push_back({rule_of("detector-pixels", "", tuple_of({pixels, pixels}, {"WIDTH", "HEIGHT"}, "x")),
                 [](const PupilOptions& o) {
                     return OptionValue::of_numbers(
                         {static_cast<double>(o.detector_pixels_x), static_cast<double>(o.detector_pixels_y)});
                 },
                 [](PupilOptions& o, const OptionValue& v) {
                     o.detector_pixels_x = static_cast<int>(v.numbers[0]);
                     o.detector_pixels_y = static_cast<int>(v.numbers[1]);
                 }});

    t.push_back(number_option(rule_of("modulation", "\u03bb/D", positive()), &PupilOptions::modulation));
    t.push_back(whole_option(rule_of("modulation-points", "", whole(4, max_modulation_points)),
                             &PupilOptions::modulation_points));
    t.push_back(whole_option(rule_of("sweep-tips", "", whole(1, max_sweep_tips)), &PupilOptions::sweep_tips));

    t.push_back(optional_option(rule_of("pupil-pixels", "pixels", optional_positive()), &PupilOptions::pupil_px));
    // One entry for each row of separation_options, so the names and fields are the ones
    // solver_problem and separation_target use.
    for (const SeparationOption& s : separation_options) {
        // A gap may be zero or negative, which means pupils that touch or overlap; the other two
        // are distances between centres and must be positive.
        t.push_back(optional_option(
            rule_of(s.name, "pixels", s.kind == SeparationKind::gap ? optional_finite() : optional_positive()), s.field));
    }
    t.push_back(flag_option(rule_of("apply", "", of_kind(OptionKind::flag)), &PupilOptions::apply));

    t.push_back(flag_option(rule_of("tolerance", "", of_kind(OptionKind::flag)), &PupilOptions::tolerance));
    t.push_back(whole_option(rule_of("draws", "", whole(1, max_draws)), &PupilOptions::draws));
    // The upper limit is 2^32 - 1, the largest std::uint32_t. A double holds it exactly, so the
    // cast below loses nothing for a value within the rule.
    t.push_back({rule_of("seed", "", whole(0, 4294967295.0)),
                 [](const PupilOptions& o) { return OptionValue::of_number(static_cast<double>(o.seed)); },
                 [](PupilOptions& o, const OptionValue& v) { o.seed = static_cast<std::uint32_t>(v.number); }});
    t.push_back(number_option(rule_of("sigma-base-angle", "arcseconds", at_least_zero()),
                              &PupilOptions::base_angle_sigma_arcsec));
    t.push_back(number_option(rule_of("sigma-cross-tilt", "arcseconds", at_least_zero()),
                              &PupilOptions::cross_tilt_sigma_arcsec));
    t.push_back(number_option(rule_of("sigma-focus", "micrometres", at_least_zero()), &PupilOptions::focus_sigma_um));
    return t;
}

// A glass given by its own fit comes with the wavelengths it holds for, and not beside a
// fixed index; a range alone belongs to no glass.
std::optional<OptionProblem> own_glass_problem(const std::optional<double>& index, const std::optional<SellmeierFit>& fit,
                                               const std::optional<WavelengthRange>& range, const std::string& prefix) {
    // Built from the prefix, so that the same checks can name the options of either glass.
    const std::string index_option = prefix + "-index";
    const std::string fit_option = prefix + "-sellmeier";
    const std::string range_option = prefix + "-range";
    if (fit && index) {
        return OptionProblem{fit_option, "not together with " + index_option + ": give the glass one way"};
    }
    if (fit && !range) {
        return OptionProblem{fit_option, "needs the wavelengths its fit holds for: give " + range_option +
                                             " MIN:MAX in micrometres too"};
    }
    if (range && !fit) {
        return OptionProblem{range_option, "is the range of a glass given by its own fit: give " + fit_option +
                                               " too (a glass of the table has its own range)"};
    }
    // The two checks before leave a range only beside a fit. Equal ends pass, and the negated
    // comparison also refuses a NaN.
    if (range && !(range->max_um >= range->min_um)) {
        return OptionProblem{range_option, "the range's end " + shown_number(range->max_um) + " lies below its start " +
                                               shown_number(range->min_um)};
    }
    return std::nullopt;
}

std::optional<OptionProblem> band_problem(const Band& b) {
    // Written as a negation so that a NaN at either end is refused as well.
    if (!(b.max_um >= b.min_um)) {
        return OptionProblem{"band", "the band's end " + shown_number(b.max_um) + " lies below its start " + shown_number(b.min_um)};
    }
    // This and the next check tie the steps to the width: 0.6:0.9:0 is refused for want of steps
    // and 0.7:0.7:3 for having them, while 0.7:0.7:0 and 0.6:0.9:3 pass. bench_wavelengths depends
    // on it, as it returns the start alone when there are no steps.
    if (b.steps == 0 && b.max_um != b.min_um) {
        return OptionProblem{"band", "a band from " + shown_number(b.min_um) + " to " + shown_number(b.max_um) +
                                         " needs 1 or more steps"};
    }
    if (b.steps > 0 && b.max_um == b.min_um) {
        return OptionProblem{"band", "a band of one wavelength takes 0 steps, not " + std::to_string(b.steps)};
    }
    return std::nullopt;
}

// What the solvers are asked together: one distance between the pupils, something to
// apply, and a detector in the pupil's image for the focal length.
std::optional<OptionProblem> solver_problem(const PupilOptions& o) {
    const SeparationOption* asked = nullptr;
    for (const SeparationOption& s : separation_options) {
        if (!(o.*s.field)) {
            continue;
        }
        // The option met first is kept so that the message can name both. With separation and gap
        // set, the problem is filed under gap and says that separation and gap both fix the
        // distance.
        if (asked != nullptr) {
            return OptionProblem{s.name, std::string(asked->name) + " and " + s.name +
                                             " both fix the distance between the pupils: give one of separation, "
                                             "neighbour-separation and gap"};
        }
        asked = &s;
    }
    // A pupil size counts as something to apply too, so apply is refused only when neither it nor
    // any of the three distances is given.
    if (o.apply && asked == nullptr && !o.pupil_px) {
        return OptionProblem{"apply", "nothing to apply: ask for pupil-pixels, separation, neighbour-separation or gap"};
    }
    if (o.pupil_px && o.detector_distance) {
        return OptionProblem{"pupil-pixels", "the lens's focal length is solved with the detector in the pupil's image: "
                                             "leave detector-distance empty"};
    }
    return std::nullopt;
}

}  // namespace

const char* separation_option(SeparationKind kind) {
    for (const SeparationOption& s : separation_options) {
        if (s.kind == kind) {
            return s.name;
        }
    }
    return "?";
}

// Returns the first distance set, in the table's order. That is the whole request only for options
// that solver_problem has accepted, since it refuses a second one.
std::optional<SeparationTarget> separation_target(const PupilOptions& o) {
    for (const SeparationOption& s : separation_options) {
        if (const std::optional<double>& v = o.*s.field) {
            return SeparationTarget{s.kind, *v};
        }
    }
    return std::nullopt;
}

const std::vector<BenchOption>& bench_options() {
    // Built at the first call and kept until the program ends, so references to it stay valid; the
    // language makes this first initialisation safe between threads.
    static const std::vector<BenchOption> options = make_bench_options();
    return options;
}

std::string shown_number(double v) {
    std::ostringstream s;
    // A stream's default format has six significant digits, so 0.123456789 is shown as 0.123457:
    // good for messages, not for reading a value back unchanged.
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
        // The match is exact, capitals and hyphens included; anything else gives nullopt and
        // leaves the decision to the caller.
        if (name == preset_name(p)) {
            return p;
        }
    }
    return std::nullopt;
}

// The base class is initialised before the member, so the message is put together from p before p
// is moved from.
OptionError::OptionError(OptionProblem p) : std::invalid_argument(p.option + ": " + p.reason), problem_(std::move(p)) {}

// Works on its own copy, so the caller's options are unchanged. A pupil 1000 mm away at f-number
// 20 gets a diameter of 1000 / 20 = 50 mm, and one at infinity an infinite diameter. The distance
// stays set, so settling twice gives the same result.
PupilOptions settled(PupilOptions o) {
    if (o.pupil_distance) {
        o.pupil_diameter = *o.pupil_distance / o.f_number;
    }
    return o;
}

std::vector<double> bench_wavelengths(const PupilOptions& o) {
    // A single wavelength takes the place of the whole band.
    if (o.wavelength_um) {
        return {*o.wavelength_um};
    }
    const Band& b = o.band;
    // No steps means a band of one wavelength, so either end would do.
    if (b.steps <= 0) {
        return {b.min_um};
    }
    // Both ends exactly as given, and with an even number of steps the centre exactly.
    const double centre = centre_wavelength(o);
    const double half = 0.5 * (b.max_um - b.min_um);
    std::vector<double> w;
    // Gives steps + 1 wavelengths, in rising order for a band that band_problem accepts.
    for (int i = 0; i <= b.steps; ++i) {
        // Runs from -1 to 1. A band from 0.6 to 1.0 in 4 steps has -1, -0.5, 0, 0.5 and 1, giving
        // 0.6, 0.7, 0.8, 0.9 and 1.0. In 3 steps it has -1, -1/3, 1/3 and 1, and the centre is not
        // among them.
        const double from_centre = static_cast<double>(2 * i - b.steps) / b.steps;
        // The ends are copied because centre plus or minus half may round to a neighbouring value.
        // In the middle of an even number of steps the added term is exactly 0, which leaves the
        // very value of centre_wavelength; run_bench looks for it with ==.
        w.push_back(i == 0 ? b.min_um : i == b.steps ? b.max_um : centre + half * from_centre);
    }
    return w;
}

// For a band this is the midpoint in wavelength, whether or not the steps land on it.
double centre_wavelength(const PupilOptions& o) {
    return o.wavelength_um ? *o.wavelength_um : 0.5 * (o.band.min_um + o.band.max_um);
}

// Returns the first problem found, or nullopt. Single values come before combinations, so the
// later checks can take it that each number has already passed its own rule.
std::optional<OptionProblem> options_problem(const PupilOptions& o) {
    // Each value by its own rule. A word of a choice means something only where the bench
    // looks it up: the preset is one of its own, and a glass's name is looked up in the table
    // when the stack needs that glass (bench_model.h).
    for (const BenchOption& option : bench_options()) {
        const OptionInfo& info = option.info;
        if (info.rule.kind == OptionKind::choice) {
            continue;
        }
        if (auto reason = kit::value_problem(info.rule, info.unit, option.read(o))) {
            return OptionProblem{info.name, *reason};
        }
    }
    if (o.mirror && o.preset == Preset::two_glasses) {
        return OptionProblem{"mirror", "a mirror pyramid sends the light back before it reaches the second glass: "
                                       "take apex-first or flat-first"};
    }
    if (auto p = own_glass_problem(o.glass_index, o.glass_sellmeier, o.glass_range, "glass")) {
        return p;
    }
    if (auto p = own_glass_problem(o.glass_b_index, o.glass_b_sellmeier, o.glass_b_range, "glass-b")) {
        return p;
    }
    // With a single wavelength the band is not used, so its ends and steps need not fit together;
    // its three numbers have still been checked one by one above.
    if (!o.wavelength_um) {
        if (auto p = band_problem(o.band)) {
            return p;
        }
    }
    return solver_problem(o);
}

std::optional<OptionProblem> check_options(const PupilOptions& o) {
    // The result holds either a model or a problem. Only the problem is of interest here, and a
    // model that was built is dropped.
    const auto model = checked_model(o);
    if (const OptionProblem* problem = std::get_if<OptionProblem>(&model)) {
        return *problem;
    }
    return std::nullopt;
}

}  // namespace tolix::pupils
