/*
 * Plots how far the Monte Carlo moved each pupil's centre ray. tolerance_panel_layout reads the
 * run and settles each dot, radius and text in picture units; draw_tolerance_panel then writes
 * that layout out as SVG without looking at the run again. Without a tolerance report the layout
 * holds a note and no scatters, and it can still be drawn. The scale must be known before the
 * first plot is framed, so the offsets are gone through twice.
 */
#include "tools/pupil_view/tolerance_panel.h"

#include <algorithm>
#include <cmath>

#include "tools/kit/facet_colours.h"
#include "tools/kit/number_text.h"
#include "tools/kit/plot_svg.h"

namespace tolix::pupil_view {

TolerancePanelLayout tolerance_panel_layout(const PupilRun& run, const PanelBox& box) {
    TolerancePanelLayout layout{};
    const PanelGrid grid = panel_grid(box);
    layout.title = "Misregistration in the Monte Carlo, each pupil";
    layout.title_x = grid.plot_left;
    layout.title_y = grid.plot_top - 12.0;
    if (!run.answer.tolerance) {
        layout.note = "the Monte Carlo was not run";
        layout.height = panel_height(box, grid, 0.0);
        return layout;
    }
    const pupils::ToleranceReport& t = *run.answer.tolerance;
    double largest = 0.0;
    for (const auto& offsets : t.offsets_px) {
        for (const pupils::Point2& p : offsets) {
            // An infinite offset would swallow the shared scale. The same test picks the dots
            // below, so scale and dots cover the same draws.
            if (std::isfinite(p.x) && std::isfinite(p.y)) {
                largest = std::max({largest, std::fabs(p.x), std::fabs(p.y)});
            }
        }
    }
    // The 95th percentile becomes a circle's radius, and a radius can exceed both components: an
    // offset of (3, 4) counts as 4 above but lies 5 from the centre.
    for (const pupils::PupilTolerance& p : t.pupils) {
        if (std::isfinite(p.p95_px)) {
            largest = std::max(largest, p.p95_px);
        }
    }
    // Leaves 8% of room at the edge: a largest value of 0.5 px gives 0.54. The floor keeps the
    // half-width above zero when nothing moved or no value is finite.
    const double half = std::max(1.08 * largest, 1e-3);
    // Indexes pupils and offsets_px without a check, so both must hold four entries in facet
    // order.
    for (std::size_t k = 0; k < 4; ++k) {
        const PlotFrame f = small_plot(grid, k, half);
        const pupils::PupilTolerance& p = t.pupils[k];
        TolerancePanelLayout::Scatter s{static_cast<int>(k) + 1, f, {}, 0.0, 0.0, {}};
        for (const pupils::Point2& q : t.offsets_px[k]) {
            if (std::isfinite(q.x) && std::isfinite(q.y)) {
                // Rounds to tenths: 123.456 becomes 1235, which stands for 123.5.
                s.dots.push_back({std::lround(f.px(q.x) * 10.0), std::lround(f.py(q.y) * 10.0)});
            }
        }
        // A radius that is not finite becomes 0, while the label below is still given the raw
        // value.
        s.rms_radius = std::isfinite(p.rms_px) ? p.rms_px * f.scale() : 0.0;
        s.p95_radius = std::isfinite(p.p95_px) ? p.p95_px * f.scale() : 0.0;
        s.label = "pupil " + std::to_string(k + 1) + ": rms " + number_text::fixed(p.rms_px, 2) + ", 95% " +
                  number_text::fixed(p.p95_px, 2) + " px";
        layout.scatters.push_back(std::move(s));
    }
    const pupils::ToleranceDraws& d = t.asked;
    LegendLayout legend(grid.legend_left, grid.legend_top, grid.legend_width);
    legend.line("#333", "4 3", "rms", 0.0);
    legend.line("#333", "none", "95th percentile", 0.0);
    legend.next_row();
    legend.note(number_text::count(t.draws_done, "draw") + (t.stopped ? " of " + std::to_string(d.draws) + ", stopped" : "") +
                ", seed " + std::to_string(d.seed) + ": \u03c3 " + number_text::general(d.base_angle_sigma_arcsec) +
                "\u2033 base angle, " + number_text::general(d.cross_tilt_sigma_arcsec) + "\u2033 cross tilt, " +
                number_text::general(d.focus_sigma_um) + " \u00b5m focus off the apex; the centre ray at " +
                number_text::fixed(run.answer.model.light.centre_um, 3) + " \u00b5m");
    for (const pupils::PupilTolerance& p : t.pupils) {
        if (p.missing_draws > 0) {
            legend.note("pupil " + std::to_string(p.facet) + " missing in " + number_text::count(p.missing_draws, "draw"));
        }
    }
    layout.legend = legend.entries();
    // back() needs an entry, which the lines and the note added above supply.
    layout.height = panel_height(box, grid, layout.legend.back().y + 6.0);
    return layout;
}

void draw_tolerance_panel(SvgWriter& svg, const TolerancePanelLayout& layout) {
    svg.open("g", {{"id", "tolerance"}, {"class", "panel"}}).line();
    draw_panel_title(svg, layout.title_x, layout.title_y, layout.title);
    if (!layout.note.empty()) {
        svg.text("text", {{"x", Px{layout.title_x}}, {"y", Px{layout.title_y + 40.0}}}, layout.note).line();
    }
    for (const TolerancePanelLayout::Scatter& s : layout.scatters) {
        const PlotFrame& f = s.frame;
        const std::string id = "tolerance-" + std::to_string(s.facet);
        // Facets count from 1 and colours from 0; a facet of 0 would wrap to a huge index.
        const char* colour = facet_colours[static_cast<std::size_t>(s.facet - 1)];
        svg.open("g", {{"class", "scatter"}, {"data-facet", s.facet}}).line();
        draw_axes(svg, as_chart(f), id, {"\u0394x (px)", "\u0394y (px)"});
        svg.open("g", {{"clip-path", "url(#clip-" + id + ")"}});
        PathData dots;
        for (const TolerancePanelLayout::Dot& d : s.dots) {
            dots.dot(d.x, d.y);
        }
        if (!dots.empty()) {
            // One path holds all the dots, so its opacity applies once and overlapping dots do not
            // darken.
            svg.leaf("path", {{"class", "draws"}, {"d", dots.text()}, {"stroke", colour}, {"stroke-opacity", "0.6"},
                              {"stroke-width", "2"}, {"stroke-linecap", "round"}, {"fill", "none"}});
        }
        // The circles are centred on zero offset, the undisturbed landing, not on the mean of the
        // dots.
        const double cx = f.px(0.0);
        const double cy = f.py(0.0);
        svg.leaf("circle", {{"class", "rms"}, {"cx", Px{cx}}, {"cy", Px{cy}}, {"r", Px{s.rms_radius}}, {"fill", "none"},
                            {"stroke", "#333"}, {"stroke-width", "1.5"}, {"stroke-dasharray", "4 3"}});
        svg.leaf("circle", {{"class", "p95"}, {"cx", Px{cx}}, {"cy", Px{cy}}, {"r", Px{s.p95_radius}}, {"fill", "none"},
                            {"stroke", "#333"}, {"stroke-width", "1.5"}});
        // Ends the clipped group, so the label is not cut at the plot's edge.
        svg.close("g").line();
        // The white stroke is painted before the fill and makes a halo that keeps the label
        // readable over dots.
        svg.text("text", {{"class", "scatter-label"}, {"x", Px{f.left + 6.0}}, {"y", Px{f.top + 16.0}}, {"font-weight", "bold"},
                          {"stroke", "white"}, {"stroke-width", "3"}, {"paint-order", "stroke"}},
                 s.label)
            .line();
        svg.close("g").line();
    }
    draw_legend(svg, layout.legend);
    svg.close("g").line();
}

}  // namespace tolix::pupil_view
