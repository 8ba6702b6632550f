/*
 * Makes the picture in two passes: picture_layout settles every position, and draw_picture writes
 * the markup from that layout alone. The order inside the layout matters, since the number of
 * heading lines and panel title lines fixes where the plots start, the plots' places are needed to
 * lay out the panels, and the panels' bottoms give the height. The wording of the heading comes
 * from the run's options, its setup and the surface's answers.
 */
#include "tools/beam_view/svg_picture.h"

#include <algorithm>
#include <cmath>

#include "tools/beam_view/summary_table.h"
#include "tools/kit/number_text.h"

namespace tolix::beam_view {

namespace {

std::string list_of(const std::array<double, 4>& values) {
    return number_text::general(values[0]) + ", " + number_text::general(values[1]) + ", " +
           number_text::general(values[2]) + ", " + number_text::general(values[3]);
}

// The heading's type: the title, then the lines of what was used.
constexpr int title_px = 20;
constexpr int detail_px = 14;
// Used as the margin on both sides: a picture 1620 wide leaves 1580 for the heading's text.
constexpr double heading_left = 20.0;
constexpr double first_baseline = 34.0;

struct HeadingTexts {
    std::string title;   // given, or the module's description and the indices
    std::string angles;  // the twelve angles
    std::string beam;    // the beam and the screen (and, under a given title, the description)
};

HeadingTexts heading_texts(const PreviewRun& run) {
    const PreviewOptions& o = run.options;
    const BeamLayout& beam = run.setup.beam;
    const std::string kind = index_kind(o);
    // The surface's description has to appear once: in the title when none was given, otherwise at
    // the start of the beam's line.
    const std::string surface = run.answers.description + ", index " + number_text::general(o.index_before) +
                                " \u2192 " + number_text::general(o.index_after) + (kind.empty() ? "" : " (" + kind + ")");
    HeadingTexts t;
    t.title = o.title.empty() ? "tolix-preview: " + surface : o.title;
    t.angles = "angles in degrees: B1..B4 = " + list_of(o.angles.base_angle) + " \u00b7 dB1..dB4 = " +
               list_of(o.angles.base_offset) + " \u00b7 dT1..dT4 = " + list_of(o.angles.cross_tilt);
    t.beam = (o.title.empty() ? "" : surface + " \u00b7 ") + std::string(beam.shape == BeamShape::square ? "square" : "round") + " beam, width " +
             number_text::general(beam.width) + ", " + std::to_string(beam.rays_across) + " \u00d7 " +
             std::to_string(beam.rays_across) + " grid, " + number_text::count(run.beam.rays, "ray") +
             " traced, tilt " + number_text::general(beam.tilt_x) + "\u00b0 in x, " +
             number_text::general(beam.tilt_y) + "\u00b0 in y; screen at z = " + number_text::general(screen_z(run.setup));
    return t;
}

// The heading in lines that fit the picture's width.
std::vector<HeadingLine> heading_lines(const HeadingTexts& t, double width) {
    const double room = width - 2.0 * heading_left;
    std::vector<HeadingLine> lines;
    // y is the baseline of the next line, not its top. With a one-line title the baselines run 34,
    // then 34 + 25 + 1 = 60 for the first detail line, then 82.
    double y = first_baseline;
    for (const std::string& line : wrap_text(t.title, room, title_px, true, {" "})) {
        lines.push_back({line, y, title_px, true});
        y += 25.0;
    }
    y += 1.0;
    for (const std::string* text : {&t.angles, &t.beam}) {
        for (const std::string& line : wrap_text(*text, room, detail_px, false, {" \u00b7 ", "; ", ", ", " "})) {
            lines.push_back({line, y, detail_px, false});
            y += 22.0;
        }
    }
    return lines;
}

}  // namespace

PictureLayout picture_layout(const PreviewRun& run) {
    const PreviewOptions& o = run.options;
    PictureLayout p{};
    // An empty choice stands for all the panels. The panel width and the count must both be set
    // before size.width() or size.panel() is asked, as the heading is wrapped to that width.
    p.panels = o.panels.empty() ? std::vector<PanelKind>(every_panel.begin(), every_panel.end()) : o.panels;
    p.size.panel_width = o.panel_width > 0 ? o.panel_width : PictureSize{}.panel_width;
    p.size.panels = static_cast<int>(p.panels.size());
    const HeadingTexts texts = heading_texts(run);
    p.heading = heading_lines(texts, p.size.width());
    p.tooltip = texts.title + "; " + texts.angles;

    // The plots start below the heading and the longest of the panels' titles.
    std::size_t title_lines = 1;
    // plot_top is not settled yet, so this place serves only to find how many lines each title
    // wraps to. The panels share one width, so the first can stand for all.
    const PanelPlace first = p.size.panel(0);
    // A zoom below 1, or one that is not a number, fails the comparison and becomes 1.
    const MapView view{o.map_zoom >= 1.0 ? o.map_zoom : 1.0, o.map_x, o.map_y};
    for (const PanelKind k : p.panels) {
        const std::string title = k == PanelKind::facet_map ? facet_map_title(view)
                                  : k == PanelKind::sag_map ? std::string(sag_map_title)
                                                            : spot_diagram_title(screen_z(run.setup));
        title_lines = std::max(title_lines, panel_title_lines(title, first).size());
    }
    // Only lines beyond the first add height. If the last heading baseline is 82, one-line titles
    // put the plots at 120, and a two-line title in any panel moves all of them down by one
    // panel_title_line.
    p.size.plot_top = p.heading.back().y + 38.0 + panel_title_line * static_cast<double>(title_lines - 1);

    // Reads plot_top through p.size, so it may be called only after the line above. A panel that
    // is not drawn is given the first place, which lets it be laid out all the same.
    auto place_of = [&](PanelKind k) {
        const auto at = std::find(p.panels.begin(), p.panels.end(), k);
        return p.size.panel(at == p.panels.end() ? 0 : static_cast<int>(at - p.panels.begin()));
    };
    p.facet_map = facet_map_layout(run.setup, run.beam, place_of(PanelKind::facet_map), view);
    p.sag_map = sag_map_layout(run.sag, run.setup.geometry, place_of(PanelKind::sag_map));
    // With 0 as the top of the insets, their row starts directly below the panel's legend.
    p.spot_diagram = spot_diagram_layout(run.setup, run.beam, place_of(PanelKind::spot_diagram), 0.0);
    double bottom = 0.0;
    // Only the drawn panels count; the layout of one left out must not stretch the picture.
    for (const PanelKind k : p.panels) {
        bottom = std::max(bottom, k == PanelKind::facet_map ? p.facet_map.bottom
                                  : k == PanelKind::sag_map ? p.sag_map.bottom
                                                            : p.spot_diagram.bottom);
    }
    // Rounded up after the margin of 16, so that the rounding in draw_picture cannot cut it: a
    // bottom of 700.2 gives 717.
    p.height = std::ceil(bottom + 16.0);
    return p;
}

std::string draw_picture(const PreviewRun&, const PictureLayout& layout) {
    // The panels are collected in a writer of their own and joined in after the background and the
    // heading.
    SvgWriter body;
    for (const PanelKind k : layout.panels) {
        switch (k) {
            case PanelKind::facet_map: draw_facet_map(body, layout.facet_map); break;
            case PanelKind::sag_map: draw_sag_map(body, layout.sag_map); break;
            case PanelKind::spot_diagram: draw_spot_diagram(body, layout.spot_diagram); break;
        }
    }

    const long width = std::lround(layout.size.width());
    const long height_px = std::lround(layout.height);
    // The view box repeats the width and height, so one unit of the drawing is one pixel at the
    // picture's natural size.
    const std::string view_box = "0 0 " + std::to_string(width) + " " + std::to_string(height_px);
    SvgWriter svg;
    svg.raw("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    svg.open("svg", {{"xmlns", "http://www.w3.org/2000/svg"}, {"width", width}, {"height", height_px},
                     {"viewBox", Trusted{view_box}}, {"font-family", "DejaVu Sans, Helvetica, Arial, sans-serif"},
                     {"font-size", "12"}})
        .line();
    svg.text("title", {}, layout.tooltip).line();
    // A pattern inside defs paints nothing by itself; it shows only where a fill refers to its id.
    svg.open("defs").open("pattern", {{"id", "hatch-tir"}, {"width", "6"}, {"height", "6"},
                                      {"patternUnits", "userSpaceOnUse"}, {"patternTransform", "rotate(45)"}});
    svg.leaf("rect", {{"width", "6"}, {"height", "6"}, {"fill", "#000"}, {"fill-opacity", "0.15"}});
    // The stroke is centred on the tile's edge, so half of its 2 units is clipped away and a
    // stripe 1 wide remains in every 6.
    svg.leaf("line", {{"x1", "0"}, {"y1", "0"}, {"x2", "0"}, {"y2", "6"}, {"stroke", "#000"}, {"stroke-width", "2"}});
    svg.close("pattern").close("defs").line();
    // SVG paints in document order, so the white background has to come before everything that
    // should be seen.
    svg.leaf("rect", {{"width", "100%"}, {"height", "100%"}, {"fill", "white"}}).line();
    svg.open("g", {{"class", "heading"}, {"fill", "#111"}}).line();
    for (const HeadingLine& line : layout.heading) {
        if (line.bold) {
            svg.text("text", {{"x", Px{heading_left}}, {"y", Px{line.y}}, {"font-size", line.font_px}, {"font-weight", "bold"}},
                     line.text);
        } else {
            svg.text("text", {{"x", Px{heading_left}}, {"y", Px{line.y}}, {"font-size", line.font_px}}, line.text);
        }
        svg.line();
    }
    svg.close("g").line();
    svg.raw(body.markup());
    svg.close("svg").line();
    return svg.take();
}

}  // namespace tolix::beam_view
