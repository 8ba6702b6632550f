/*
 * Builds the table that describes each option of the pupil view, and writes a set of options back
 * as command-line text. The bench supplies the name, rule, read and write of its own options; the
 * words here are joined to them by name, and rows for the panels and the output files follow. The
 * table also carries the steps that look at several options together: settling them, recognising
 * an older design and refusing a bad combination. It is built once, on the first call for it, and
 * changed_options walks that same table, so its text follows the table's order.
 */
#include "tools/pupil_view/pupil_view_options.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "tools/kit/angle_options.h"
#include "tools/pupils/bench_model.h"
#include "tools/pupils/facet_arcs.h"
#include "tools/pupils/pupil_images.h"

namespace tolix::pupil_view {

namespace {

using pupils::PupilOptions;
using Table = ViewTable<PupilViewOptions>;
using Row = Option<PupilViewOptions>;

using namespace rules;

// Makes the row of an output file. The pointer to member lets one pair of functions serve
// whichever text field it is given. Marking the row as not in the page also makes changed_options
// pass over it, so two runs that differ only in where they write give the same text.
Row file_row(OptionInfo i, std::string PupilViewOptions::*field) {
    i.in_page = false;
    return {std::move(i), [field](const PupilViewOptions& o) { return OptionValue::of_text(o.*field); },
            [field](PupilViewOptions& o, const OptionValue& v) { o.*field = v.text; }};
}

// What a designer reads of each of the bench's options (its rule is the bench's own): the
// group it stands in, its label, a few words and its help.
struct Words {
    // Has to be spelled exactly as the bench spells the option: worded finds the entry by
    // comparing this text with the option's name, and takes the first that matches.
    const char* option;
    const char* group;
    const char* label;
    const char* summary;
    const char* help;
};

// Every bench option other than the facet angles needs an entry here, or building the table
// throws. The reverse is not checked: an entry whose name matches no bench option is simply never
// used. The order here has no effect on the view, whose rows stand in the order of
// pupils::bench_options().
constexpr Words bench_words[] = {
    {"preset", "stack", "Stack", "the surfaces the light meets",
     "apex-first: the pyramid, then a flat face; flat-first: a flat face, then the pyramid; two-glasses: a pyramid "
     "of glass, a second pyramid face into glass b, a flat face"},
    {"mirror", "stack", "Mirror", "the pyramid reflects",
     "index after = -(index before): the light comes back, the camera on the -z side; not with two-glasses"},
    {"layout", "stack", "Layout", "how the four pupils stand on the detector",
     "square: the pyramid turned 45 degrees about the axis, its facets the focal plane's quadrants (facet 1 at "
     "+x +y, 2 at -x +y, 3 at -x -y, 4 at +x -y) and the pupils in a 2 x 2 square aligned with the detector's rows, "
     "each point-inverted (pupil 1 at -x -y), Sx = (I1 + I4 - I2 - I3)/sum, Sy = (I1 + I2 - I3 - I4)/sum; axes: "
     "the pyramid unturned, facet 1 on +x, 2 on +y, 3 on -x, 4 on -y, the pupils on the axes in a diamond, "
     "Sx = (I1 - I3)/sum, Sy = (I2 - I4)/sum"},
    {"turn", "stack", "Turn", "the pyramid's turn about the axis",
     "counterclockwise seen from +z, as the facets are numbered; every pyramid face turns with it (a double pyramid "
     "as one), and the modulation circle with them; empty: the layout's, 45 for square and 0 for axes"},
    {"glass", "stack", "Glass", "the (first) glass", "a Sellmeier fit of the table"},
    {"glass-index", "stack", "Glass index", "a fixed index instead of the glass",
     "the same index at every wavelength; empty: the glass"},
    {"glass-sellmeier", "stack", "Glass Sellmeier", "the glass by its own Sellmeier fit instead",
     "B1,B2,B3,C1,C2,C3 of n\u00b2 - 1 = sum of B \u03bb\u00b2/(\u03bb\u00b2 - C), \u03bb in micrometres, C in "
     "\u00b5m\u00b2, as the maker's data sheet gives them; with glass-range; empty: the glass"},
    {"glass-range", "stack", "Glass range", "the wavelengths that fit holds for",
     "MIN:MAX in micrometres, as the maker states them: a wavelength outside is refused"},
    {"glass-b", "stack", "Glass b", "the second glass (two-glasses)", "after the second pyramid face"},
    {"glass-b-index", "stack", "Glass b index", "a fixed index instead of glass b", "empty: glass b"},
    {"glass-b-sellmeier", "stack", "Glass b Sellmeier", "glass b by its own Sellmeier fit instead",
     "B1,B2,B3,C1,C2,C3, as for glass-sellmeier; with glass-b-range; empty: glass b"},
    {"glass-b-range", "stack", "Glass b range", "the wavelengths that fit holds for", "MIN:MAX in micrometres"},
    {"thickness", "stack", "Thickness", "the glass, from the pyramid to the flat face",
     "T, or T1 for two-glasses: the first glass from the apex to the second face"},
    {"second-thickness", "stack", "Second thickness", "glass b, from the second face to the flat face (two-glasses)",
     "T2"},
    {"f-number", "light", "F-number", "N, the telescope's beam in air",
     "its focal ratio in air, before the first surface, for every stack: the exit pupil's diameter over its distance "
     "to the focus is 1/N, and lambda/D in the focal plane is lambda N, in air and in the glass alike"},
    {"pupil-diameter", "light", "Pupil diameter", "D, the beam's diameter at its exit pupil",
     "a round pupil N D before the beam's focus; inf: at infinity, a telecentric beam. Set to P / N when "
     "pupil-distance is given"},
    {"pupil-distance", "light", "Pupil distance", "P, the exit pupil before the beam's focus",
     "in air, before the focus the beam has without the glass; sets pupil-diameter to P / N. inf: a telecentric "
     "beam, each chief ray parallel to the axis, the pupil sampled by angles, its image in the lens's focal plane, "
     "f/N across. Empty: N D"},
    {"telescope-diameter", "light", "Telescope diameter", "the telescope's own, in metres",
     "for the simulators, whose pupils are in metres; it changes no ray"},
    {"pupil-rays", "light", "Pupil rays", "rays across the pupil, edges included",
     "a square grid clipped to the circle; 2 holds no ray"},
    {"wavelength", "light", "Wavelength", "one wavelength instead of the band", "empty: the band"},
    {"band", "light", "Band", "wavelengths MIN to MAX in STEPS equal steps",
     "STEPS + 1 wavelengths, both ends included; the centre one places the detector and the solvers work at it"},
    {"focus-offset", "light", "Focus offset", "each pupil's focus off the apex",
     "r: into the middle of the facet's arc on a circle of radius r about the apex"},
    {"lens-focal-length", "camera", "Lens focal length", "f, the ideal thin lens", ""},
    {"lens-distance", "camera", "Lens distance", "L, after the last surface", ""},
    {"detector-distance", "camera", "Detector distance", "the detector behind the lens",
     "empty: in the pupil's paraxial image, glass counted as its thickness over its index at the centre wavelength; "
     "for a telecentric beam in the lens's focal plane"},
    {"pixel", "camera", "Pixel", "the detector's pixel pitch", ""},
    {"detector-pixels", "camera", "Detector pixels", "the detector's width and height", "centred on the axis"},
    {"modulation", "modulation", "Modulation radius", "the focus's circle about the apex",
     "in lambda/D at the centre wavelength (lambda N in the focal plane); not 0: unmodulated, the response is a "
     "step at the apex"},
    {"modulation-points", "modulation", "Modulation points", "points on the circle",
     "from half a step counterclockwise of facet 1's side (+x turned by the turn); a point on a ridge counts half "
     "to each facet beside it"},
    {"sweep-tips", "modulation", "Sweep tips", "tips of the response curve, from -2 to +2 modulation radii", ""},
    {"pupil-pixels", "solver", "Pupil pixels", "the lens focal length for pupils this many pixels across",
     "the mean of the four pupils' diameters at the centre wavelength, the detector in the pupil's image; solved "
     "first, the base angle then on it; empty: the focal length as given"},
    {"separation", "solver", "Separation", "the base angle for opposite pupils' centres this far apart",
     "the mean of 1-3 and 2-4, at the centre wavelength; for two-glasses also the pair of base angles that moves the "
     "pupils least; one of separation, neighbour-separation and gap; empty: no base angle solved"},
    {"neighbour-separation", "solver", "Neighbour separation", "the base angle for neighbouring pupils' centres this far apart",
     "the mean of 1-2, 2-3, 3-4 and 4-1, in any layout; as separation otherwise"},
    {"gap", "solver", "Gap", "the base angle for this gap between neighbouring pupils' edges",
     "the mean over 1-2, 2-3, 3-4 and 4-1 of the centres' distance less the mean of the two diameters; negative: "
     "the pupils overlap, down to more than minus their diameter; as separation otherwise"},
    {"apply", "solver", "Apply", "run the bench on the solved design",
     "the solved focal length and base angles (for two-glasses the pair) in place of the given ones, in every "
     "answer and in the JSON's options"},
    {"tolerance", "tolerance", "Tolerances", "run the Monte Carlo",
     "each draw offsets and cross-tilts every facet and moves the focus off the apex"},
    {"draws", "tolerance", "Draws", "draws of the Monte Carlo", ""},
    {"seed", "tolerance", "Seed", "the Monte Carlo's seed", "the same seed gives the same draws on every machine"},
    {"sigma-base-angle", "tolerance", "Sigma base angle", "standard deviation of each facet's base-angle offset", ""},
    {"sigma-cross-tilt", "tolerance", "Sigma cross tilt", "standard deviation of each facet's cross tilt", ""},
    {"sigma-focus", "tolerance", "Sigma focus", "standard deviation of the focus off the apex, in x and in y", ""},
};

// What each kind of angle does to its facet and its pupil, in the kit's order of the kinds.
// Each facet's side is the unturned pyramid's; the turn (the square's 45 degrees) turns it.
constexpr const char* angle_help[3] = {
    ("facet {k} (the {side} side of the pyramid unturned, the quadrant {quadrant} in the square) rises away from "
     "the apex by this angle plus its offset; the bench's own default is 2, which puts the default pupils side by "
     "side on the default detector"),
    "added to the base angle: a positive offset steepens facet {k} alone, a facet polished too steep",
    "turns facet {k} about its fall line: a positive cross tilt lowers its counterclockwise side (towards "
    "{lower} on the pyramid unturned, seen from +z), and its pupil moves sideways",
};

// Sliders for the angles reach this far either way, in steps of a hundredth of a degree.
constexpr double angle_slider_limit = 6.0;

// The bench's option as a row of the view: its rule, unit and host entry as the bench has
// them, the words added here.
OptionInfo worded(OptionInfo info) {
    // One of the twelve angles of the first face, or of the second ("second-angle-db2").
    for (const bool second : {false, true}) {
        // Here kind indexes both angle_kinds and angle_help, so the two must keep the same order
        // and length: a fourth kind would need a fourth help text, or the look-up below would read
        // past the array.
        for (std::size_t kind = 0; kind < angle_kinds.size(); ++kind) {
            for (std::size_t k = 0; k < 4; ++k) {
                // The name is made by angle_option, with "second-" as prefix for the second face,
                // and compared whole, so this file holds no list of the angles' spellings that
                // could drift from the kit's.
                if (angle_option(kind, k, second ? "second-" : "").name != info.name) {
                    continue;
                }
                // The group has to be one of the keys in t.groups. The second face's angles get a
                // group of their own, the first face's stand among the stack's options.
                info.group = second ? "second-face" : "stack";
                // The angles have no entry in bench_words, so their label and summary stay as the
                // bench gives them. They are extended here, not replaced, so that the second
                // face's rows can be told from the first's.
                if (second) {
                    info.label += " (second face)";
                    info.summary += " of the second pyramid face (two-glasses)";
                }
                // The loop counts facets from 0 to 3, and that is what for_facet is given, while
                // the texts a designer reads number them from 1 to 4.
                info.help = for_facet(angle_help[kind], k);
                info.slider_limit = angle_slider_limit;
                return info;
            }
        }
    }
    // Reached only when the name is none of the angles, as a match above returns at once. A linear
    // search is enough, since it runs once for each option while the table is built.
    for (const Words& w : bench_words) {
        if (info.name == w.option) {
            info.group = w.group;
            info.label = w.label;
            info.summary = w.summary;
            info.help = w.help;
            return info;
        }
    }
    // A bench option without words stops the table from being built at all, instead of showing a
    // row with no label. The exception leaves through view_table(), whose static then stays
    // uninitialised, so the next call tries again and throws again.
    throw std::logic_error("the pupil view has no words for the bench's option " + info.name);
}

// The order here is the order of the choice's words. A new enumerator has to be added both here
// and in panels_name. The size must grow with it: an array declared longer than its list fills the
// rest with the enum's zero value, which is PupilPanels::all, and "all" would then be offered
// twice.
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
                "pupils' separation and movement across the band, the modulated response, the focal length for a\n"
                "pupil's size and the base angle for a separation or a gap, and a Monte Carlo of polishing errors.\n"
                "Prints a table, writes an SVG picture.";
    // The first text of each group is the key that a row's group field names, in bench_words, in
    // worded and in the rows added below; the second is its heading. Renaming a key means changing
    // it in all those places.
    t.groups = {{"stack", "Pyramid and glasses (angles in degrees, lengths in mm)"},
                {"second-face", "The second pyramid face (two-glasses; angles in degrees)", true},
                {"light", "Light: the telescope's beam in air, focused on the pyramid's apex"},
                {"camera", "Camera lens and detector"},
                {"modulation", "Modulation"},
                {"solver", "Solvers"},
                {"tolerance", "Tolerances"},
                {"output", "Output"}};

    // The bench's functions work on its own PupilOptions, so each row wraps them and hands over
    // o.bench. They are copied into locals and captured by value, which leaves the row independent
    // of the option it was made from.
    for (const pupils::BenchOption& option : pupils::bench_options()) {
        const auto read = option.read;
        const auto write = option.write;
        t.options.push_back({worded(option.info), [read](const PupilViewOptions& o) { return read(o.bench); },
                             [write](PupilViewOptions& o, const OptionValue& v) { write(o.bench, v); }});
    }

    // The words of the choice, the row's read and its write all go through panels_name, so a text
    // the rule accepts is one that the write below can find again.
    std::vector<std::string> panel_words;
    for (PupilPanels p : every_panels) {
        panel_words.emplace_back(panels_name(p));
    }
    OptionInfo panel = option_info("panel", "output", "Panel", "the picture's panels: all of them, or one",
                            "all: the detector, the movement across the band, the response, the Monte Carlo (with "
                            "tolerance) and the bench seen from the side",
                            "", choice(panel_words));
    // Although the panel is not in the page, changed_options still reports it: it names this
    // option as its one exception.
    panel.in_page = false;
    t.options.push_back({std::move(panel), [](const PupilViewOptions& o) { return OptionValue::of_text(panels_name(o.panels)); },
                         [](PupilViewOptions& o, const OptionValue& v) {
                             // The write turns the word back into the enumerator by trying each
                             // name. A text that is none of them would leave the field as it was,
                             // so it is the choice rule that has to turn unknown words away.
                             for (PupilPanels p : every_panels) {
                                 if (v.text == panels_name(p)) {
                                     o.panels = p;
                                 }
                             }
                         }});
    OptionInfo output = option_info("output", "output", "Picture", "the SVG picture to write", "", "", of_kind(OptionKind::text));
    output.short_name = 'o';
    t.options.push_back(file_row(std::move(output), &PupilViewOptions::output));
    // One rule serves both json and csv. An option given without a file takes standard_output as
    // its text, the same value that check_together compares with below, so "--json" and "--json -"
    // are treated alike there.
    ValueRule to_file_or_out = of_kind(OptionKind::text);
    to_file_or_out.when_empty = standard_output;
    t.options.push_back(file_row(option_info("json", "output", "JSON", "also write every answer as JSON to this file",
                                      "- or no file: to standard output, instead of the table", "", to_file_or_out),
                                 &PupilViewOptions::json));
    t.options.push_back(file_row(option_info("csv", "output", "CSV", "also write every answer as CSV to this file",
                                      "one number a line; - or no file: to standard output, instead of the table", "",
                                      to_file_or_out),
                                 &PupilViewOptions::csv));

    // Only the bench's part is settled; the panels and the file names pass through as they were
    // given.
    t.settle = [](PupilViewOptions& o) { o.bench = pupils::settled(o.bench); };
    // 1.1's JSON, which holds no pupil-distance, took flat first's beam inside the glass: its
    // F-number and pupil would now be the telescope's in air, and every number another.
    t.older_design = [](const GivenValues& values, const std::vector<std::string>& left_out) -> std::optional<std::string> {
        // Looks at the values as the design gave them, by option name and text. The preset's
        // spelling comes from preset_name, so it follows the bench's own.
        const bool flat_first = std::any_of(values.begin(), values.end(), [](const GivenValue& v) {
            return v.option == "preset" && v.text == pupils::preset_name(pupils::Preset::flat_first);
        });
        // Both signs are needed: a flat-first stack, and pupil-distance among the options the
        // design left out. Other stacks, and a flat-first design that does hold pupil-distance,
        // return nothing and raise no objection. This is why the message below tells the reader to
        // add the option as null: the entry's presence marks the design as a new one.
        if (!flat_first || std::find(left_out.begin(), left_out.end(), "pupil-distance") == left_out.end()) {
            return std::nullopt;
        }
        return std::string(
            "a flat-first design written before the telescope's beam was taken in air (it holds no pupil-distance): "
            "its f-number and pupil-diameter were the beam's inside the glass, and the bench now takes them as the "
            "telescope's in air before the entrance face. Give them as the telescope's and add \"pupil-distance\": "
            "null to its options to take it as it stands");
    };
    // Returns the first problem found, or nothing. The bench's own checks come first, so the
    // view's two checks only speak about a bench that has passed. Each problem names the option it
    // belongs to.
    t.check_together = [](const PupilViewOptions& o, const GivenValues&) -> std::optional<OptionProblem> {
        if (auto p = pupils::check_options(o.bench)) {
            return p;
        }
        // Only the tolerance panel chosen alone is refused. With all panels the Monte Carlo may be
        // off, as the picture then just goes without that panel.
        if (o.panels == PupilPanels::tolerance && !o.bench.tolerance) {
            return OptionProblem{"panel", "the tolerance panel needs the Monte Carlo: add tolerance"};
        }
        // Two formats mixed in one stream could not be read back. One of them may go there:
        // "--json - --csv a.csv" passes, "--json - --csv -" is refused, and the problem is put on
        // csv.
        if (o.json == standard_output && o.csv == standard_output) {
            return OptionProblem{"csv", "the JSON already goes to standard output: give the CSV a file"};
        }
        return std::nullopt;
    };
    return t;
}

}  // namespace

// These names are the option's spelling on the command line, since the table takes its choices
// from them; changing one changes what users have to type. The switch has no default, so a
// compiler can warn of an enumerator without a name; the final "?" is for a value outside the
// enum.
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

// The table is a function-local static: built on the first call, with an initialisation the
// language makes thread-safe, and the same object ever after. References to its rows therefore
// stay good.
const ViewTable<PupilViewOptions>& view_table() {
    static const Table table = make_pupil_view();
    return table;
}

// Works in two passes over the table: the first collects the options that others set, the second
// writes those that differ from the defaults. Values are compared as their printed texts, not as
// numbers, so two values that print alike count as unchanged. Options that are all at their
// defaults give an empty text.
std::string changed_options(const PupilViewOptions& o) {
    const PupilViewOptions defaults;
    // An option another one sets follows from that one: it is not given again.
    std::vector<std::string> set_by_others;
    // For example pupil-distance, when given, sets pupil-diameter to P / N; writing both would
    // repeat a derived value as if it had been typed. This pass has to finish before anything is
    // written, because the option that sets another may stand after it in the table.
    for (const Row& row : view_table().options) {
        if (!row.info.sets.empty() && sets_now(row.info.rule, row.read(o))) {
            set_by_others.push_back(row.info.sets);
        }
    }
    std::string text;
    for (const Row& row : view_table().options) {
        // Output files say nothing about the design and are left out. The panel is kept although
        // the page has no field for it, because it changes what the picture shows.
        if ((!row.info.in_page && row.info.name != "panel") ||
            std::find(set_by_others.begin(), set_by_others.end(), row.info.name) != set_by_others.end()) {
            continue;
        }
        const std::string value = value_text(row.info.rule, row.read(o));
        if (value == value_text(row.info.rule, row.read(defaults))) {
            continue;
        }
        text += (text.empty() ? "--" : " --") + row.info.name;
        // A flag is written by its name alone, which reads as on. That suits a flag whose default
        // is off, where a difference from the default can only mean on.
        if (row.info.rule.kind != OptionKind::flag) {
            text += " " + value;
        }
    }
    return text;
}

}  // namespace tolix::pupil_view
