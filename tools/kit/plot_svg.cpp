/*
 * Writes a plot's common parts as SVG from pixel positions worked out beforehand: titles, axes,
 * legend entries, ridge lines and point paths. The square-plot versions of the axes and the
 * one-line title convert to a chart and pass on to the chart versions, so a change there reaches
 * both. Elements go straight to the writer in call order, and later ones paint over earlier ones.
 */
#include "tools/kit/plot_svg.h"

#include <algorithm>
#include <cmath>

#include "tools/kit/number_text.h"

namespace tolix::kit {

std::optional<Segment> ridge_segment(const PlotFrame& f, double qx, double qy) {
    const double q = std::hypot(qx, qy);
    // Written so that NaN is refused too; the bound also keeps the division by q below from
    // dividing by zero.
    if (!(q > 1e-300)) {
        return std::nullopt;
    }
    // Beyond the plot's farthest corner from the apex, which a close-up may leave outside.
    const double far_x = std::max(std::fabs(f.x_min), std::fabs(f.x_min + f.span));
    const double far_y = std::max(std::fabs(f.y_min), std::fabs(f.y_min + f.span));
    // Dividing by q makes the drawn length independent of how long (qx, qy) is. For a plot over
    // -1..1 both ways and direction (0, 0.5), reach is about 6.83 and the line ends at world y
    // 3.41, well past the top edge at 1.
    const double reach = (std::hypot(far_x, far_y) + f.span) / q;
    return Segment{f.px(0.0), f.py(0.0), f.px(reach * qx), f.py(reach * qy)};
}

std::vector<std::string> panel_title_lines(const std::string& title, const PanelPlace& place) {
    // The title starts at the plot's left edge, so only the width right of it counts, less 10 px:
    // a panel 400 wide with plot_left 60 leaves 330. The size and weight measured here must match
    // those draw_panel_title writes.
    return wrap_text(title, place.width - place.plot_left - 10.0, panel_title_px, true, {" "});
}

void draw_panel_title(SvgWriter& svg, const PlotFrame& f, const std::string& title,
                      const std::vector<std::string>& lines) {
    // An SVG title describes its parent element, so the tooltip belongs to whatever element the
    // caller has open.
    svg.text("title", {}, title).line();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Counted up from the last line, so extra lines grow away from the plot: with f.top at
        // 100, three lines sit at 50, 69 and 88.
        const double y = f.top - 12.0 - panel_title_line * static_cast<double>(lines.size() - 1 - i);
        svg.text("text", {{"class", "panel-title"}, {"x", Px{f.left}}, {"y", Px{y}}, {"font-size", "15"},
                          {"font-weight", "bold"}},
                 lines[i])
            .line();
    }
}

void draw_panel_title(SvgWriter& svg, const PlotFrame& f, const std::string& title) {
    draw_panel_title(svg, as_chart(f), title);
}

void draw_panel_title(SvgWriter& svg, const ChartFrame& f, const std::string& title) {
    draw_panel_title(svg, f.left, f.top - 12.0, title);
}

void draw_panel_title(SvgWriter& svg, double x, double y, const std::string& title) {
    svg.text("title", {}, title).line();
    svg.text("text", {{"class", "panel-title"}, {"x", Px{x}}, {"y", Px{y}}, {"font-size", "15"}, {"font-weight", "bold"}},
             title)
        .line();
}

void draw_legend(SvgWriter& svg, const std::vector<LegendEntry>& entries) {
    svg.open("g", {{"class", "legend"}}).line();
    draw_legend_entries(svg, entries);
    svg.close("g").line();
}

PathData polyline(const std::vector<Point2>& points, bool closed) {
    PathData path;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i == 0) {
            path.move(Px{points[i].x}, Px{points[i].y});
        } else {
            path.line(Px{points[i].x}, Px{points[i].y});
        }
    }
    // No points give an empty path, which has no outline to close.
    if (closed && !path.empty()) {
        path.close_outline();
    }
    return path;
}

void draw_axes(SvgWriter& svg, const PlotFrame& f, const std::string& id) {
    draw_axes(svg, as_chart(f), id, {"x (length units)", "y (length units)"});
}

void draw_axes(SvgWriter& svg, const ChartFrame& f, const std::string& id, const AxisLabels& labels) {
    // Clip paths are referred to by id across the whole SVG document, so each plot in one picture
    // needs its own `id`.
    const std::string clip = "clip-" + id;
    svg.open("defs").open("clipPath", {{"id", clip}});
    svg.leaf("rect", {{"x", Px{f.left}}, {"y", Px{f.top}}, {"width", Px{f.width}}, {"height", Px{f.height}}});
    svg.close("clipPath").close("defs").line();
    svg.open("g", {{"class", "axes"}, {"stroke", "#333"}, {"fill", "none"}});
    svg.leaf("rect", {{"x", Px{f.left}}, {"y", Px{f.top}}, {"width", Px{f.width}}, {"height", Px{f.height}}});
    // Worked out once and used for both the tick lines and their labels, so the two cannot drift
    // apart.
    const AxisTicks ticks = axis_ticks(f);
    for (const Tick& t : ticks.x) {
        svg.leaf("line", {{"x1", Px{t.at}}, {"y1", Px{f.bottom()}}, {"x2", Px{t.at}}, {"y2", Px{f.bottom() + 5.0}}});
    }
    for (const Tick& t : ticks.y) {
        svg.leaf("line", {{"x1", Px{f.left - 5.0}}, {"y1", Px{t.at}}, {"x2", Px{f.left}}, {"y2", Px{t.at}}});
    }
    // The labels need a group of their own: inside the first they would inherit its stroke and its
    // fill of none, and show as outlines.
    svg.close("g").line().open("g", {{"class", "axis-labels"}, {"fill", "#333"}});
    for (const Tick& t : ticks.x) {
        svg.text("text", {{"x", Px{t.at}}, {"y", Px{f.bottom() + 18.0}}, {"text-anchor", "middle"}}, t.label);
    }
    for (const Tick& t : ticks.y) {
        // The 4 px drop the baseline so that the digits sit roughly centred on their tick.
        svg.text("text", {{"x", Px{f.left - 8.0}}, {"y", Px{t.at + 4.0}}, {"text-anchor", "end"}}, t.label);
    }
    svg.text("text", {{"x", Px{f.left + f.width / 2.0}}, {"y", Px{f.bottom() + 36.0}}, {"text-anchor", "middle"}},
             labels.x);
    const double label_x = f.left - 46.0;
    const double label_y = f.top + f.height / 2.0;
    // The label turns about its own anchor point, so it stays at (label_x, label_y) and reads
    // upwards; the centre must be the same point as the x and y attributes below.
    std::string rotation = "rotate(-90 ";
    number_text::append_pixels(rotation, label_x);
    rotation += ' ';
    number_text::append_pixels(rotation, label_y);
    rotation += ')';
    svg.text("text", {{"x", Px{label_x}}, {"y", Px{label_y}}, {"text-anchor", "middle"}, {"transform", Trusted{rotation}}},
             labels.y);
    svg.close("g").line();
}

void draw_legend_entries(SvgWriter& svg, const std::vector<LegendEntry>& entries) {
    for (const LegendEntry& e : entries) {
        if (e.mark == LegendEntry::Mark::swatch) {
            svg.leaf("rect", {{"x", Px{e.x}}, {"y", Px{e.y - 10.0}}, {"width", "12"}, {"height", "12"}, {"fill", e.colour},
                              {"stroke", "#333"}, {"stroke-width", "0.5"}});
        } else if (e.mark == LegendEntry::Mark::ring) {
            svg.leaf("circle", {{"cx", Px{e.x + 6.0}}, {"cy", Px{e.y - 4.0}}, {"r", "4"}, {"fill", "none"},
                                {"stroke", e.colour}, {"stroke-width", "1.5"}});
        } else if (e.mark == LegendEntry::Mark::line) {
            svg.leaf("line", {{"x1", Px{e.x}}, {"y1", Px{e.y - 4.0}}, {"x2", Px{e.x + 12.0}}, {"y2", Px{e.y - 4.0}},
                              {"stroke", e.colour}, {"stroke-width", "1.5"}, {"stroke-dasharray", e.dash}});
        }
        // The 17 px equal legend_mark_width in the layout, which measures rows and shifts notes by
        // it, so the two must change together. An entry without a mark gets the same offset, which
        // lines a continued label up with the one above.
        svg.text("text", {{"x", Px{e.x + 17.0}}, {"y", Px{e.y}}}, e.label).line();
    }
}

// Nothing is clipped here: segments from ridge_segment run past the plot's border unless the
// caller draws them under the plot's clip path.
void draw_ridges(SvgWriter& svg, const std::vector<Segment>& ridges, const char* stroke) {
    for (const Segment& s : ridges) {
        svg.leaf("line", {{"class", "ridge"}, {"x1", Px{s.x1}}, {"y1", Px{s.y1}}, {"x2", Px{s.x2}}, {"y2", Px{s.y2}},
                          {"stroke", stroke}, {"stroke-width", "1.5"}})
            .line();
    }
}

}  // namespace tolix::kit
