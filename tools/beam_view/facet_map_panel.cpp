/*
 * Works out the facet map as a layout of pixel positions, colours and texts, and writes that
 * layout as SVG in a separate step. The layout step merges equal neighbours in a row of the traced
 * grid into rectangles and adds ridges, labels, rings and a legend; the drawing step takes its
 * data from the layout and never looks at the run. The layout's frame converts both ways between
 * beam coordinates and pixels, so it also serves to find the ray under a pixel. Cells are painted
 * in the order they are listed, so hatching and marks must be appended after the colours they
 * cover.
 */
#include "tools/beam_view/facet_map_panel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <utility>

#include "tools/beam_view/grid_runs.h"
#include "tools/beam_view/picture_panels.h"
#include "tools/beam_view/picture_style.h"
#include "tools/kit/number_text.h"

namespace tolix::beam_view {

namespace {

constexpr int max_map_rows = 201;  // cells along each side, at most

// Rounding each edge once, to whole hundredths, makes neighbouring cells meet exactly: edges at
// 10.004, 13.337 and 16.671 become 1000, 1334 and 1667, so the widths are 334 and 333 with no gap
// between.
long hundredths(double px) { return std::lround(px * 100.0); }

const RayOutcome& outcome_at(const BeamRun& run, int row, int column) {
    return run.outcomes[static_cast<std::size_t>(row) * static_cast<std::size_t>(run.rays_across) +
                        static_cast<std::size_t>(column)];
}

// The part of a ridge's line inside the plot, as the distances from its start along it
// where it enters and leaves (Liang and Barsky's clipping); none when it misses the plot.
std::optional<std::pair<double, double>> inside_plot(const PlotFrame& f, const Segment& r, double length) {
    const double ux = (r.x2 - r.x1) / length;
    const double uy = (r.y2 - r.y1) / length;
    double enter = 0.0;
    double leave = length;
    // Each pair is the speed towards one edge and the room before it at the ridge's start. For a
    // plot from 0 to 100 both ways and a ridge from (-50, 50) to (150, 50), the left edge gives
    // enter = -50 / -1 = 50 and the right edge leave = 150 / 1 = 150.
    const double steps[4][2] = {{-ux, r.x1 - f.left}, {ux, f.right() - r.x1}, {-uy, r.y1 - f.top}, {uy, f.bottom() - r.y1}};
    for (const auto& [towards, room] : steps) {
        // Parallel to this edge, the line is either wholly outside it or not limited by it, and
        // there is no speed to divide by.
        if (towards == 0.0) {
            if (room < 0.0) {
                return std::nullopt;
            }
        } else if (towards < 0.0) {
            enter = std::max(enter, room / towards);
        } else {
            leave = std::min(leave, room / towards);
        }
    }
    return enter < leave ? std::optional(std::pair{enter, leave}) : std::nullopt;
}

// Each ridge's label on its line, a little inside the plot's edge; one that would sit on
// another moves further in along its own ridge.
std::vector<FacetMapLayout::RidgeLabel> ridge_labels(const PlotFrame& f, const std::vector<Segment>& ridges,
                                                     const std::vector<int>& numbers) {
    constexpr double inside = 22.0;  // from the plot's edge, along the ridge
    constexpr double apart = 30.0;   // between two labels' middles, at least
    std::vector<FacetMapLayout::RidgeLabel> labels;
    for (std::size_t i = 0; i < ridges.size(); ++i) {
        const Segment& r = ridges[i];
        const double length = std::hypot(r.x2 - r.x1, r.y2 - r.y1);
        if (!(length > 0.0)) {
            continue;
        }
        const auto shown = inside_plot(f, r, length);
        if (!shown) {
            continue;
        }
        const auto [enter, leave] = *shown;
        const int k = numbers[i];
        // Ridge k is labelled with k and the next number round, so ridge 1 reads 1|2 and ridge 4
        // reads 4|1.
        FacetMapLayout::RidgeLabel label{std::to_string(k) + "|" + std::to_string(k % 4 + 1), 0.0, 0.0};
        double t = leave - enter > 3.0 * inside ? leave - inside : 0.5 * (enter + leave);
        for (int attempt = 0; attempt < 4; ++attempt) {
            label.x = r.x1 + t * (r.x2 - r.x1) / length;
            label.y = r.y1 + t * (r.y2 - r.y1) / length;
            bool crowded = false;
            for (const FacetMapLayout::RidgeLabel& other : labels) {
                crowded = crowded || std::hypot(other.x - label.x, other.y - label.y) < apart;
            }
            // Giving up leaves the label where it is, even if crowded. With enter = 0 and leave =
            // 100 the tries are at 78 and 48; the next, 18, would be nearer than 22 to the entry
            // end. After four tries the last position stands.
            if (!crowded || t - apart < enter + inside) {
                break;
            }
            t -= apart;
        }
        labels.push_back(label);
    }
    return labels;
}

}  // namespace

std::string facet_map_title(const MapView& view) {
    const std::string where = "(each ray where it starts, z = 0)";
    if (view.zoom == 1.0 && view.x == 0.0 && view.y == 0.0) {
        return "Facet map " + where;
    }
    return "Facet map, close-up \u00d7" + number_text::general(view.zoom) + " about (" + number_text::general(view.x) +
           ", " + number_text::general(view.y) + ") " + where;
}

FacetMapLayout facet_map_layout(const TraceSetup& setup, const BeamRun& run, const PanelPlace& place,
                                const MapView& view) {
    const BeamLayout& beam = setup.beam;
    const int n = run.rays_across;
    const int stride = stride_for(n, max_map_rows);
    // A single ray has the whole beam width as its pitch, so its one cell fills the beam and
    // stride plays no part.
    const double half_cell = 0.5 * grid_pitch(beam) * (n < 2 ? 1.0 : stride);
    FacetMapLayout layout;
    // The half cell beyond the outermost grid lines lets the edge cells show whole: width 2 with 3
    // rays and stride 1 gives lines at -1, 0 and 1, half_cell 0.5 and a view of 1.5 to each side.
    // A zoom below 1 counts as 1.
    const double half = (n < 2 ? 0.5 * beam.width : 0.5 * beam.width + half_cell) / std::max(view.zoom, 1.0);
    const PlotFrame f = centred_frame(place, view.x, view.y, half);
    layout.frame = f;
    layout.title = facet_map_title(view);
    layout.title_lines = panel_title_lines(layout.title, place);

    // The edge below drawn grid line i is the one above line i - stride: one value for both.
    auto lower_edge = [&](int i) {
        return i == 0 ? grid_coordinate(beam, 0) - half_cell
                      : 0.5 * (grid_coordinate(beam, i - stride) + grid_coordinate(beam, i));
    };
    auto upper_edge = [&](int i) {
        return i + stride < n ? lower_edge(i + stride) : grid_coordinate(beam, i) + half_cell;
    };
    auto cell_run = [&](int row, int first, int last) {
        return CellRect{hundredths(f.px(lower_edge(first))), hundredths(f.py(upper_edge(row))),
                        hundredths(f.px(upper_edge(last))), hundredths(f.py(lower_edge(row)))};
    };
    constexpr int missed = 5;  // the category after the four facets
    // Category 0 must draw nothing: the second callback has no case for it and would index
    // facet_colours at -1. A ray inside the beam with facet 0 can only be a miss, since trace_beam
    // stores a facet for every hit.
    for_each_run(
        n, stride,
        [&](int row, int column) {
            const RayOutcome& o = outcome_at(run, row, column);
            return o.fate == RayFate::outside_beam ? 0 : o.facet > 0 ? int{o.facet} : missed;
        },
        [&](int row, int first, int last, int category) {
            layout.cells.push_back({category == missed ? "missed" : "facet",
                                    category == missed ? missed_colour : facet_colours[category - 1],
                                    cell_run(row, first, last)});
        });
    // An internally reflected ray has a facet too, so its colour is already in the list and the
    // hatch has to come after it to stay visible.
    for_each_run(
        n, stride,
        [&](int row, int column) { return outcome_at(run, row, column).fate == RayFate::internally_reflected ? 1 : 0; },
        [&](int row, int first, int last, int) { layout.cells.push_back({"tir", tir_hatch, cell_run(row, first, last)}); });
    if (stride > 1) {
        // A drawn cell stands for stride x stride rays. Every miss and every total internal
        // reflection the legend counts is drawn as well, row by row, at least 2 pixels wide.
        const double mark = 0.5 * std::max(grid_pitch(beam) * f.scale(), 2.0);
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

    const Vec3 d = beam_direction(beam);
    std::vector<int> ridge_numbers;
    for (std::size_t k = 0; k < 4; ++k) {
        const Vec3& r = setup.geometry.ridges[k];
        // The ray from (x, y, 0) along d meets the ridge where (x, y) = s (r_xy - (r.z / d.z) d_xy).
        if (const auto s = ridge_segment(f, r.x - (r.z / d.z) * d.x, r.y - (r.z / d.z) * d.y)) {
            layout.ridges.push_back(*s);
            // Kept in step with layout.ridges: a ridge that misses the plot is left out, so the
            // position in that list no longer tells its number.
            ridge_numbers.push_back(static_cast<int>(k) + 1);
        }
    }
    layout.ridge_labels = ridge_labels(f, layout.ridges, ridge_numbers);

    // A ring on every ray the retry took, about as wide as its cell.
    layout.ring_radius = std::clamp(0.4 * grid_pitch(beam) * f.scale(), 3.0, 9.0);
    for (int row = 0; row < n; ++row) {
        for (int column = 0; column < n; ++column) {
            if (outcome_at(run, row, column).retried) {
                layout.retried.push_back({f.px(grid_coordinate(beam, column)), f.py(grid_coordinate(beam, row))});
            }
        }
    }

    // Each facet's number at the middle of the rays it took, of those in the plot.
    std::array<double, 4> sx{}, sy{}, count{};
    for (int row = 0; row < n; ++row) {
        for (int column = 0; column < n; ++column) {
            const RayOutcome& o = outcome_at(run, row, column);
            const double x = grid_coordinate(beam, column);
            const double y = grid_coordinate(beam, row);
            // Counting only rays in view keeps a close-up's label inside the plot, as the mean of
            // points in a square lies in that square.
            const bool shown = x >= f.x_min && x <= f.x_min + f.span && y >= f.y_min && y <= f.y_min + f.span;
            if (o.facet > 0 && shown) {
                sx[o.facet - 1u] += x;
                sy[o.facet - 1u] += y;
                count[o.facet - 1u] += 1.0;
            }
        }
    }
    for (std::size_t k = 0; k < 4; ++k) {
        if (count[k] > 0.0) {
            layout.labels.push_back({static_cast<int>(k) + 1, f.px(sx[k] / count[k]), f.py(sy[k] / count[k])});
        }
    }

    // The four facets in one row when they fit, else two by two.
    const double row = place.width - place.plot_left - 20.0;
    std::array<std::string, 4> facet_labels;
    double widest = 0.0;
    for (std::size_t k = 0; k < 4; ++k) {
        // The legend's numbers count the whole beam, also when the map shows a close-up.
        facet_labels[k] = "facet " + std::to_string(k + 1) + ": " + std::to_string(run.facets[k].hits);
        widest = std::max(widest, text_width(facet_labels[k]));
    }
    const double facet_entry = std::max(112.0, 17.0 + widest + 16.0) * 4.0 <= row + 16.0 ? 112.0 : 0.5 * (row + 16.0);
    LegendLayout legend(f.left, f.bottom() + 62.0, row);
    for (std::size_t k = 0; k < 4; ++k) {
        legend.swatch(facet_colours[k], facet_labels[k], facet_entry);
    }
    legend.next_row();
    legend.line("#111", "none", "ridge, labelled with its two facets", 250.0);
    legend.ring("#000", "taken by the retry: " + std::to_string(run.retried_hits), 170.0);
    legend.next_row();
    legend.swatch(missed_colour, "missed: " + std::to_string(run.missed), 100.0);
    legend.swatch(tir_hatch, "totally internally reflected: " + std::to_string(run.internally_reflected), 230.0);
    layout.legend = legend.entries();
    layout.bottom = legend.bottom();
    return layout;
}

// Later elements cover earlier ones, so the order here is the stacking: cells, ridges, rings, then
// labels and legend. The groups are opened and closed by hand and must stay paired. The labels
// come after the clipped group has closed, so their text and discs can reach over the plot's edge
// uncut.
void draw_facet_map(SvgWriter& svg, const FacetMapLayout& layout) {
    const PlotFrame& f = layout.frame;
    // Where the plot lies and what it spans, for a reader that finds the ray under a point.
    auto exact_list = [](std::initializer_list<double> values) {
        std::string text;
        for (const double v : values) {
            if (!text.empty()) {
                text += ' ';
            }
            // Exact rather than rounded values, so that a reader converting pixels to beam
            // coordinates works from the same frame as ray_under.
            number_text::append_exact(text, v);
        }
        return text;
    };
    const std::string plot = exact_list({f.left, f.top, f.size});
    const std::string world = exact_list({f.x_min, f.y_min, f.span});
    svg.open("g", {{"id", panel_name(PanelKind::facet_map)}, {"class", "panel"}, {"data-plot", Trusted{plot}}, {"data-world", Trusted{world}}})
        .line();
    draw_panel_title(svg, f, layout.title, layout.title_lines);
    draw_axes(svg, f, panel_name(PanelKind::facet_map));
    svg.open("g", {{"clip-path", "url(#clip-" + std::string(panel_name(PanelKind::facet_map)) + ")"}}).line();
    svg.open("g", {{"class", "cells"}, {"shape-rendering", "crispEdges"}}).line();
    for (const FacetMapLayout::Cell& c : layout.cells) {
        svg.leaf("rect", {{"class", c.css}, {"x", Hundredths{c.rect.left}}, {"y", Hundredths{c.rect.top}},
                          {"width", Hundredths{c.rect.right - c.rect.left}},
                          {"height", Hundredths{c.rect.bottom - c.rect.top}}, {"fill", c.fill}})
            .line();
    }
    svg.close("g").line();
    draw_ridges(svg, layout.ridges, "#111");
    if (!layout.retried.empty()) {
        svg.open("g", {{"class", "retried"}, {"fill", "none"}}).line();  // a white rim under each ring
        for (const FacetMapLayout::Ring& r : layout.retried) {
            svg.leaf("circle", {{"cx", Px{r.x}}, {"cy", Px{r.y}}, {"r", Px{layout.ring_radius}}, {"stroke", "white"},
                                {"stroke-width", "3.5"}});
            svg.leaf("circle", {{"cx", Px{r.x}}, {"cy", Px{r.y}}, {"r", Px{layout.ring_radius}}, {"stroke", "#000"},
                                {"stroke-width", "1.5"}})
                .line();
        }
        svg.close("g").line();
    }
    svg.close("g").line();
    svg.open("g", {{"class", "ridge-labels"}, {"font-weight", "bold"}, {"text-anchor", "middle"}, {"fill", "#111"},
                   {"stroke", "white"}, {"stroke-width", "3"}, {"paint-order", "stroke"}})
        .line();
    for (const FacetMapLayout::RidgeLabel& l : layout.ridge_labels) {
        // SVG puts y at the text's baseline, so a small shift down centres the letters on the
        // point.
        svg.text("text", {{"x", Px{l.x}}, {"y", Px{l.y + 4.0}}}, l.text).line();
    }
    svg.close("g").line();
    svg.open("g", {{"class", "facet-labels"}, {"font-size", "13"}, {"font-weight", "bold"}, {"text-anchor", "middle"}})
        .line();
    for (const FacetMapLayout::Label& l : layout.labels) {
        svg.leaf("circle", {{"cx", Px{l.x}}, {"cy", Px{l.y}}, {"r", "10"}, {"fill", "white"}, {"stroke", "#333"}});
        svg.text("text", {{"x", Px{l.x}}, {"y", Px{l.y + 4.5}}}, std::to_string(l.facet)).line();
    }
    svg.close("g").line();
    draw_legend(svg, layout.legend);
    svg.close("g").line();
}

std::optional<GridPoint> ray_under(const FacetMapLayout& layout, const BeamLayout& beam, double px, double py) {
    const PlotFrame& f = layout.frame;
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
    // A point up to half a pitch beyond an outer line still rounds to that line; one further out
    // belongs to no ray. The ray found is the nearest of the full grid, not of the drawn lines,
    // and may be a grid point outside a round beam.
    if (!(column >= 0.0 && row >= 0.0 && column < n && row < n)) {
        return std::nullopt;
    }
    return GridPoint{static_cast<int>(row), static_cast<int>(column)};
}

}  // namespace tolix::beam_view
