/*
 * Turns a run's pupil report into four small plots of how the pupil centres drift with wavelength,
 * and writes them as SVG. motion_panel_layout() does the arithmetic and settles text, colours and
 * picture coordinates; draw_motion_panel() turns that result into elements without going back to
 * the run. Offsets stay in detector pixels until a track's frame maps them to the picture. A
 * single half-range serves the four plots, so the tracks can be compared by eye.
 */
#include "tools/pupil_view/motion_panel.h"

#include <algorithm>
#include <cmath>

#include "tools/kit/facet_colours.h"
#include "tools/kit/number_text.h"
#include "tools/kit/plot_svg.h"

namespace tolix::pupil_view {

namespace {

// Where each pupil's centre lands at each wavelength, about its mean over the band.
struct Offsets {
    std::array<std::vector<Point2>, 4> at;  // empty for a pupil missing at any wavelength
};

// Goes over the wavelengths twice for each facet, first to sum the centres and then to subtract
// their mean. Centres at 10.0, 10.2 and 10.4 px along x become -0.2, 0 and 0.2. A pupil missing at
// one wavelength is skipped whole, since its sum would not be one of real centres throughout; its
// vector stays empty.
Offsets offsets_of(const pupils::PupilReport& r) {
    Offsets o;
    const std::size_t waves = r.wavelengths_um.size();
    for (int facet = 1; facet <= 4; ++facet) {
        double sx = 0.0;
        double sy = 0.0;
        bool whole = true;
        for (std::size_t w = 0; w < waves; ++w) {
            const pupils::PupilImage& p = r.pupil(w, facet);
            whole = whole && p.missing == pupils::MissingReason::none;
            sx += p.centre_px.x;
            sy += p.centre_px.y;
        }
        if (!whole) {
            continue;
        }
        for (std::size_t w = 0; w < waves; ++w) {
            const pupils::PupilImage& p = r.pupil(w, facet);
            o.at[static_cast<std::size_t>(facet - 1)].push_back({p.centre_px.x - sx / waves, p.centre_px.y - sy / waves});
        }
    }
    return o;
}

}  // namespace

MotionPanelLayout motion_panel_layout(const PupilRun& run, const PanelBox& box) {
    const pupils::PupilReport& r = run.answer.pupils;
    const std::size_t waves = r.wavelengths_um.size();
    MotionPanelLayout layout{};
    layout.title = "Each pupil's movement across the band, about its mean";
    const PanelGrid grid = panel_grid(box);
    layout.title_x = grid.plot_left;
    layout.title_y = grid.plot_top - 12.0;
    const Offsets o = offsets_of(r);
    // The largest offset along x or y, not the distance. With 0.4 px the half-range becomes 0.5,
    // so the farthest point sits at four fifths of it; with 0.02 px the product is 0.025 and the
    // floor of 0.05 applies.
    double largest = 0.0;
    for (const auto& track : o.at) {
        for (const Point2& p : track) {
            largest = std::max({largest, std::fabs(p.x), std::fabs(p.y)});
        }
    }
    // A twentieth of a pixel at least, so that a band without movement still has a scale.
    const double half = std::max(1.25 * largest, 0.05);
    for (std::size_t k = 0; k < 4; ++k) {
        MotionPanelLayout::Track t{static_cast<int>(k) + 1, small_plot(grid, k, half), {}, {}, {}};
        const double moved = r.band_motion_px[k];
        t.label = "pupil " + std::to_string(k + 1) + ": " +
                  (std::isfinite(moved) ? number_text::fixed(moved, 3) + " px" : std::string("missing"));
        // With a single wavelength the offset from the mean is zero by construction, so no point
        // is laid out and the note stands in for the track. Frame and label are kept in either
        // case.
        for (std::size_t w = 0; w < o.at[k].size() && waves >= 2; ++w) {
            t.points.push_back({t.frame.px(o.at[k][w].x), t.frame.py(o.at[k][w].y)});
            t.colours.push_back(wavelength_colour(w, waves));
        }
        layout.tracks.push_back(std::move(t));
    }
    if (waves < 2) {
        layout.note = "one wavelength: no band to move across";
    }

    LegendLayout legend(grid.legend_left, grid.legend_top, grid.legend_width);
    for (std::size_t w = 0; w < waves && waves >= 2; ++w) {
        legend.swatch(wavelength_colour(w, waves), number_text::fixed(r.wavelengths_um[w], 3) + " \u00b5m", 0.0);
        if (grid.legend_beside) {
            legend.next_row();
        }
    }
    legend.next_row();
    legend.note("each pupil's movement: the largest distance between its centres at two wavelengths");
    layout.legend = legend.entries();
    layout.height = panel_height(box, grid, layout.legend.empty() ? 0.0 : layout.legend.back().y + 6.0);
    return layout;
}

void draw_motion_panel(SvgWriter& svg, const MotionPanelLayout& layout) {
    svg.open("g", {{"id", "motion"}, {"class", "panel"}}).line();
    draw_panel_title(svg, layout.title_x, layout.title_y, layout.title);
    for (const MotionPanelLayout::Track& t : layout.tracks) {
        const PlotFrame& f = t.frame;
        const std::string id = "motion-" + std::to_string(t.facet);
        svg.open("g", {{"class", "track"}, {"data-facet", t.facet}}).line();
        draw_axes(svg, as_chart(f), id, {"\u0394x (px)", "\u0394y (px)"});
        // The clip reference is built from the same id that draw_axes() gets, and the facet number
        // keeps it distinct among the four plots.
        svg.open("g", {{"clip-path", "url(#clip-" + id + ")"}});
        svg.leaf("line", {{"x1", Px{f.left}}, {"y1", Px{f.py(0.0)}}, {"x2", Px{f.right()}}, {"y2", Px{f.py(0.0)}},
                          {"stroke", "#ccc"}});
        svg.leaf("line", {{"x1", Px{f.px(0.0)}}, {"y1", Px{f.top}}, {"x2", Px{f.px(0.0)}}, {"y2", Px{f.bottom()}},
                          {"stroke", "#ccc"}});
        const PathData path = polyline(t.points);
        if (!path.empty()) {
            svg.leaf("path", {{"d", path.text()}, {"fill", "none"},
                              {"stroke", facet_colours[static_cast<std::size_t>(t.facet - 1)]}, {"stroke-width", "2"}});
        }
        // Drawn after the line, so that the wavelength colours lie on top of the facet's colour.
        // Points and colours run in step.
        for (std::size_t i = 0; i < t.points.size(); ++i) {
            svg.leaf("circle", {{"cx", Px{t.points[i].x}}, {"cy", Px{t.points[i].y}}, {"r", "5"}, {"fill", t.colours[i]},
                                {"stroke", "#333"}, {"stroke-width", "0.5"}});
        }
        svg.close("g").line();
        // Outside the clipped group, so the label is not cut by it. paint-order puts the white
        // stroke beneath the letters, which keeps them readable over the track.
        svg.text("text", {{"class", "track-label"}, {"x", Px{f.left + 6.0}}, {"y", Px{f.top + 16.0}}, {"font-weight", "bold"},
                          {"stroke", "white"}, {"stroke-width", "3"}, {"paint-order", "stroke"}},
                 t.label)
            .line();
        if (!layout.note.empty()) {
            svg.text("text", {{"x", Px{f.left + f.size / 2}}, {"y", Px{f.top + f.size / 2}}, {"text-anchor", "middle"}},
                     layout.note)
                .line();
        }
        svg.close("g").line();
    }
    draw_legend(svg, layout.legend);
    svg.close("g").line();
}

}  // namespace tolix::pupil_view
