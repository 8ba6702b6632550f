/*
 * Describes the preview's options as one table, in which each entry joins its texts and value rule
 * to a function that reads the value from PreviewOptions and one that writes it back. Rules for
 * single values sit in the entries, while conditions between options sit in the table's
 * check_together. The rest works on the options themselves: the defaults to start from, the step
 * that fixes a mirror's index, and the list of host table entries, which is read back through the
 * same table. That step overwrites index_after, so the value as entered is gone afterwards.
 */
#include "tools/preview/preview_options.h"

#include <array>
#include <cstddef>

namespace tolix::preview {

namespace {

// Whether any point of the grid lies in the beam: a round beam of two rays across keeps
// only the four corners of its square, all outside the circle.
bool beam_holds_a_ray(const BeamLayout& beam) {
    // Ends at the first point inside the beam, so the whole grid is walked only when it holds no
    // ray.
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

ValueRule finite() { return {}; }
ValueRule positive() {
    ValueRule r;
    r.low = 0.0;
    r.low_open = true;
    return r;
}
// Leaves the sign free, as index-after needs: negative values mean a mirror, and only zero is
// ruled out.
ValueRule nonzero() {
    ValueRule r;
    r.nonzero = true;
    return r;
}
ValueRule open_range(double low, double high) {
    ValueRule r;
    r.low = low;
    r.high = high;
    r.low_open = true;
    r.high_open = true;
    return r;
}
ValueRule whole_range(double low, double high) {
    ValueRule r;
    r.kind = OptionKind::whole;
    r.low = low;
    r.high = high;
    return r;
}
ValueRule kind_of(OptionKind kind) {
    ValueRule r;
    r.kind = kind;
    return r;
}

// An option holding a double of the options.
Entry number_option(OptionInfo info, double PreviewOptions::*field) {
    // The member pointer is captured by value, so both functions stay usable after this call
    // returns. The number travels in the first slot of OptionValue, with the flag false and the
    // text empty.
    return {std::move(info), [field](const PreviewOptions& o) { return OptionValue{o.*field, false, {}}; },
            [field](PreviewOptions& o, const OptionValue& v) { o.*field = v.number; }};
}

// Separate from number_option because a pointer to a BeamLayout member cannot be applied to
// PreviewOptions directly; both functions go through o.beam.
Entry beam_number_option(OptionInfo info, double BeamLayout::*field) {
    return {std::move(info), [field](const PreviewOptions& o) { return OptionValue{o.beam.*field, false, {}}; },
            [field](PreviewOptions& o, const OptionValue& v) { o.beam.*field = v.number; }};
}

struct AngleKind {
    const char* name;   // "b", "db", "dt"
    const char* label;  // "Angle B", as the module names the entries
    const char* help;
    const char* table;
    // Entry of facet 1; the other facets follow without gaps, so the cross tilt of facet 3 is at 5
    // + 2 = 7.
    int first_entry;
    std::array<double, 4> SurfaceAngles::*angles;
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
                {"output", "Screen and output"}};

    // The entry numbers must agree with the host's tables: param 0..3 holds the base angles, extra
    // 1..4 the offsets and extra 5..8 the cross tilts. table_entries in summary_table.cpp prints
    // the same numbering and has to change with it.
    const AngleKind kinds[3] = {
        {"b", "Angle B", "base angle of facet %d", "param", 0, &SurfaceAngles::base_angle},
        {"db", "Angle dB", "base-angle offset of facet %d", "extra", 1, &SurfaceAngles::base_offset},
        {"dt", "Angle dT", "cross tilt of facet %d", "extra", 5, &SurfaceAngles::cross_tilt},
    };
    for (const AngleKind& kind : kinds) {
        for (int k = 0; k < 4; ++k) {
            const std::string facet = std::to_string(k + 1);
            std::string summary = kind.help;
            // Each help text in `kinds` must contain "%d": without it find returns npos and
            // replace throws. For db and k = 1 the option becomes "angle-db2", labelled "Angle
            // dB2", at extra 2.
            summary.replace(summary.find("%d"), 2, facet);
            OptionInfo info;
            info.name = std::string("angle-") + kind.name + facet;
            info.group = "surface";
            info.label = kind.label + facet;
            info.summary = summary;
            info.help = summary + " (\"" + info.label + "\", " + kind.table + " " +
                        std::to_string(kind.first_entry + k) + ")";
            info.unit = "degrees";
            info.host_table = kind.table;
            info.host_index = kind.first_entry + k;
            info.rule = finite();
            // Copies for the two functions below, which outlive this loop and so must not refer to
            // `kind` or `k`.
            const auto angles = kind.angles;
            const auto i = static_cast<std::size_t>(k);
            t.options.push_back({std::move(info),
                                 [angles, i](const PreviewOptions& o) { return OptionValue{(o.angles.*angles)[i], false, {}}; },
                                 [angles, i](PreviewOptions& o, const OptionValue& v) { (o.angles.*angles)[i] = v.number; }});
        }
    }
    // Fills the fields shared by the remaining options. It sets no host_table, and that is how
    // host_entries tells them from the angles.
    auto info = [](const char* name, const char* group, const char* label, const char* help, const char* unit,
                   ValueRule rule) {
        OptionInfo i;
        i.name = name;
        i.group = group;
        i.label = label;
        i.summary = help;
        i.help = help;
        i.unit = unit;
        i.rule = std::move(rule);
        return i;
    };
    t.options.push_back(number_option(
        info("index-before", "surface", "index before", "refractive index before the surface", "", positive()),
        &PreviewOptions::index_before));
    t.options.push_back(number_option(info("index-after", "surface", "index after",
                                           "refractive index after the surface; a negative value mirrors", "",
                                           nonzero()),
                                      &PreviewOptions::index_after));
    // Writing the flag leaves index_after alone; the two are brought together only in settled.
    t.options.push_back({info("mirror", "surface", "mirror", "make the surface a mirror: index after = -(index before)",
                              "", kind_of(OptionKind::flag)),
                         [](const PreviewOptions& o) { return OptionValue{0.0, o.mirror, {}}; },
                         [](PreviewOptions& o, const OptionValue& v) { o.mirror = v.flag; }});

    ValueRule shapes = kind_of(OptionKind::choice);
    shapes.choices = {"square", "round"};
    t.options.push_back({info("beam", "beam", "beam", "shape of the beam", "", shapes),
                         [](const PreviewOptions& o) {
                             return OptionValue{0.0, false, o.beam.shape == BeamShape::round ? "round" : "square"};
                         },
                         [](PreviewOptions& o, const OptionValue& v) {
                             // Any text other than "round" becomes square, so the list of choices
                             // above is what keeps misspelt shapes out.
                             o.beam.shape = v.text == "round" ? BeamShape::round : BeamShape::square;
                         }});
    t.options.push_back(beam_number_option(
        info("beam-width", "beam", "beam width", "side of the square, or diameter of the round beam", "length units",
             positive()),
        &BeamLayout::width));
    // The count passes through a double and back to int. Whole numbers up to the limit survive
    // that exactly; at the limit of 2001 the grid has 4,004,001 points.
    t.options.push_back({info("rays", "beam", "rays", "rays across the beam, edges included (a grid of N x N)", "",
                              whole_range(1, max_rays_across)),
                         [](const PreviewOptions& o) { return OptionValue{double(o.beam.rays_across), false, {}}; },
                         [](PreviewOptions& o, const OptionValue& v) { o.beam.rays_across = static_cast<int>(v.number); }});
    // Both ends are left out because a beam leaning by 90 degrees would run parallel to the screen
    // and never meet it.
    t.options.push_back(beam_number_option(info("tilt-x", "beam", "tilt x",
                                                "beam direction leans towards +x by this angle (degrees)", "degrees",
                                                open_range(-90.0, 90.0)),
                                           &BeamLayout::tilt_x));
    t.options.push_back(beam_number_option(info("tilt-y", "beam", "tilt y",
                                                "beam direction leans towards +y by this angle (degrees)", "degrees",
                                                open_range(-90.0, 90.0)),
                                           &BeamLayout::tilt_y));
    t.options.push_back(number_option(
        info("screen", "output", "screen",
             "distance of the screen plane from the apex (at z = +distance, or -distance for a mirror)", "length units",
             positive()),
        &PreviewOptions::screen_distance));

    OptionInfo output = info("output", "output", "output", "the SVG picture to write", "", kind_of(OptionKind::text));
    output.short_name = 'o';
    // Has to be set before the move below, which hands the info over to the table.
    output.in_page = false;
    t.options.push_back({std::move(output), [](const PreviewOptions& o) { return OptionValue{0.0, false, o.output}; },
                         [](PreviewOptions& o, const OptionValue& v) { o.output = v.text; }});
    OptionInfo csv = info("csv", "output", "csv", "also write every traced ray to this CSV file", "",
                          kind_of(OptionKind::text));
    csv.in_page = false;
    t.options.push_back({std::move(csv), [](const PreviewOptions& o) { return OptionValue{0.0, false, o.csv}; },
                         [](PreviewOptions& o, const OptionValue& v) { o.csv = v.text; }});

    t.check_together = [](const PreviewOptions& o, const GivenValues& given) -> std::optional<OptionProblem> {
        // Asks whether index-after was given rather than looking at its value, because the field
        // holds a default in any case and cannot show where its number came from.
        if (o.mirror && was_given(given, "index-after")) {
            return OptionProblem{"mirror", "not together with index-after: a mirror's index after is -(index before)"};
        }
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

const ViewTable<PreviewOptions>& beam_view() {
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference. C++ makes this first construction happen once even when threads race to it.
    static const Table table = make_beam_view();
    return table;
}

PreviewOptions default_options(const SurfaceAngles& surface_defaults) {
    // The braces value-initialise everything, so csv, which is not assigned below, stays empty and
    // no CSV file is asked for.
    PreviewOptions o{};
    o.angles = surface_defaults;
    o.index_before = 1.0;
    o.index_after = 1.5;
    o.mirror = false;
    o.beam = {BeamShape::square, 2.0, 101, 0.0, 0.0};
    o.screen_distance = 20.0;
    o.output = "tolix-preview.svg";
    return o;
}

// Works on its own copy, so the caller's options keep the index they had. With index before 1.5 a
// mirror gets -1.5; a second pass changes nothing more.
PreviewOptions settled(PreviewOptions o) {
    if (o.mirror) {
        o.index_after = -o.index_before;
    }
    return o;
}

std::vector<HostEntry> host_entries(const PreviewOptions& o) {
    std::vector<HostEntry> entries;
    for (const Option<PreviewOptions>& option : beam_view().options) {
        // Only the twelve angles name a host table. They come out in table order: base angles,
        // then offsets, then cross tilts, each for facets 1 to 4.
        if (!option.info.host_table.empty()) {
            entries.push_back({option.info.host_table, option.info.host_index, option.read(o).number});
        }
    }
    return entries;
}

}  // namespace tolix::preview
