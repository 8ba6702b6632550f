/*
 * Shows where the rays of each facet land on the screen, next to the outline the undisturbed beam
 * would have there. spot_diagram_layout fits a square frame around the outline and the landed
 * rays, converts dots, hulls and centroids to pixels, builds the legend, and adds zoomed insets
 * when the spots are tiny compared with the plot. draw_spot_diagram takes that finished layout and
 * writes it from back to front. Facets are numbered from 1 to 4 in the layout but index arrays
 * from 0, so conversions between the two run through both halves.
 */
#include "tools/beam_view/spot_diagram_panel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include "tools/beam_view/picture_panels.h"
#include "tools/beam_view/picture_style.h"
#include "tools/kit/number_text.h"
#include "tools/kit/plot_svg.h"

namespace tolix::beam_view {

namespace {

constexpr int max_spot_rows = 51;  // rays drawn along each side, at most
// Four insets of 110 with three gaps of 10, the indent of 40 and a right margin of 10 need a panel
// 520 wide; in a panel of 400 they shrink to 80 each.
constexpr double inset_largest = 110.0;  // an inset's side, when four fit in the panel
constexpr double inset_gap = 10.0;
constexpr double inset_indent = 40.0;   // from the panel's left edge

// Where the facet's rays land on the screen, every stride-th ray along each side.
std::vector<Point2> spot_points(const BeamRun& run, int facet, int stride) {
    // Outcomes are stored row by row, rays_across to a row. A stride of 1 returns every landed ray
    // of the facet, and a larger one thins rows and columns alike.
    std::vector<Point2> points;
    const int n = run.rays_across;
    for (int row = 0; row < n; row += stride) {
        for (int column = 0; column < n; column += stride) {
            const RayOutcome& o = run.outcomes[static_cast<std::size_t>(row) * static_cast<std::size_t>(n) +
                                               static_cast<std::size_t>(column)];
            if (o.fate == RayFate::reached_screen && o.facet == facet) {
                points.push_back({o.screen_x, o.screen_y});
            }
        }
    }
    return points;
}

std::vector<SpotDiagramLayout::Dot> dots_in(const PlotFrame& f, const std::vector<Point2>& points) {
    std::vector<SpotDiagramLayout::Dot> dots;
    dots.reserve(points.size());
    for (const Point2& p : points) {
        // Dots are kept in whole tenths of a pixel, which shortens the path text: 123.456 becomes
        // 1235.
        dots.push_back({std::lround(f.px(p.x) * 10.0), std::lround(f.py(p.y) * 10.0)});
    }
    return dots;
}

// Needs at least one ray on the screen, since the count is the divisor; the legend asks for it
// only after checking that.
double rms_radius(const FacetStats& s) { return std::sqrt(s.squared_radius_sum / static_cast<double>(s.reached_screen)); }

}  // namespace

std::string spot_diagram_title(double screen_z) {
    return "Spot diagram on the screen at z = " + number_text::general(screen_z);
}

SpotDiagramLayout spot_diagram_layout(const TraceSetup& setup, const BeamRun& run, const PanelPlace& place,
                                      double insets_top) {
    SpotDiagramLayout layout{};
    const BeamLayout& beam = setup.beam;
    const Vec3 d = beam_direction(beam);
    layout.screen_z = screen_z(setup);
    // The beam's own outline carried straight to the screen (off a flat mirror, for a mirror).
    const double ox = (setup.screen_distance / d.z) * d.x;
    const double oy = (setup.screen_distance / d.z) * d.y;
    const double half_beam = 0.5 * beam.width;
    // A beam running parallel to the screen divides by zero, and a very slanted one can overflow.
    // Such an outline is left out of both the frame and the drawing, so that the landed rays alone
    // set the scale.
    const bool outline = std::isfinite(ox - half_beam) && std::isfinite(ox + half_beam) &&
                         std::isfinite(oy - half_beam) && std::isfinite(oy + half_beam);

    double x_lo = INFINITY, x_hi = -INFINITY, y_lo = INFINITY, y_hi = -INFINITY;
    if (outline) {
        x_lo = ox - half_beam;
        x_hi = ox + half_beam;
        y_lo = oy - half_beam;
        y_hi = oy + half_beam;
    }
    // The frame is fitted to every landed ray, not just the thinned set that is drawn, because
    // hulls and centroids come from all of them.
    for (const RayOutcome& o : run.outcomes) {
        if (o.fate == RayFate::reached_screen) {
            x_lo = std::min(x_lo, o.screen_x);
            x_hi = std::max(x_hi, o.screen_x);
            y_lo = std::min(y_lo, o.screen_y);
            y_hi = std::max(y_hi, o.screen_y);
        }
    }
    // Half the larger extent would just touch the edges; 0.54 leaves a margin of 4 percent of it
    // on each side. An extent of 10 gives a frame 10.8 wide.
    double half = 0.54 * std::max(x_hi - x_lo, y_hi - y_lo);
    // A single landing point without an outline has no extent, and the frame needs a positive
    // width to map to pixels. Writing the test as a negation also catches a value that is not a
    // number.
    if (!(half > 0.0) || !std::isfinite(half)) {
        half = 1.0;
    }
    const PlotFrame f = centred_frame(place, 0.5 * (x_lo + x_hi), 0.5 * (y_lo + y_hi), half);
    layout.frame = f;
    layout.title = spot_diagram_title(layout.screen_z);
    layout.title_lines = panel_title_lines(layout.title, place);

    if (!outline) {
        layout.outline = SpotDiagramLayout::Outline::none;  // too far away to draw
    } else if (beam.shape == BeamShape::square) {
        layout.outline = SpotDiagramLayout::Outline::square;
        layout.outline_x = f.px(ox - half_beam);
        layout.outline_y = f.py(oy + half_beam);
        layout.outline_size = beam.width * f.scale();
    } else {
        layout.outline = SpotDiagramLayout::Outline::circle;
        layout.outline_x = f.px(ox);
        layout.outline_y = f.py(oy);
        layout.outline_size = half_beam * f.scale();
    }

    // One path of small squares per facet (light for a large beam), each spot's outline so
    // that overlapping spots stay apart, and its centroid.
    const int stride = stride_for(run.rays_across, max_spot_rows);
    // The thinned points are kept in screen coordinates because the insets convert them again with
    // frames of their own.
    std::vector<std::vector<Point2>> drawn(4);
    for (int k = 1; k <= 4; ++k) {
        drawn[static_cast<std::size_t>(k - 1)] = spot_points(run, k, stride);
        SpotDiagramLayout::Spot spot{k, dots_in(f, drawn[static_cast<std::size_t>(k - 1)]), {}};
        // The hull is taken over every ray of the facet. From the thinned points it could fall
        // short of the true edge of the spot.
        for (const Point2& p : convex_hull(spot_points(run, k, 1))) {
            spot.outline.push_back({f.px(p.x), f.py(p.y)});
        }
        layout.spots.push_back(std::move(spot));
    }
    std::int64_t reached = 0;
    for (std::size_t k = 0; k < 4; ++k) {
        const FacetStats& s = run.facets[k];
        reached += s.reached_screen;
        if (s.reached_screen > 0) {
            layout.centroids.push_back({static_cast<int>(k) + 1, f.px(s.centroid_x), f.py(s.centroid_y)});
        }
    }
    layout.no_ray_on_screen = reached == 0;

    // Each facet's count and centroid, then its rms radius: in one row when every facet's fits,
    // else the radius in a row of its own for all four alike.
    const double row = place.width - place.plot_left - 20.0;
    std::array<std::string, 4> counts;
    std::array<std::string, 4> radii;
    bool one_row = true;
    // The texts are built before the legend, since the width of all four decides whether any of
    // them is split over two rows.
    for (std::size_t k = 0; k < 4; ++k) {
        const FacetStats& s = run.facets[k];
        counts[k] = "facet " + std::to_string(k + 1) + ": ";
        if (s.reached_screen > 0) {
            counts[k] += number_text::count(s.reached_screen, "ray") + ", centroid " +
                         number_text::point(s.centroid_x, s.centroid_y, f.span);
            radii[k] = "rms radius " + number_text::significant(rms_radius(s), f.span);
        } else {
            counts[k] += "no ray on the screen";
        }
        one_row = one_row && 17.0 + text_width(counts[k] + ", " + radii[k]) <= row;
    }
    LegendLayout legend(f.left, f.bottom() + 62.0, row);
    for (std::size_t k = 0; k < 4; ++k) {
        // A facet without rays has no radius text, so it keeps a single row even when the others
        // are split; otherwise an empty continuation would be added.
        if (one_row || radii[k].empty()) {
            legend.swatch(facet_colours[k], radii[k].empty() ? counts[k] : counts[k] + ", " + radii[k], 200.0);
        } else {
            legend.swatch(facet_colours[k], counts[k], 200.0);
            legend.continued(radii[k]);
        }
        legend.next_row();
    }
    legend.line("#555", "5 4", setup.mirror ? "the beam off a flat mirror" : "the beam carried straight to the screen",
                300.0);
    layout.legend = legend.entries();
    layout.bottom = legend.bottom();

    // Spots far smaller than the plot (a distant screen) would show only their centroid
    // marks: each gets an inset of its own, zoomed to its extent.
    double largest = 0.0;
    // The test uses the widest spot, twice the largest distance from its centroid. In a plot
    // spanning 50 units, insets appear when even that spot is less than 3 across.
    for (const FacetStats& s : run.facets) {
        if (s.reached_screen > 0) {
            largest = std::max(largest, 2.0 * s.max_radius);
        }
    }
    if (reached > 0 && largest < 0.06 * f.span) {
        // Four side by side within the panel.
        const double inset_size =
            std::min(inset_largest, (place.width - inset_indent - 10.0 - 3.0 * inset_gap) / 4.0);
        // The caller's value is only the highest place the insets may start. A legend that reaches
        // further down pushes them below it, with 10 pixels between.
        insets_top = std::max(insets_top, layout.bottom + 10.0);
        double x = place.left + inset_indent;
        layout.inset_caption = wrap_text("each spot zoomed to its own extent (\u00b1 half the width shown):",
                                         place.width - inset_indent - 10.0, 12.0, false, {" "});
        layout.inset_caption_x = x;
        layout.inset_caption_y = insets_top + 12.0;
        // The first caption line is already allowed for in the 28 pixels above each inset, so only
        // further lines move them down, by the same 18 that the drawing uses as line spacing. The
        // caption must have at least one line, because size() is unsigned.
        insets_top += 18.0 * static_cast<double>(layout.inset_caption.size() - 1);
        for (std::size_t k = 0; k < 4; ++k) {
            const FacetStats& s = run.facets[k];
            if (s.reached_screen == 0) {
                continue;
            }
            // Half the inset's width: 15 percent more than the farthest ray needs. A radius of
            // 0.02 gives 0.023, which is also the number in the label. A spot of a single ray has
            // radius 0, and the lower bound keeps its frame from having no width.
            const double h = std::max(1.15 * s.max_radius, 1e-6 * f.span);
            // The data origin is the centroid less h on both axes, with a span of 2 h, which puts
            // the centroid in the middle of the inset.
            const PlotFrame g{x, insets_top + 28.0, s.centroid_x - h, s.centroid_y - h, 2.0 * h, inset_size};
            layout.insets.push_back({static_cast<int>(k) + 1, g, dots_in(g, drawn[k]),
                                     "facet " + std::to_string(k + 1) + ": \u00b1" + number_text::significant(h, h)});
            // Only a facet with rays moves the place on, so the remaining insets close up to the
            // left. They share one top and size, hence the panel's bottom comes out the same
            // whichever is last.
            x += inset_size + inset_gap;
            layout.bottom = g.bottom() + 21.0;
        }
    }
    return layout;
}

namespace {

// Writes all the dots of a facet as one path. An inset passes its clip and leaves out data-facet,
// which the group around it already carries; the main plot passes an empty clip because its group
// is clipped as a whole.
void draw_dots(SvgWriter& svg, const std::vector<SpotDiagramLayout::Dot>& dots, int facet, const std::string& clip) {
    PathData path;
    for (const SpotDiagramLayout::Dot& d : dots) {
        path.dot(d.x, d.y);
    }
    const char* colour = facet_colours[static_cast<std::size_t>(facet - 1)];
    // Squares 1.6 pixels wide: a square cap on each zero-length stroke.
    if (clip.empty()) {
        svg.leaf("path", {{"class", "spots"}, {"data-facet", facet}, {"fill", colour}, {"stroke", colour},
                          {"stroke-opacity", "0.75"}, {"stroke-width", "1.6"}, {"stroke-linecap", "square"},
                          {"d", path.text()}});
    } else {
        svg.leaf("path", {{"class", "spots"}, {"clip-path", clip}, {"fill", colour}, {"stroke", colour},
                          {"stroke-opacity", "0.75"}, {"stroke-width", "1.6"}, {"stroke-linecap", "square"},
                          {"d", path.text()}});
    }
}

}  // namespace

// Later elements cover earlier ones, so the beam outline goes first, then all the dots, the hulls
// and last the centroids. Hulls have a loop of their own so that no facet's dots hide the edge of
// another's spot.
void draw_spot_diagram(SvgWriter& svg, const SpotDiagramLayout& layout) {
    const PlotFrame& f = layout.frame;
    svg.open("g", {{"id", panel_name(PanelKind::spot_diagram)}, {"class", "panel"}}).line();
    draw_panel_title(svg, f, layout.title, layout.title_lines);
    draw_axes(svg, f, panel_name(PanelKind::spot_diagram));
    svg.open("g", {{"clip-path", "url(#clip-" + std::string(panel_name(PanelKind::spot_diagram)) + ")"}}).line();
    if (layout.outline == SpotDiagramLayout::Outline::square) {
        svg.leaf("rect", {{"class", "beam-outline"}, {"x", Px{layout.outline_x}}, {"y", Px{layout.outline_y}},
                          {"width", Px{layout.outline_size}}, {"height", Px{layout.outline_size}}, {"fill", "none"},
                          {"stroke", "#555"}, {"stroke-dasharray", "5 4"}})
            .line();
    } else if (layout.outline == SpotDiagramLayout::Outline::circle) {
        svg.leaf("circle", {{"class", "beam-outline"}, {"cx", Px{layout.outline_x}}, {"cy", Px{layout.outline_y}},
                            {"r", Px{layout.outline_size}}, {"fill", "none"}, {"stroke", "#555"},
                            {"stroke-dasharray", "5 4"}})
            .line();
    }
    for (const SpotDiagramLayout::Spot& s : layout.spots) {
        if (!s.dots.empty()) {
            draw_dots(svg, s.dots, s.facet, "");
            svg.line();
        }
    }
    for (const SpotDiagramLayout::Spot& s : layout.spots) {
        // A hull of one point has no edge to draw, and its dot already shows it.
        if (s.outline.size() < 2) {
            continue;
        }
        const PathData path = polyline(s.outline, true);
        svg.leaf("path", {{"class", "spot-outline"}, {"data-facet", s.facet}, {"fill", "none"},
                          {"stroke", facet_colours[static_cast<std::size_t>(s.facet - 1)]}, {"stroke-width", "2"},
                          {"stroke-linejoin", "round"}, {"d", path.text()}})
            .line();
    }
    for (const SpotDiagramLayout::Centroid& c : layout.centroids) {
        PathData cross;
        // Two strokes of 12 pixels, each starting 6 before the centroid, cross exactly on it.
        cross.move(Px{c.x - 6}, Px{c.y}).horizontal_by(12L).move(Px{c.x}, Px{c.y - 6}).vertical_by(12L);
        // The same cross is drawn twice, wide in white and then narrow in black, which leaves a
        // rim of 1.25 pixels that stands out against any facet colour. The number gets the same
        // effect from paint-order, which puts its white stroke under the fill.
        svg.leaf("path", {{"class", "centroid"}, {"d", cross.text()}, {"stroke", "white"}, {"stroke-width", "4"}});
        svg.leaf("path", {{"d", cross.text()}, {"stroke", "#000"}, {"stroke-width", "1.5"}});
        svg.text("text", {{"x", Px{c.x + 7}}, {"y", Px{c.y - 7}}, {"font-weight", "bold"}, {"stroke", "white"},
                          {"stroke-width", "3"}, {"paint-order", "stroke"}},
                 std::to_string(c.facet))
            .line();
    }
    if (layout.no_ray_on_screen) {
        svg.text("text", {{"x", Px{f.left + f.size / 2}}, {"y", Px{f.top + f.size / 2}}, {"text-anchor", "middle"},
                          {"font-size", "14"}},
                 "no ray reaches the screen")
            .line();
    }
    // The clip ends here, because the legend and the insets lie below the frame.
    svg.close("g").line();
    draw_legend(svg, layout.legend);

    if (!layout.insets.empty()) {
        svg.open("g", {{"class", "spot-insets"}}).line();
        for (std::size_t i = 0; i < layout.inset_caption.size(); ++i) {
            svg.text("text", {{"x", Px{layout.inset_caption_x}}, {"y", Px{layout.inset_caption_y + 18.0 * double(i)}}},
                     layout.inset_caption[i])
                .line();
        }
        for (const SpotDiagramLayout::Inset& inset : layout.insets) {
            const PlotFrame& g = inset.frame;
            // Ids must be unique within the picture, and the facet number makes them so, as the
            // layout adds at most one inset per facet.
            const std::string clip_id = "clip-spot-inset-" + std::to_string(inset.facet);
            svg.open("g", {{"class", "spot-inset"}, {"data-facet", inset.facet}});
            svg.open("defs").open("clipPath", {{"id", clip_id}});
            svg.leaf("rect", {{"x", Px{g.left}}, {"y", Px{g.top}}, {"width", Px{g.size}}, {"height", Px{g.size}}});
            svg.close("clipPath").close("defs").line();
            // The border is drawn outside the clip, which applies only to the dots, so its full
            // stroke width stays visible.
            svg.leaf("rect", {{"x", Px{g.left}}, {"y", Px{g.top}}, {"width", Px{g.size}}, {"height", Px{g.size}},
                              {"fill", "none"}, {"stroke", facet_colours[static_cast<std::size_t>(inset.facet - 1)]}})
                .line();
            draw_dots(svg, inset.dots, inset.facet, "url(#" + clip_id + ")");
            svg.line();
            svg.text("text", {{"x", Px{g.left}}, {"y", Px{g.bottom() + 16.0}}}, inset.label).line();
            svg.close("g").line();
        }
        svg.close("g").line();
    }
    svg.close("g").line();
}

}  // namespace tolix::beam_view
