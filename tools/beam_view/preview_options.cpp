/*
 * Builds the one table that describes the options of the beam view, and the functions that turn
 * its values into something a run can use. Each option pairs its name, help and value rule with
 * two lambdas, one reading the value out of PreviewOptions and one writing it back. A caller
 * starts from default_options, lets the table's writers change single fields, and passes the
 * result through settled before using the indices. The writers store what they are given, so the
 * ranges hold only if the rules in the table have been applied first. The table itself is built
 * once and shared.
 */
#include "tools/beam_view/preview_options.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "tools/kit/angle_options.h"

namespace tolix::beam_view {

namespace {

// Whether any point of the grid lies in the beam: a round beam of two rays across keeps
// only the four corners of its square, all outside the circle.
bool beam_holds_a_ray(const BeamLayout& beam) {
    // Stops at the first grid point inside the beam, so the whole grid is walked only when no
    // point lies in it.
    for (int row = 0; row < beam.rays_across; ++row) {
        for (int column = 0; column < beam.rays_across; ++column) {
            if (in_beam(beam, grid_coordinate(beam, column), grid_coordinate(beam, row))) {
                return true;
            }
        }
    }
    return false;
}

using Table = ViewTable<PreviewOptions>;
using Entry = Option<PreviewOptions>;

using namespace rules;

// An option holding a double of the options.
Entry number_option(OptionInfo info, double PreviewOptions::*field) {
    // The member pointer is captured by value, so one pair of lambdas serves any double of
    // PreviewOptions and stays valid after this function has returned. The writer doesn't look at
    // the range; that is the business of the rule inside info.
    return {std::move(info), [field](const PreviewOptions& o) { return OptionValue::of_number(o.*field); },
            [field](PreviewOptions& o, const OptionValue& v) { o.*field = v.number; }};
}

// The same for a double one level down: a pointer to a member of BeamLayout can't be applied to
// PreviewOptions itself, so both lambdas go through o.beam.
Entry beam_number_option(OptionInfo info, double BeamLayout::*field) {
    return {std::move(info), [field](const PreviewOptions& o) { return OptionValue::of_number(o.beam.*field); },
            [field](PreviewOptions& o, const OptionValue& v) { o.beam.*field = v.number; }};
}

// What each kind of angle does to its facet, for the help: {k} the facet, {side} its side,
// {lower} the side a cross tilt lowers.
constexpr const char* angle_help[3] = {
    "facet {k} (the {side} side) rises away from the apex by this angle plus its offset Angle dB{k}; a negative "
    "tilt makes it fall",
    "added to Angle B{k}: a positive offset steepens facet {k} alone, a negative one flattens it",
    "turns facet {k} about its fall line: a positive cross tilt lowers its counterclockwise side (towards "
    "{lower}, seen from +z) and raises the other",
};

Table make_beam_view() {
    Table t;
    t.name = "beam";
    t.title = "Beam through the pyramid";
    t.summary = "Shows what the tolix pyramid surface does to a collimated beam: it plays the host,\n"
                "traces the beam through UserDefinedSurface3, prints a table per facet and writes\n"
                "an SVG picture (facet map, sag map, spot diagram on a screen).";
    t.groups = {{"surface", "Surface (angles in degrees; defaults are the module's own)"},
                {"beam", "Beam (starts in the plane z = 0 through the apex)"},
                {"output", "Screen and output"},
                {"picture", "Picture (the SVG file; the page draws its own)"}};

    // Three kinds of angle times four facets give the twelve angle options, all of the first kind
    // before the second. The kind also indexes angle_help, so a further kind needs a further help
    // text there.
    for (std::size_t kind = 0; kind < angle_kinds.size(); ++kind) {
        for (std::size_t k = 0; k < 4; ++k) {
            OptionInfo angle = angle_option(kind, k);
            angle.group = "surface";
            angle.help = for_facet(angle_help[kind], k);
            angle.slider_limit = 60.0;
            // Both lambdas keep their own copy of this member pointer and of k, because they run
            // long after the loop has ended; a capture by reference would dangle.
            const auto angles = angle_kinds[kind].angles;
            t.options.push_back({std::move(angle),
                                 [angles, k](const PreviewOptions& o) { return OptionValue::of_number((o.angles.*angles)[k]); },
                                 [angles, k](PreviewOptions& o, const OptionValue& v) { (o.angles.*angles)[k] = v.number; }});
        }
    }
    // The index before has to be positive because its sign carries meaning: settled negates it for
    // a mirror, and run_preview takes a negative index after as rays sent back.
    t.options.push_back(number_option(option_info("index-before", "surface", "Index before",
                                           "refractive index before the surface", "", "", positive()),
                                      &PreviewOptions::index_before));
    // Only zero is ruled out here. A negative value is legal input, and its sign, not the mirror
    // flag, decides on which side of the apex the screen stands.
    t.options.push_back(number_option(
        option_info("index-after", "surface", "Index after", "refractive index after the surface",
             "-(index before) makes a mirror, as the mirror option does; any other negative index sends the rays "
             "back, but not by the law of reflection",
             "", nonzero()),
        &PreviewOptions::index_after));
    OptionInfo mirror = option_info("mirror", "surface", "Mirror", "a mirror: index after = -(index before)",
                             "not together with index-after", "", of_kind(OptionKind::flag));
    // Names the option whose value the flag replaces. The flag's own writer changes only o.mirror;
    // index_after keeps its old value until settled overwrites it.
    mirror.sets = "index-after";
    t.options.push_back({std::move(mirror),
                         [](const PreviewOptions& o) { return OptionValue::of_flag(o.mirror); },
                         [](PreviewOptions& o, const OptionValue& v) { o.mirror = v.flag; }});

    // These two words must stay in step with the reader and the writer below, which spell them out
    // again.
    ValueRule shapes = of_kind(OptionKind::choice);
    shapes.choices = {"square", "round"};
    t.options.push_back({option_info("beam", "beam", "Beam shape", "a square beam, or a round one", "", "", shapes),
                         [](const PreviewOptions& o) {
                             return OptionValue::of_text(o.beam.shape == BeamShape::round ? "round" : "square");
                         },
                         [](PreviewOptions& o, const OptionValue& v) {
                             // Any word but "round" becomes a square beam, so a misspelt shape has
                             // to be stopped by the choices rule before it gets here.
                             o.beam.shape = v.text == "round" ? BeamShape::round : BeamShape::square;
                         }});
    t.options.push_back(beam_number_option(option_info("beam-width", "beam", "Beam width",
                                                "side of the square, or diameter of the round beam", "",
                                                "length units", positive()),
                                           &BeamLayout::width));
    // The cost grows with the square of this number: the upper limit of 2001 rays across already
    // means 4,004,001 grid points. The rule admits whole numbers only, so the cast to int in the
    // writer drops no fraction.
    t.options.push_back({option_info("rays", "beam", "Rays across", "rays along each side of the beam, edges included",
                              "an N x N grid; a round beam keeps the rays inside its circle", "",
                              whole(1, max_rays_across)),
                         [](const PreviewOptions& o) { return OptionValue::of_number(double(o.beam.rays_across)); },
                         [](PreviewOptions& o, const OptionValue& v) { o.beam.rays_across = static_cast<int>(v.number); }});
    // Both tilts share this help text. Their ranges leave out 90 degrees at either end, where the
    // tangent has no finite value and the beam would run parallel to the plane it starts in.
    const char* const direction = "the direction is (tan tilt-x, tan tilt-y, 1), made unit";
    t.options.push_back(beam_number_option(option_info("tilt-x", "beam", "Beam tilt x", "the beam leans towards +x by this angle",
                                                direction, "degrees", open_range(-90.0, 90.0)),
                                           &BeamLayout::tilt_x));
    t.options.push_back(beam_number_option(option_info("tilt-y", "beam", "Beam tilt y", "the beam leans towards +y by this angle",
                                                direction, "degrees", open_range(-90.0, 90.0)),
                                           &BeamLayout::tilt_y));
    // The distance is kept positive and carries no side: the sign of the index after picks z =
    // +distance or z = -distance.
    t.options.push_back(number_option(option_info("screen", "output", "Screen distance", "distance of the screen from the apex",
                                           "the screen is the plane z = +distance, or z = -distance for a mirror",
                                           "length units", positive()),
                                      &PreviewOptions::screen_distance));

    OptionInfo output = option_info("output", "output", "Picture", "the SVG picture to write", "", "", of_kind(OptionKind::text));
    output.short_name = 'o';
    // Kept off the page, like the CSV file and the picture options below: they shape files that
    // the command line writes, while the page draws its own picture.
    output.in_page = false;
    t.options.push_back({std::move(output), [](const PreviewOptions& o) { return OptionValue::of_text(o.output); },
                         [](PreviewOptions& o, const OptionValue& v) { o.output = v.text; }});
    OptionInfo csv = option_info("csv", "output", "Rays", "also write every traced ray to this CSV file", "", "",
                          of_kind(OptionKind::text));
    csv.in_page = false;
    t.options.push_back({std::move(csv), [](const PreviewOptions& o) { return OptionValue::of_text(o.csv); },
                         [](PreviewOptions& o, const OptionValue& v) { o.csv = v.text; }});

    // The choices are copied from panel_names, the same words that panel_name gives the reader and
    // the writer, so a new panel needs no change here beyond the help text.
    ValueRule panels = of_kind(OptionKind::choice);
    panels.list = true;
    panels.choices.assign(panel_names.begin(), panel_names.end());
    OptionInfo panel_list = option_info("panels", "picture", "Panels", "the picture's panels, from left to right",
                                 "facet-map: the facet each ray meets; sag-map: the Sag answers over the aperture; "
                                 "spot-diagram: the rays on the screen",
                                 "", panels);
    panel_list.in_page = false;
    t.options.push_back({std::move(panel_list),
                         [](const PreviewOptions& o) {
                             // Joins the names with commas and no spaces, the form the writer
                             // below splits again: a facet map and a spot diagram read as
                             // "facet-map,spot-diagram".
                             std::string words;
                             for (const PanelKind k : o.panels) {
                                 words += (words.empty() ? "" : ",") + std::string(panel_name(k));
                             }
                             return OptionValue::of_text(words);
                         },
                         [](PreviewOptions& o, const OptionValue& v) {
                             // A new list replaces the old one; without this the panels would be
                             // added behind the three defaults.
                             o.panels.clear();
                             for (std::size_t start = 0; start < v.text.size();) {
                                 // Without a comma, find gives npos; min turns that into the end
                                 // of the text. Otherwise comma + 1 would wrap round to 0 and the
                                 // loop would start over for ever. For "sag-map,facet-map" the
                                 // words are cut at 0 to 7 and 8 to 17, then start is 18 and the
                                 // loop ends.
                                 const std::size_t comma = std::min(v.text.find(',', start), v.text.size());
                                 // The order of the words becomes the order of the panels, and a
                                 // word given twice gives two panels. A word that matches no name,
                                 // for instance one with a space before it, adds nothing.
                                 for (const PanelKind k : every_panel) {
                                     if (v.text.compare(start, comma - start, panel_name(k)) == 0) {
                                         o.panels.push_back(k);
                                     }
                                 }
                                 start = comma + 1;
                             }
                         }});
    // The lower limit is the narrowest panel whose parts still fit beside each other; the upper
    // one bounds the size of the picture.
    OptionInfo width = option_info("panel-width", "picture", "Panel width", "the width of each panel, in pixels",
                            "the picture is as wide as its panels together: draw it for the width it is shown at, "
                            "and its letters are 11 to 20 pixels high",
                            "pixels", whole(min_panel_width, 4000));
    width.in_page = false;
    t.options.push_back({std::move(width),
                         [](const PreviewOptions& o) { return OptionValue::of_number(double(o.panel_width)); },
                         [](PreviewOptions& o, const OptionValue& v) { o.panel_width = static_cast<int>(v.number); }});
    ValueRule line = of_kind(OptionKind::text);
    line.text_is = "a line of text";
    OptionInfo title = option_info("title", "picture", "Title", "the picture's title: what it shows",
                            "by default the module's description and the indices; the angles and the beam follow "
                            "under it in any case",
                            "", line);
    title.in_page = false;
    t.options.push_back({std::move(title), [](const PreviewOptions& o) { return OptionValue::of_text(o.title); },
                         [](PreviewOptions& o, const OptionValue& v) { o.title = v.text; }});
    // The default zoom of 1 sits exactly on this limit. A smaller value would ask for more than
    // the beam's whole width.
    ValueRule at_least_one;
    at_least_one.low = 1.0;
    OptionInfo zoom = option_info("map-zoom", "picture", "Map close-up", "the facet map shows 1/zoom of the beam's width",
                           "a close-up of the rays near the apex or on a ridge, about map-x, map-y: 1 shows the "
                           "whole beam, 4 a quarter of its width",
                           "", at_least_one);
    zoom.in_page = false;
    t.options.push_back(number_option(std::move(zoom), &PreviewOptions::map_zoom));
    // The two options differ only in the axis letter, so the texts that contain it are filled in
    // after option_info. The names come out as map-x and map-y, and the letter also picks the
    // field.
    for (const char* axis : {"x", "y"}) {
        OptionInfo centre = option_info("", "picture", "", "", "", "length units", finite());
        centre.name = std::string("map-") + axis;
        centre.label = std::string("Close-up ") + axis;
        centre.summary = std::string("the middle of the facet map in ") + axis;
        centre.help = "where the close-up (map-zoom) looks: 0, 0 is the apex";
        centre.in_page = false;
        t.options.push_back(number_option(std::move(centre), axis[0] == 'x' ? &PreviewOptions::map_x : &PreviewOptions::map_y));
    }

    // Holds the rule that no single option can check: whether a ray count works depends on the
    // beam's shape too. Two rays across a round beam of width 2 put the corners at (1, 1) and its
    // mirror images, 1.41 from the axis and so outside the radius of 1. The problem is reported
    // against "rays", the option to change.
    t.check_together = [](const PreviewOptions& o, const GivenValues&) -> std::optional<OptionProblem> {
        if (!beam_holds_a_ray(o.beam)) {
            return OptionProblem{"rays", "a round beam of " + std::to_string(o.beam.rays_across) +
                                             " rays across holds no ray (its grid points all lie outside the "
                                             "circle): take 1, or 3 or more"};
        }
        return std::nullopt;
    };
    return t;
}

}  // namespace

// The table is made on the first call and lives until the program ends, so references to it and to
// its options may be kept. The language guarantees that it is built once even if several threads
// ask at the same time.
const ViewTable<PreviewOptions>& view_table() {
    static const Table table = make_beam_view();
    return table;
}

// The angles come in as an argument because the module decides them; the other defaults are set
// here. The csv and title fields aren't mentioned because o{} leaves them empty, which stands for
// no CSV file and for the title made from the description and the indices.
PreviewOptions default_options(const SurfaceAngles& surface_defaults) {
    PreviewOptions o{};
    o.angles = surface_defaults;
    o.index_before = 1.0;
    o.index_after = 1.5;
    o.mirror = false;
    // Filled by position, in the order in which BeamLayout declares its members: shape, width,
    // rays across, tilt x, tilt y. Swapping two members of the same type there would change the
    // defaults without an error.
    o.beam = {BeamShape::square, 2.0, 101, 0.0, 0.0};
    o.screen_distance = 20.0;
    o.output = "tolix-preview.svg";
    o.panels.assign(every_panel.begin(), every_panel.end());
    o.panel_width = 540;
    o.map_zoom = 1.0;
    o.map_x = 0.0;
    o.map_y = 0.0;
    return o;
}

// Works on its own copy, so the caller's options stay as they were given. With the mirror flag and
// an index before of 1.0 the index after becomes -1.0, even if 1.5 was set. A second call changes
// nothing more.
PreviewOptions settled(PreviewOptions o) {
    if (o.mirror) {
        o.index_after = -o.index_before;
    }
    return o;
}

// Picks out the options that name a host table and reads each through the reader in the table, so
// the values are those in o at this moment. Options without a host table are skipped.
std::vector<HostEntry> host_entries(const PreviewOptions& o) {
    std::vector<HostEntry> entries;
    for (const Option<PreviewOptions>& option : view_table().options) {
        if (!option.info.host_table.empty()) {
            entries.push_back({option.info.host_table, option.info.host_index, option.read(o).number});
        }
    }
    return entries;
}

}  // namespace tolix::beam_view
