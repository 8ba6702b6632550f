/*
 * Lays out and draws the chart of the signals Sx and Sy against the tip of the modulation circle.
 * The layout step turns the run's sweep into picture pixels, legend entries and a panel height;
 * the drawing step reads only that layout and writes SVG, so positions can be checked without
 * parsing a picture.
 */
#include "tools/pupil_view/response_panel.h"

#include <algorithm>
#include <cmath>

#include "tools/kit/number_text.h"
#include "tools/kit/plot_svg.h"

namespace tolix::pupil_view {

ResponsePanelLayout response_panel_layout(const PupilRun& run, const PanelBox& box) {
    const pupils::ModulationResponse& m = run.answer.modulation;
    ResponsePanelLayout layout{};
    layout.title = "Response to a tip, modulation " + number_text::general(m.radius_lambda_over_d) + " \u03bb/D";
    const PanelGrid grid = panel_grid(box, 0.7);
    double lo = -2.0;
    double hi = 2.0;
    // The first and last rows are taken as the ends of the axis, so the sweep has to be in order
    // of tip. With fewer than two rows the range stays -2 to 2, which keeps the axis from having
    // no width.
    if (m.sweep.size() > 1) {
        lo = m.sweep.front().tip;
        hi = m.sweep.back().tip;
    }
    // Both axes are given as a start and a length: -1.1 and 2.2 run from -1.1 to 1.1, a margin
    // around signals that lie between -1 and 1.
    const ChartFrame f{grid.plot_left, grid.plot_top, grid.plot_width, grid.plot_height, lo, hi - lo, -1.1, 2.2};
    layout.frame = f;
    for (const pupils::SweepRow& row : m.sweep) {
        // A value that is not finite is dropped from its own curve only, so the two curves may
        // differ in length.
        if (std::isfinite(row.sx)) {
            layout.sx.push_back({f.px(row.tip), f.py(row.sx)});
        }
        if (std::isfinite(row.sy)) {
            layout.sy.push_back({f.px(row.tip), f.py(row.sy)});
        }
    }
    // As far as the line stays within the plot.
    const double reach = std::isfinite(m.slope_x) && std::fabs(m.slope_x) > 0.0
                             ? std::min(std::max(std::fabs(lo), std::fabs(hi)), 1.05 / std::fabs(m.slope_x))
                             : 0.0;
    // With tips to 2, a slope of 0.7 reaches 1.05 / 0.7 = 1.5 and ends at a signal of 1.05; a
    // slope of 0.3 would reach 3.5 and is cut to 2, ending at 0.6. A zero or non-finite slope
    // leaves both ends at the origin.
    const double slope = std::isfinite(m.slope_x) ? m.slope_x : 0.0;
    layout.slope_from = {f.px(-reach), f.py(-reach * slope)};
    layout.slope_to = {f.px(reach), f.py(reach * slope)};

    LegendLayout legend(grid.legend_left, grid.legend_top, grid.legend_width);
    // Below the plot, each signal takes half the width and both share a row; beside it, each gets
    // its own.
    const double entry = grid.legend_beside ? 0.0 : 0.5 * grid.legend_width;
    legend.line(sx_colour, "none", "Sx = (I1 \u2212 I3) / \u03a3I", entry);
    if (grid.legend_beside) {
        legend.next_row();
    }
    legend.line(sy_colour, "6 4", "Sy = (I2 \u2212 I4) / \u03a3I", entry);
    legend.next_row();
    legend.line(slope_colour, "2 3", "slope at 0: " + number_text::fixed(m.slope_x, 4), 0.0);
    legend.next_row();
    legend.note("per modulation radius (Sy's under a tilt: " + number_text::fixed(m.slope_y, 4) + ")");
    // The radius is in millimetres, so 0.05 reads as 50.00 µm.
    legend.note("a tip moves the circle's centre along +x: " + number_text::count(m.points, "point") +
                " on a circle of radius " + number_text::fixed(m.radius_mm * 1e3, 2) + " \u00b5m");
    legend.note("each facet's share with no tip: " + number_text::percent(100.0 * m.shares[0]) + ", " +
                number_text::percent(100.0 * m.shares[1]) + ", " + number_text::percent(100.0 * m.shares[2]) + ", " +
                number_text::percent(100.0 * m.shares[3]));
    layout.legend = legend.entries();
    // Needs the legend's last entry, so it comes after the notes.
    layout.height = panel_height(box, grid, layout.legend.back().y + 6.0);
    return layout;
}

void draw_response_panel(SvgWriter& svg, const ResponsePanelLayout& layout) {
    const ChartFrame& f = layout.frame;
    svg.open("g", {{"id", "response"}, {"class", "panel"}}).line();
    draw_panel_title(svg, f, layout.title);
    draw_axes(svg, f, "response", {"tip (modulation radii)", "signal"});
    // Clips the slope line and curves to the plot; the legend stays outside this group.
    svg.open("g", {{"clip-path", "url(#clip-response)"}}).line();
    svg.open("g", {{"class", "axis-cross"}, {"stroke", "#bbb"}, {"stroke-width", "1"}});
    svg.leaf("line", {{"x1", Px{f.left}}, {"y1", Px{f.py(0.0)}}, {"x2", Px{f.right()}}, {"y2", Px{f.py(0.0)}}});
    svg.leaf("line", {{"x1", Px{f.px(0.0)}}, {"y1", Px{f.top}}, {"x2", Px{f.px(0.0)}}, {"y2", Px{f.bottom()}}});
    svg.close("g").line();
    svg.leaf("line", {{"class", "slope"}, {"x1", Px{layout.slope_from.x}}, {"y1", Px{layout.slope_from.y}},
                      {"x2", Px{layout.slope_to.x}}, {"y2", Px{layout.slope_to.y}}, {"stroke", slope_colour},
                      {"stroke-width", "1.5"}, {"stroke-dasharray", "2 3"}})
        .line();
    // A curve with no points writes no element. The dashes passed below have to match the
    // legend's.
    const auto curve = [&svg](const std::vector<Point2>& points, const char* id, const char* colour, const char* dash) {
        const PathData path = polyline(points);
        if (!path.empty()) {
            svg.leaf("path", {{"class", id}, {"d", path.text()}, {"fill", "none"}, {"stroke", colour},
                              {"stroke-width", "2"}, {"stroke-dasharray", dash}})
                .line();
        }
    };
    curve(layout.sx, "signal-x", sx_colour, "none");
    curve(layout.sy, "signal-y", sy_colour, "6 4");
    svg.close("g").line();
    draw_legend(svg, layout.legend);
    svg.close("g").line();
}

}  // namespace tolix::pupil_view
