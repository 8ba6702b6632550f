#include "tools/pupil_view/pupil_view_options.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "tools/pupils/bench_model.h"
#include "tools/pupils/facet_arcs.h"
#include "tools/pupils/glass_table.h"
#include "tools/pupils/pupil_images.h"

namespace tolix::pupil_view {

namespace {

using pupils::PupilOptions;
using Table = ViewTable<PupilViewOptions>;
using Row = Option<PupilViewOptions>;

using namespace rules;

ValueRule optional_positive() {
    ValueRule r = positive();
    r.optional = true;
    return r;
}
ValueRule tuple_of(std::vector<ValueRule> parts, std::vector<std::string> names, const char* separator) {
    ValueRule r = of_kind(OptionKind::tuple);
    r.parts = std::move(parts);
    r.part_names = std::move(names);
    r.separator = separator;
    return r;
}

Row number_row(OptionInfo i, double PupilOptions::*field) {
    return {std::move(i), [field](const PupilViewOptions& o) { return OptionValue::of_number(o.bench.*field); },
            [field](PupilViewOptions& o, const OptionValue& v) { o.bench.*field = v.number; }};
}

Row optional_row(OptionInfo i, std::optional<double> PupilOptions::*field) {
    return {std::move(i),
            [field](const PupilViewOptions& o) {
                const std::optional<double>& v = o.bench.*field;
                return v ? OptionValue::of_number(*v) : OptionValue::of_none();
            },
            [field](PupilViewOptions& o, const OptionValue& v) {
                o.bench.*field = v.none ? std::nullopt : std::optional<double>(v.number);
            }};
}

Row whole_row(OptionInfo i, int PupilOptions::*field) {
    return {std::move(i),
            [field](const PupilViewOptions& o) { return OptionValue::of_number(static_cast<double>(o.bench.*field)); },
            [field](PupilViewOptions& o, const OptionValue& v) { o.bench.*field = static_cast<int>(v.number); }};
}

Row flag_row(OptionInfo i, bool PupilOptions::*field) {
    return {std::move(i), [field](const PupilViewOptions& o) { return OptionValue::of_flag(o.bench.*field); },
            [field](PupilViewOptions& o, const OptionValue& v) { o.bench.*field = v.flag; }};
}

Row text_row(OptionInfo i, std::string PupilOptions::*field) {
    return {std::move(i), [field](const PupilViewOptions& o) { return OptionValue::of_text(o.bench.*field); },
            [field](PupilViewOptions& o, const OptionValue& v) { o.bench.*field = v.text; }};
}

Row file_row(OptionInfo i, std::string PupilViewOptions::*field) {
    i.in_page = false;
    return {std::move(i), [field](const PupilViewOptions& o) { return OptionValue::of_text(o.*field); },
            [field](PupilViewOptions& o, const OptionValue& v) { o.*field = v.text; }};
}

std::vector<std::string> glass_choices() {
    std::vector<std::string> names;
    for (const pupils::Glass& g : pupils::glass_table()) {
        names.emplace_back(g.name);
    }
    return names;
}

// The twelve angles of one pyramid face, as the module names them; the second face's with
// the prefix "second-".
struct AngleKind {
    const char* name;     // "b", "db", "dt"
    const char* label;    // "Angle B"
    const char* summary;  // {k}: the facet
    const char* help;
    const char* table;
    int first_entry;
    std::array<double, 4> pupils::SurfaceAngles::*angles;
};

constexpr AngleKind angle_kinds[3] = {
    {"b", "Angle B", "base angle, facet {k}",
     "facet {k} (the {side} side) rises away from the apex by this angle plus its offset; the bench's own default "
     "is 2, which puts the default pupils side by side on the default detector",
     "param", 0, &pupils::SurfaceAngles::base_angle},
    {"db", "Angle dB", "base-angle offset, facet {k}",
     "added to the base angle: a positive offset steepens facet {k} alone, a facet polished too steep", "extra", 1,
     &pupils::SurfaceAngles::base_offset},
    {"dt", "Angle dT", "cross tilt, facet {k}",
     "turns facet {k} about its fall line: a positive cross tilt lowers its counterclockwise side (towards "
     "{lower}, seen from +z), and its pupil moves sideways",
     "extra", 5, &pupils::SurfaceAngles::cross_tilt},
};

// Sliders for the angles reach this far either way, in steps of a hundredth of a degree.
constexpr double angle_slider_limit = 6.0;

void add_angles(Table& t, bool second) {
    for (const AngleKind& kind : angle_kinds) {
        for (std::size_t k = 0; k < 4; ++k) {
            OptionInfo angle = option_info("", second ? "second-face" : "stack", "", "", "", "degrees", finite());
            angle.name = std::string(second ? "second-" : "") + "angle-" + kind.name + std::to_string(k + 1);
            angle.label = kind.label + std::to_string(k + 1) + (second ? " (second face)" : "");
            angle.summary = for_facet(kind.summary, k) + (second ? " of the second pyramid face (two-glasses)" : "");
            angle.help = for_facet(kind.help, k);
            angle.host_table = kind.table;
            angle.host_index = kind.first_entry + static_cast<int>(k);
            angle.slider_limit = angle_slider_limit;
            const auto angles = kind.angles;
            const auto face = second ? &PupilOptions::second_angles : &PupilOptions::angles;
            t.options.push_back(
                {std::move(angle),
                 [angles, face, k](const PupilViewOptions& o) { return OptionValue::of_number(((o.bench.*face).*angles)[k]); },
                 [angles, face, k](PupilViewOptions& o, const OptionValue& v) { ((o.bench.*face).*angles)[k] = v.number; }});
        }
    }
}

constexpr std::array<PupilPanels, 6> every_panels = {PupilPanels::all,      PupilPanels::detector,
                                                     PupilPanels::motion,   PupilPanels::response,
                                                     PupilPanels::tolerance, PupilPanels::bench};

Table make_pupil_view() {
    Table t;
    t.name = "pupils";
    t.title = "Pupils on the detector";
    t.takes_design = true;  // its JSON holds the options (pupil_json.cpp)
    t.summary = "Where a pyramid wavefront sensor's four pupils land on the detector: a beam focused on the apex,\n"
                "traced through UserDefinedSurface3 for every pyramid face, a camera lens and a detector; the\n"
                "pupils' separation and movement across the band, the modulated response, the base angle for a\n"
                "separation and a Monte Carlo of polishing errors. Prints a table, writes an SVG picture.";
    t.groups = {{"stack", "Pyramid and glasses (angles in degrees, lengths in mm)"},
                {"second-face", "The second pyramid face (two-glasses; angles in degrees)", true},
                {"light", "Light, focused on the first pyramid face's apex"},
                {"camera", "Camera lens and detector"},
                {"modulation", "Modulation"},
                {"solver", "Solver"},
                {"tolerance", "Tolerances"},
                {"output", "Output"}};

    t.options.push_back({option_info("preset", "stack", "Stack", "the surfaces the light meets",
                              "apex-first: the pyramid, then a flat face; flat-first: a flat face, then the pyramid; "
                              "two-glasses: a pyramid of glass, a second pyramid face into glass b, a flat face",
                              "", choice({"apex-first", "flat-first", "two-glasses"})),
                         [](const PupilViewOptions& o) { return OptionValue::of_text(pupils::preset_name(o.bench.preset)); },
                         [](PupilViewOptions& o, const OptionValue& v) { o.bench.preset = *pupils::preset_named(v.text); }});
    t.options.push_back(flag_row(option_info("mirror", "stack", "Mirror", "the pyramid reflects",
                                      "index after = -(index before): the light comes back, the camera on the -z side; "
                                      "not with two-glasses",
                                      "", of_kind(OptionKind::flag)),
                                 &PupilOptions::mirror));
    t.options.push_back(text_row(option_info("glass", "stack", "Glass", "the (first) glass", "a Sellmeier fit of the table", "",
                                      choice(glass_choices())),
                                 &PupilOptions::glass));
    t.options.push_back(optional_row(option_info("glass-index", "stack", "Glass index", "a fixed index instead of the glass",
                                          "the same index at every wavelength; empty: the glass", "", optional_positive()),
                                     &PupilOptions::glass_index));
    ValueRule glass_b = choice(glass_choices());
    t.options.push_back(text_row(option_info("glass-b", "stack", "Glass b", "the second glass (two-glasses)",
                                      "after the second pyramid face", "", glass_b),
                                 &PupilOptions::glass_b));
    t.options.push_back(optional_row(option_info("glass-b-index", "stack", "Glass b index",
                                          "a fixed index instead of glass b", "empty: glass b", "", optional_positive()),
                                     &PupilOptions::glass_b_index));
    t.options.push_back(number_row(option_info("thickness", "stack", "Thickness", "the glass, from the pyramid to the flat face",
                                        "T, or T1 for two-glasses: the first glass from the apex to the second face",
                                        "millimetres", positive()),
                                   &PupilOptions::thickness));
    t.options.push_back(number_row(option_info("second-thickness", "stack", "Second thickness",
                                        "glass b, from the second face to the flat face (two-glasses)", "T2",
                                        "millimetres", positive()),
                                   &PupilOptions::second_thickness));
    add_angles(t, false);
    add_angles(t, true);

    t.options.push_back(number_row(option_info("f-number", "light", "F-number", "the beam's focal ratio N",
                                        "the pupil stands N times its diameter before the apex", "", positive()),
                                   &PupilOptions::f_number));
    t.options.push_back(number_row(option_info("pupil-diameter", "light", "Pupil diameter", "D, the telescope's pupil",
                                        "a round pupil at z = -N D", "millimetres", positive()),
                                   &PupilOptions::pupil_diameter));
    t.options.push_back(whole_row(option_info("pupil-rays", "light", "Pupil rays", "rays across the pupil, edges included",
                                       "a square grid clipped to the circle; 2 holds no ray", "",
                                       whole(1, pupils::max_pupil_rays)),
                                  &PupilOptions::pupil_rays));
    t.options.push_back(optional_row(option_info("wavelength", "light", "Wavelength", "one wavelength instead of the band",
                                          "empty: the band", "micrometres", optional_positive()),
                                     &PupilOptions::wavelength_um));
    t.options.push_back({option_info("band", "light", "Band", "wavelengths MIN to MAX in STEPS equal steps",
                              "STEPS + 1 wavelengths, both ends included; the centre one places the detector and "
                              "the solvers work at it",
                              "micrometres",
                              tuple_of({positive(), positive(), whole(0, pupils::max_band_steps)},
                                       {"MIN", "MAX", "STEPS"}, ":")),
                         [](const PupilViewOptions& o) {
                             const pupils::Band& b = o.bench.band;
                             return OptionValue::of_numbers({b.min_um, b.max_um, static_cast<double>(b.steps)});
                         },
                         [](PupilViewOptions& o, const OptionValue& v) {
                             o.bench.band = {v.numbers[0], v.numbers[1], static_cast<int>(v.numbers[2])};
                         }});
    t.options.push_back(number_row(option_info("focus-offset", "light", "Focus offset", "each pupil's focus off the apex",
                                        "r: into the middle of the facet's arc on a circle of radius r about the apex",
                                        "millimetres", positive()),
                                   &PupilOptions::focus_offset));

    t.options.push_back(number_row(option_info("lens-focal-length", "camera", "Lens focal length", "f, the ideal thin lens",
                                        "", "millimetres", positive()),
                                   &PupilOptions::lens_focal_length));
    t.options.push_back(number_row(option_info("lens-distance", "camera", "Lens distance", "L, after the last surface", "",
                                        "millimetres", positive()),
                                   &PupilOptions::lens_distance));
    t.options.push_back(optional_row(option_info("detector-distance", "camera", "Detector distance",
                                          "the detector behind the lens",
                                          "empty: in the pupil's paraxial image, glass counted as its thickness over "
                                          "its index at the centre wavelength",
                                          "millimetres", optional_positive()),
                                     &PupilOptions::detector_distance));
    t.options.push_back(number_row(option_info("pixel", "camera", "Pixel", "the detector's pixel pitch", "", "millimetres",
                                        positive()),
                                   &PupilOptions::pixel));
    const ValueRule pixels = whole(1, pupils::max_detector_pixels);
    t.options.push_back({option_info("detector-pixels", "camera", "Detector pixels", "the detector's width and height",
                              "centred on the axis", "", tuple_of({pixels, pixels}, {"WIDTH", "HEIGHT"}, "x")),
                         [](const PupilViewOptions& o) {
                             return OptionValue::of_numbers({static_cast<double>(o.bench.detector_pixels_x),
                                                             static_cast<double>(o.bench.detector_pixels_y)});
                         },
                         [](PupilViewOptions& o, const OptionValue& v) {
                             o.bench.detector_pixels_x = static_cast<int>(v.numbers[0]);
                             o.bench.detector_pixels_y = static_cast<int>(v.numbers[1]);
                         }});

    t.options.push_back(number_row(option_info("modulation", "modulation", "Modulation radius",
                                        "the focus's circle about the apex",
                                        "in lambda/D at the centre wavelength (lambda N in the focal plane); not 0: "
                                        "unmodulated, the response is a step at the apex",
                                        "\u03bb/D", positive()),
                                   &PupilOptions::modulation));
    t.options.push_back(whole_row(option_info("modulation-points", "modulation", "Modulation points", "points on the circle",
                                       "from half a step counterclockwise of +x; a point on a ridge counts half to "
                                       "each facet beside it",
                                       "", whole(4, pupils::max_modulation_points)),
                                  &PupilOptions::modulation_points));
    t.options.push_back(whole_row(option_info("sweep-tips", "modulation", "Sweep tips",
                                       "tips of the response curve, from -2 to +2 modulation radii", "", "",
                                       whole(1, pupils::max_sweep_tips)),
                                  &PupilOptions::sweep_tips));

    t.options.push_back(optional_row(option_info("separation", "solver", "Separation", "the base angle for this separation",
                                          "of opposite pupils' centres, at the centre wavelength; for two-glasses also "
                                          "the pair of base angles that moves the pupils least; empty: no solver",
                                          "pixels", optional_positive()),
                                     &PupilOptions::separation_px));

    t.options.push_back(flag_row(option_info("tolerance", "tolerance", "Tolerances", "run the Monte Carlo",
                                      "each draw offsets and cross-tilts every facet and moves the focus off the apex",
                                      "", of_kind(OptionKind::flag)),
                                 &PupilOptions::tolerance));
    t.options.push_back(whole_row(option_info("draws", "tolerance", "Draws", "draws of the Monte Carlo", "", "",
                                       whole(1, pupils::max_draws)),
                                  &PupilOptions::draws));
    t.options.push_back({option_info("seed", "tolerance", "Seed", "the Monte Carlo's seed",
                              "the same seed gives the same draws on every machine", "", whole(0, 4294967295.0)),
                         [](const PupilViewOptions& o) { return OptionValue::of_number(static_cast<double>(o.bench.seed)); },
                         [](PupilViewOptions& o, const OptionValue& v) {
                             o.bench.seed = static_cast<std::uint32_t>(v.number);
                         }});
    t.options.push_back(number_row(option_info("sigma-base-angle", "tolerance", "Sigma base angle",
                                        "standard deviation of each facet's base-angle offset", "", "arcseconds",
                                        at_least_zero()),
                                   &PupilOptions::base_angle_sigma_arcsec));
    t.options.push_back(number_row(option_info("sigma-cross-tilt", "tolerance", "Sigma cross tilt",
                                        "standard deviation of each facet's cross tilt", "", "arcseconds",
                                        at_least_zero()),
                                   &PupilOptions::cross_tilt_sigma_arcsec));
    t.options.push_back(number_row(option_info("sigma-focus", "tolerance", "Sigma focus",
                                        "standard deviation of the focus off the apex, in x and in y", "",
                                        "micrometres", at_least_zero()),
                                   &PupilOptions::focus_sigma_um));

    std::vector<std::string> panel_words;
    for (PupilPanels p : every_panels) {
        panel_words.emplace_back(panels_name(p));
    }
    OptionInfo panel = option_info("panel", "output", "Panel", "the picture's panels: all of them, or one",
                            "all: the detector, the movement across the band, the response, the Monte Carlo (with "
                            "tolerance) and the bench seen from the side",
                            "", choice(panel_words));
    panel.in_page = false;
    t.options.push_back({std::move(panel), [](const PupilViewOptions& o) { return OptionValue::of_text(panels_name(o.panels)); },
                         [](PupilViewOptions& o, const OptionValue& v) {
                             for (PupilPanels p : every_panels) {
                                 if (v.text == panels_name(p)) {
                                     o.panels = p;
                                 }
                             }
                         }});
    OptionInfo output = option_info("output", "output", "Picture", "the SVG picture to write", "", "", of_kind(OptionKind::text));
    output.short_name = 'o';
    t.options.push_back(file_row(std::move(output), &PupilViewOptions::output));
    ValueRule to_file_or_out = of_kind(OptionKind::text);
    to_file_or_out.when_empty = standard_output;
    t.options.push_back(file_row(option_info("json", "output", "JSON", "also write every answer as JSON to this file",
                                      "- or no file: to standard output, instead of the table", "", to_file_or_out),
                                 &PupilViewOptions::json));
    t.options.push_back(file_row(option_info("csv", "output", "CSV", "also write every answer as CSV to this file",
                                      "one number a line; - or no file: to standard output, instead of the table", "",
                                      to_file_or_out),
                                 &PupilViewOptions::csv));

    t.check_together = [](const PupilViewOptions& o, const GivenValues&) -> std::optional<OptionProblem> {
        if (auto p = pupils::check_options(o.bench)) {
            return OptionProblem{p->option, p->reason};
        }
        if (o.panels == PupilPanels::tolerance && !o.bench.tolerance) {
            return OptionProblem{"panel", "the tolerance panel needs the Monte Carlo: add tolerance"};
        }
        if (o.json == standard_output && o.csv == standard_output) {
            return OptionProblem{"csv", "the JSON already goes to standard output: give the CSV a file"};
        }
        return std::nullopt;
    };
    return t;
}

}  // namespace

const char* panels_name(PupilPanels panels) {
    switch (panels) {
        case PupilPanels::all: return "all";
        case PupilPanels::detector: return "detector";
        case PupilPanels::motion: return "motion";
        case PupilPanels::response: return "response";
        case PupilPanels::tolerance: return "tolerance";
        case PupilPanels::bench: return "bench";
    }
    return "?";
}

const ViewTable<PupilViewOptions>& view_table() {
    static const Table table = make_pupil_view();
    return table;
}

std::int64_t pupil_module_calls(const PupilOptions& o) {
    const double across = o.pupil_rays;
    const double grid = std::numbers::pi / 4.0 * across * across + 1.0 + pupils::rim_rays;
    const double wavelengths = o.wavelength_um ? 1.0 : o.band.steps + 1.0;
    const double faces = o.preset == pupils::Preset::two_glasses ? 2.0 : 1.0;
    // The circle about the apex with its four ends halved, once for the pupils and twice per
    // slope of the response.
    const double circle = pupils::focus_circle_points + 4.0 * 48.0;
    const double pupil_calls = 4.0 * wavelengths * grid * faces + circle;
    // The response: the circle once per tip and once untipped, two looks beside each of its
    // four changes (for points on a ridge), and the four circles of the slopes, halved.
    const double slope_points = std::max(o.modulation_points, pupils::focus_circle_points);
    const double response = (o.sweep_tips + 1.0) * (o.modulation_points + 8.0) + 4.0 * (slope_points + 4.0 * 48.0);
    const double tolerance = o.tolerance ? o.draws * (circle + 4.0 * faces) : 0.0;
    return static_cast<std::int64_t>(pupil_calls + response + tolerance);
}

std::string changed_options(const PupilViewOptions& o) {
    const PupilViewOptions defaults;
    std::string text;
    for (const Row& row : view_table().options) {
        if (!row.info.in_page && row.info.name != "panel") {
            continue;
        }
        const std::string value = value_text(row.info.rule, row.read(o));
        if (value == value_text(row.info.rule, row.read(defaults))) {
            continue;
        }
        text += (text.empty() ? "--" : " --") + row.info.name;
        if (row.info.rule.kind != OptionKind::flag) {
            text += " " + value;
        }
    }
    return text;
}

}  // namespace tolix::pupil_view
