/*
 * Turns a traced beam into pixel rectangles, ridge lines, labels and legend entries, writes these
 * as SVG, and maps a pixel back to a ray. facet_map_layout does the geometry, and draw_facet_map
 * works from its result alone. ray_under reads the same frame, so its beam must be the one the
 * layout was made from.
 */
#include "tools/preview/facet_map_panel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include "tools/preview/grid_runs.h"
#include "tools/preview/number_text.h"
#include "tools/preview/picture_style.h"

namespace tolix::preview {

namespace {

constexpr int max_map_rows = 201;  // cells along each side, at most

long hundredths(double px) { return std::lround(px * 100.0); }

// Outcomes lie row by row: ray (2, 3) of a beam 100 across is element 203. The indices are widened
// before the product, which could overflow int on a large grid, and are not checked against it.
const RayOutcome& outcome_at(const BeamRun& run, int row, int column) {
    return run.outcomes[static_cast<std::size_t>(row) * static_cast<std::size_t>(run.rays_across) +
                        static_cast<std::size_t>(column)];
}

}  // namespace

FacetMapLayout facet_map_layout(const TraceSetup& setup, const BeamRun& run, const PanelPlace& place) {
    const BeamLayout& beam = setup.beam;
    const int n = run.rays_across;
    const int stride = stride_for(n, max_map_rows);
    // Half the side of a drawn cell: 1.5 pitches with stride 3. With two or more rays across, the
    // frame grows by as much on each side, so the outermost cells are not cut.
    const double half_cell = 0.5 * grid_pitch(beam) * (n < 2 ? 1.0 : stride);
    FacetMapLayout layout;
    const PlotFrame f = centred_frame(place, 0.0, 0.0, (n < 2 ? 0.5 * beam.width : 0.5 * beam.width + half_cell));
    layout.frame = f;

    // The edge below drawn grid line i is the one above line i - stride: one value for both.
    auto lower_edge = [&](int i) {
        return i == 0 ? grid_coordinate(beam, 0) - half_cell
                      : 0.5 * (grid_coordinate(beam, i - stride) + grid_coordinate(beam, i));
    };
    auto upper_edge = [&](int i) {
        return i + stride < n ? lower_edge(i + stride) : grid_coordinate(beam, i) + half_cell;
    };
    // Pixel y grows downwards and the beam's y upwards, so the row's upper edge gives the
    // rectangle's top.
    auto cell_run = [&](int row, int first, int last) {
        return CellRect{hundredths(f.px(lower_edge(first))), hundredths(f.py(upper_edge(row))),
                        hundredths(f.px(upper_edge(last))), hundredths(f.py(lower_edge(row)))};
    };
    constexpr int missed = 5;  // the category after the four facets
    for_each_run(
        n, stride,
        [&](int row, int column) {
            // Category 0 means nothing to draw and must not reach the callback below, which looks
            // up facet_colours[category - 1]. Inside the beam, a ray without a facet is a miss.
            const RayOutcome& o = outcome_at(run, row, column);
            return o.fate == RayFate::outside_beam ? 0 : o.facet > 0 ? int{o.facet} : missed;
        },
        [&](int row, int first, int last, int category) {
            layout.cells.push_back({category == missed ? "missed" : "facet",
                                    category == missed ? missed_colour : facet_colours[category - 1],
                                    cell_run(row, first, last)});
        });
    // A separate pass, because the hatch lies over cells already coloured and its runs need not
    // end where the facets' runs do.
    for_each_run(
        n, stride,
        [&](int row, int column) { return outcome_at(run, row, column).fate == RayFate::internally_reflected ? 1 : 0; },
        [&](int row, int first, int last, int) { layout.cells.push_back({"tir", tir_hatch, cell_run(row, first, last)}); });
    if (stride > 1) {
        // A drawn cell stands for stride x stride rays. Every miss and every total internal
        // reflection the legend counts is drawn as well, row by row, at least 2 pixels wide.
        const double mark = 0.5 * std::max(grid_pitch(beam) * f.scale(), 2.0);
        // Stride 1 visits the rays the coarse grid skipped. A lone ray 0.4 px from its neighbours
        // becomes a 2 px square.
        for_each_run(
            n, 1,
            [&](int row, int column) {
                const RayFate fate = outcome_at(run, row, column).fate;
                return fate == RayFate::missed ? 1 : fate == RayFate::internally_reflected ? 2 : 0;
            },
            [&](int row, int first, int last, int category) {
                const double y = f.py(grid_coordinate(beam, row));
                const bool is_miss = category == 1;
                layout.cells.push_back({is_miss ? "missed" : "tir", is_miss ? "#8c8c8c" : "#000",
                                        CellRect{hundredths(f.px(grid_coordinate(beam, first)) - mark),
                                                 hundredths(y - mark),
                                                 hundredths(f.px(grid_coordinate(beam, last)) + mark),
                                                 hundredths(y + mark)}});
            });
    }

    // d.z must not be zero. A tilted beam shifts the ridges: r = (1, 1, 0.1) with d = (0.1, 0, 1)
    // gives the direction (0.99, 1).
    const Vec3 d = beam_direction(beam);
    for (const Vec3& r : setup.geometry.ridges) {
        // The ray from (x, y, 0) along d meets the ridge where (x, y) = s (r_xy - (r.z / d.z) d_xy).
        if (const auto s = ridge_segment(f, r.x - (r.z / d.z) * d.x, r.y - (r.z / d.z) * d.y)) {
            layout.ridges.push_back(*s);
        }
    }

    // Each facet's number at the middle of the rays it took.
    std::array<double, 4> sx{}, sy{}, count{};
    // Averages over the full grid, not the drawn cells, so the labels do not depend on the stride.
    for (int row = 0; row < n; ++row) {
        for (int column = 0; column < n; ++column) {
            const RayOutcome& o = outcome_at(run, row, column);
            if (o.facet > 0) {
                sx[o.facet - 1u] += grid_coordinate(beam, column);
                sy[o.facet - 1u] += grid_coordinate(beam, row);
                count[o.facet - 1u] += 1.0;
            }
        }
    }
    for (std::size_t k = 0; k < 4; ++k) {
        // A facet that took no rays gets no label, which also avoids dividing by zero.
        if (count[k] > 0.0) {
            layout.labels.push_back({static_cast<int>(k) + 1, f.px(sx[k] / count[k]), f.py(sy[k] / count[k])});
        }
    }

    LegendLayout legend(f.left, f.bottom() + 62.0, place.width - place.plot_left - 20.0);
    for (std::size_t k = 0; k < 4; ++k) {
        legend.swatch(facet_colours[k], "facet " + std::to_string(k + 1) + ": " + std::to_string(run.facets[k].hits),
                      112.0);
    }
    legend.next_row();
    legend.line("#111", "none", "ridge", 70.0);
    legend.swatch(missed_colour, "missed: " + std::to_string(run.missed), 100.0);
    legend.swatch(tir_hatch, "totally internally reflected: " + std::to_string(run.internally_reflected), 230.0);
    layout.legend = legend.entries();
    return layout;
}

void draw_facet_map(SvgWriter& svg, const FacetMapLayout& layout) {
    const PlotFrame& f = layout.frame;
    // Where the plot lies and what it spans, for a reader that finds the ray under a point.
    auto exact_list = [](std::initializer_list<double> values) {
        std::string text;
        for (const double v : values) {
            if (!text.empty()) {
                text += ' ';
            }
            number_text::append_exact(text, v);
        }
        return text;
    };
    // Seventeen significant digits let the reader recover the same doubles and undo the pixel
    // mapping.
    const std::string plot = exact_list({f.left, f.top, f.size});
    const std::string world = exact_list({f.x_min, f.y_min, f.span});
    svg.open("g", {{"id", "facet-map"}, {"class", "panel"}, {"data-plot", Trusted{plot}}, {"data-world", Trusted{world}}})
        .line();
    draw_panel_title(svg, f, "Facet map over the beam (where each ray starts, z = 0)");
    draw_axes(svg, f, "facet-map");
    // The clip group holds the cells and ridges. The labels come after it closes, so a circle near
    // the border is drawn whole.
    svg.open("g", {{"clip-path", "url(#clip-facet-map)"}}).line();
    svg.open("g", {{"class", "cells"}, {"shape-rendering", "crispEdges"}}).line();
    for (const FacetMapLayout::Cell& c : layout.cells) {
        // Width and height are differences of whole hundredths, so x plus width is exactly the x
        // of an adjoining cell.
        svg.leaf("rect", {{"class", c.css}, {"x", Hundredths{c.rect.left}}, {"y", Hundredths{c.rect.top}},
                          {"width", Hundredths{c.rect.right - c.rect.left}},
                          {"height", Hundredths{c.rect.bottom - c.rect.top}}, {"fill", c.fill}})
            .line();
    }
    svg.close("g").line();
    draw_ridges(svg, layout.ridges, "#111");
    svg.close("g").line();
    svg.open("g", {{"class", "facet-labels"}, {"font-size", "13"}, {"font-weight", "bold"}, {"text-anchor", "middle"}})
        .line();
    for (const FacetMapLayout::Label& l : layout.labels) {
        svg.leaf("circle", {{"cx", Px{l.x}}, {"cy", Px{l.y}}, {"r", "10"}, {"fill", "white"}, {"stroke", "#333"}});
        // The text's y is its baseline; 4.5 px below the centre puts the digit near the middle of
        // its circle.
        svg.text("text", {{"x", Px{l.x}}, {"y", Px{l.y + 4.5}}}, std::to_string(l.facet)).line();
    }
    svg.close("g").line();
    draw_legend(svg, layout.legend);
    svg.close("g").line();
}

// Finds the nearest traced ray, even one the thinned map gave no cell, and does not look at its
// fate.
std::optional<GridPoint> ray_under(const FacetMapLayout& layout, const BeamLayout& beam, double px, double py) {
    const PlotFrame& f = layout.frame;
    // Written as a negation so that a NaN pixel is refused too.
    if (!(px >= f.left && px <= f.right() && py >= f.top && py <= f.bottom())) {
        return std::nullopt;
    }
    const int n = beam.rays_across;
    // The nearest grid line: line i lies at (i / (n - 1) - 1/2) of the width.
    auto nearest = [&](double world) {
        return n < 2 ? 0.0 : std::floor((world / beam.width + 0.5) * (n - 1) + 0.5);
    };
    const double column = nearest(f.world_x(px));
    const double row = nearest(f.world_y(py));
    // The plot extends past the outer lines: with stride 3 its edge is 1.5 pitches out, which
    // comes to line -1. Testing the doubles first keeps the casts within int's range.
    if (!(column >= 0.0 && row >= 0.0 && column < n && row < n)) {
        return std::nullopt;
    }
    return GridPoint{static_cast<int>(row), static_cast<int>(column)};
}

}  // namespace tolix::preview
