/*
 * Lays out and draws the colour map of sampled sag values. sag_map_layout finds the range of the
 * finite answers, decides between a level map and a stepped scale, sorts the cells into colour
 * steps as horizontal runs, and fixes the pixel places of ridges, scale and legend. draw_sag_map
 * then only writes that layout as SVG, so all choices and arithmetic about the data belong in the
 * first step. The order of drawing matters: the ridges go over the cells, and the scale stands
 * outside the clipped plot.
 */
#include "tools/beam_view/sag_map_panel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdio>

#include "tools/beam_view/grid_runs.h"
#include "tools/beam_view/picture_panels.h"
#include "tools/kit/number_text.h"

namespace tolix::beam_view {

namespace {

// A blue-green-yellow scale that reads evenly from low to high, also in grey.
constexpr std::array<std::array<int, 3>, 9> sag_scale = {{{68, 1, 84},
                                                          {71, 44, 122},
                                                          {59, 81, 139},
                                                          {44, 113, 142},
                                                          {33, 144, 141},
                                                          {39, 173, 129},
                                                          {92, 200, 99},
                                                          {170, 220, 50},
                                                          {253, 231, 37}}};

// Blends linearly between the two neighbouring entries of the scale. A fraction of 0.5 gives f =
// 4, so i = 4 and t = 0, which is entry 4 itself: 33, 144, 141, written #21908d.
std::string sag_colour(double fraction) {
    const double f = std::clamp(fraction, 0.0, 1.0) * (sag_scale.size() - 1);
    // A fraction of 1 gives f = 8, and capping i at 7 keeps i + 1 inside the table; t is then 1,
    // which yields the last entry exactly.
    const std::size_t i = std::min<std::size_t>(static_cast<std::size_t>(f), sag_scale.size() - 2);
    const double t = f - static_cast<double>(i);
    // Seven characters and the terminating zero fill this exactly; the blend stays between table
    // entries, so each channel takes two digits.
    char buffer[8];
    int rgb[3];
    for (std::size_t c = 0; c < 3; ++c) {
        rgb[c] = static_cast<int>(std::lround(sag_scale[i][c] + t * (sag_scale[i + 1][c] - sag_scale[i][c])));
    }
    std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", rgb[0], rgb[1], rgb[2]);
    return buffer;
}

// Cells are kept in whole hundredths of a pixel: an edge shared by two cells rounds to the same
// integer for both, and widths taken as differences add no further rounding.
long hundredths(double px) { return std::lround(px * 100.0); }

// The range of the map, apex included: the apex is z = 0, where every facet starts, though
// no cell's centre lies on it. The end that is the apex says so.
std::string sag_range_text(bool any, bool level, double lowest, double highest) {
    if (!any) {
        return "no sag answered";
    }
    const double low = std::min(0.0, lowest);
    const double high = std::max(0.0, highest);
    const double scale = high - low;
    // The exact comparison with 0 works because low and high are clamped to 0 itself. Sags from
    // 0.2 to 3 give low = 0, so the text starts at the apex, while -1 to 3 has the apex inside the
    // range and gets the extra remark.
    auto end = [scale](double v) { return v == 0.0 ? std::string("0 at the apex") : number_text::significant(v, scale); };
    if (level) {
        return "sag " + number_text::significant(lowest, 1.0) + " everywhere (length units), 1 step";
    }
    return "sag from " + end(low) + " to " + end(high) + " (length units)" +
           (low < 0.0 && high > 0.0 ? ", 0 at the apex" : "") + ", " + number_text::count(sag_levels, "step");
}

}  // namespace

SagMapLayout sag_map_layout(const SagMap& map, const FacetGeometry& geometry, const PanelPlace& place) {
    SagMapLayout layout{};
    const PlotFrame f = centred_frame(place, 0.0, 0.0, map.half_width);
    layout.frame = f;
    layout.title = sag_map_title;
    layout.title_lines = panel_title_lines(layout.title, place);
    // Starting from the reversed infinities means that a map without a finite answer ends with
    // lowest above highest, which is how any is found to be false.
    double lowest = INFINITY;
    double highest = -INFINITY;
    for (const double z : map.sag) {
        if (std::isfinite(z)) {
            lowest = std::min(lowest, z);
            highest = std::max(highest, z);
        }
    }
    const bool any = lowest <= highest;
    // The tolerance is relative for large sags and absolute below 1, so rounding noise on a flat
    // answer is not stretched over the full colour scale. A map without answers counts as level
    // too, which keeps it away from the scale arithmetic.
    const bool level = !any || !(highest - lowest > 1e-12 * std::max(1.0, std::fabs(highest)));
    layout.any = any;
    layout.level = level;
    // The scale starts from the apex, at z = 0, and runs between round values.
    if (!level) {
        const double low = std::min(0.0, lowest);
        const double high = std::max(0.0, highest);
        // Both ends are widened to multiples of the step. With sags from 0.3 to 7.2 and a step of
        // 1, the scale runs from 0 to 8.
        layout.tick_step = nice_step(high - low);
        layout.scale_low = std::floor(low / layout.tick_step) * layout.tick_step;
        layout.scale_high = std::ceil(high / layout.tick_step) * layout.tick_step;
    }
    const double range = layout.scale_high - layout.scale_low;
    auto level_of = [&](double z) {
        // A level map has a range of 0, so it must not reach the division. On a scale from 0 to 8,
        // a sag of 7.2 gives 14.4 and so step 14; a sag of 8 would give 16 and is clamped to 15.
        return level ? 0
                     : std::clamp(static_cast<int>((z - layout.scale_low) / range * sag_levels), 0, sag_levels - 1);
    };

    const double cell = 2.0 * map.half_width / map.cells;
    // Edge i of the cells, the same value for the two cells that share it.
    auto edge = [&](int i) { return -map.half_width + i * cell; };
    layout.level_cells.resize(sag_levels);
    for (int lv = 0; lv < sag_levels; ++lv) {
        // Each step takes the colour at its middle: step 0 of 16 sits at 0.03125 and step 15 at
        // 0.96875.
        layout.level_colours.push_back(sag_colour((lv + 0.5) / sag_levels));
    }
    auto sag_at = [&](int row, int column) {
        return map.sag[static_cast<std::size_t>(row) * static_cast<std::size_t>(map.cells) +
                       static_cast<std::size_t>(column)];
    };
    // Category 0 marks a cell without a finite sag and the colour steps are shifted up by one. The
    // second function subtracts that one again to get its index, so it must not be handed a run of
    // category 0.
    for_each_run(
        map.cells, 1,
        [&](int row, int column) {
            const double z = sag_at(row, column);
            return std::isfinite(z) ? level_of(z) + 1 : 0;
        },
        [&](int row, int first, int last, int category) {
            // Row numbers rise with y while pixels run downwards, so the upper edge of a row is
            // edge(row + 1). A run covers first to last inclusive, hence last + 1 for its right
            // side.
            layout.level_cells[static_cast<std::size_t>(category - 1)].push_back(
                {hundredths(f.px(edge(first))), hundredths(f.py(edge(row + 1))), hundredths(f.px(edge(last + 1))),
                 hundredths(f.py(edge(row)))});
        });
    for (const Vec3& r : geometry.ridges) {
        if (const auto s = ridge_segment(f, r.x, r.y)) {  // seen along z
            layout.ridges.push_back(*s);
        }
    }

    // The colour scale, lowest at the bottom.
    layout.bar_x = f.right() + 12.0;
    const int bands = level ? 1 : sag_levels;
    const double band_height = f.size / bands;
    for (int b = 0; b < bands; ++b) {
        // Bands are stacked upwards from the bottom of the plot. The extra 0.3 pixels let each
        // band reach a little into the one below, so no background shows through at the joints.
        layout.bands.push_back({f.bottom() - (b + 1) * band_height, band_height + 0.3, sag_colour((b + 0.5) / bands)});
    }
    if (any && level) {
        layout.scale_ticks.push_back({f.bottom(), number_text::significant(lowest, 1.0)});
    } else if (any) {
        // A tick at every round value of the scale, by index so that it ends.
        for (int i = 0; i <= 40; ++i) {
            const double value = layout.scale_low + i * layout.tick_step;
            // The small slack keeps the tick at the top of the scale when rounding puts its value
            // a hair above scale_high.
            if (value > layout.scale_high + 1e-9 * layout.tick_step) {
                break;
            }
            layout.scale_ticks.push_back({f.bottom() - (value - layout.scale_low) / range * f.size,
                                          number_text::significant(value, layout.tick_step)});
        }
    }

    LegendLayout legend(f.left, f.bottom() + 62.0, place.width - place.plot_left - 20.0);
    legend.swatch(sag_colour(0.5), sag_range_text(any, level, lowest, highest), 330.0);
    legend.next_row();
    legend.line("#777", "none", "ridges, seen along z (white on the map)", 330.0);
    layout.legend = legend.entries();
    layout.bottom = legend.bottom();
    return layout;
}

void draw_sag_map(SvgWriter& svg, const SagMapLayout& layout) {
    const PlotFrame& f = layout.frame;
    svg.open("g", {{"id", panel_name(PanelKind::sag_map)}, {"class", "panel"}}).line();
    draw_panel_title(svg, f, layout.title, layout.title_lines);
    draw_axes(svg, f, panel_name(PanelKind::sag_map));
    // The clip holds only the cells and ridges. This group is closed before the colour scale,
    // which lies to the right of the frame and would otherwise be cut away.
    svg.open("g", {{"clip-path", "url(#clip-" + std::string(panel_name(PanelKind::sag_map)) + ")"}}).line();
    // Neighbouring cells share an edge; without crispEdges a renderer may smooth both sides of it
    // and leave faint lines between them.
    svg.open("g", {{"class", "cells"}, {"shape-rendering", "crispEdges"}}).line();
    for (std::size_t lv = 0; lv < layout.level_cells.size(); ++lv) {
        if (layout.level_cells[lv].empty()) {
            continue;
        }
        PathData path;
        // All the rectangles of one colour share a single path, which keeps the picture small.
        // Each goes right, down and back to its left side, and closing the path draws the last
        // edge.
        for (const CellRect& c : layout.level_cells[lv]) {
            path.move(Hundredths{c.left}, Hundredths{c.top})
                .horizontal_by(Hundredths{c.right - c.left})
                .vertical_by(Hundredths{c.bottom - c.top})
                .horizontal_to(Hundredths{c.left})
                .close();
        }
        svg.leaf("path", {{"class", "sag-level"}, {"fill", layout.level_colours[lv]}, {"d", path.text()}}).line();
    }
    svg.close("g").line();
    draw_ridges(svg, layout.ridges, "white");
    svg.close("g").line();

    const double bar_x = layout.bar_x;
    svg.open("g", {{"class", "colour-scale"}, {"font-size", "11"}}).line();
    svg.text("text", {{"x", Px{bar_x - 2.0}}, {"y", Px{f.bottom() + 18.0}}}, "sag z").line();
    for (const SagMapLayout::Band& b : layout.bands) {
        svg.leaf("rect", {{"x", Px{bar_x}}, {"y", Px{b.top}}, {"width", "14"}, {"height", Px{b.height}}, {"fill", b.colour}})
            .line();
    }
    svg.leaf("rect", {{"x", Px{bar_x}}, {"y", Px{f.top}}, {"width", "14"}, {"height", Px{f.size}}, {"fill", "none"},
                      {"stroke", "#333"}})
        .line();
    // A level map with answers has exactly one tick, so index 0 is valid here. Without any answer
    // the list is empty and the loop below draws nothing.
    if (layout.any && layout.level) {
        svg.text("text", {{"x", Px{bar_x + 18.0}}, {"y", Px{layout.scale_ticks[0].at + 4.0}}}, layout.scale_ticks[0].label)
            .line();
    } else {
        for (const Tick& t : layout.scale_ticks) {
            svg.leaf("line", {{"x1", Px{bar_x + 14.0}}, {"y1", Px{t.at}}, {"x2", Px{bar_x + 17.0}}, {"y2", Px{t.at}},
                              {"stroke", "#333"}});
            svg.text("text", {{"x", Px{bar_x + 19.0}}, {"y", Px{t.at + 4.0}}}, t.label).line();
        }
    }
    svg.close("g").line();
    draw_legend(svg, layout.legend);
    svg.close("g").line();
}

}  // namespace tolix::beam_view
