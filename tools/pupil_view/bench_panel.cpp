/*
 * Turns a computed bench into picture coordinates and then into SVG, in two separate passes. The
 * layout pass traces the side rays, fits one frame around rays, surfaces, lens and detector, and
 * converts z to the horizontal and height to the vertical, each on its own scale. The close-up is
 * measured in millimetres first and gets its pixels last: its place can depend on where the legend
 * ends, while the legend quotes its enlargement. The drawing pass reads nothing but the finished
 * layout, so a change of geometry belongs in the layout pass.
 */
#include "tools/pupil_view/bench_panel.h"

#include <algorithm>
#include <cmath>

#include "tools/kit/facet_colours.h"
#include "tools/kit/number_text.h"
#include "tools/kit/plot_svg.h"
#include "tools/pupils/pyramid_turn.h"
#include "tools/pupils/side_view.h"

namespace tolix::pupil_view {

namespace {

constexpr double label_gap = 8.0;  // between an upright and its label
constexpr double close_up_gap = 84.0;     // between the bench's axes (or its legend) and the close-up's title
// Used twice, for the enlargement the legend quotes and for the frame itself; the two agree only
// while both take it from here.
constexpr double close_up_height = 0.36;  // the close-up's height over its width

// The part of a path between two planes z = lo and z = hi, its ends on them: what a close-up
// of that stretch draws (on and back, behind a mirror), up to where it leaves the stretch.
std::vector<Vec3> between(const std::vector<Vec3>& path, double lo, double hi) {
    std::vector<Vec3> part;
    // The point a fraction t of the way from a to b: t = 0 gives a, t = 1 gives b.
    const auto at = [](Vec3 a, Vec3 b, double t) {
        return Vec3{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)};
    };
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        const Vec3 a = path[i];
        const Vec3 b = path[i + 1];
        double enter = 0.0;
        double leave = 1.0;
        // A segment that stays at one z would divide by zero below. It is kept whole or dropped
        // whole.
        if (a.z == b.z) {
            if (a.z < lo || a.z > hi) {
                continue;
            }
        } else {
            // The fractions of the segment at which it meets the two planes. Taking the smaller as
            // the entry and the larger as the exit makes this work for light running back towards
            // smaller z too. From z = 0 to 10 with lo = 2 and hi = 20 they are 0.2 and 2, so the
            // part kept runs from 0.2 to 1.
            const double to_lo = (lo - a.z) / (b.z - a.z);
            const double to_hi = (hi - a.z) / (b.z - a.z);
            enter = std::max(0.0, std::min(to_lo, to_hi));
            leave = std::min(1.0, std::max(to_lo, to_hi));
            // The segment lies wholly before or wholly beyond the stretch.
            if (enter > leave) {
                continue;
            }
        }
        // An end inside the stretch is taken as it stands, not interpolated: the test below
        // compares coordinates exactly, and a rounding error would make two joined segments look
        // like a break.
        const Vec3 from = enter == 0.0 ? a : at(a, b, enter);
        if (!part.empty() && (part.back().z != from.z || part.back().x != from.x)) {
            break;  // it comes back into the stretch later: one stretch of the path only
        }
        if (part.empty()) {
            part.push_back(from);
        }
        part.push_back(leave == 1.0 ? b : at(a, b, leave));
    }
    return part;
}

}  // namespace

BenchPanelLayout bench_panel_layout(const PupilRun& run, const PanelBox& box) {
    const pupils::BenchModel& m = run.answer.model;
    const pupils::BenchLayout& l = run.answer.pupils.layout;
    // Traced for this panel alone: the rest of the view never needs them.
    const std::vector<pupils::SideRay> side = pupils::side_view_rays(m);
    BenchPanelLayout layout{};
    const double turn = m.turn_deg;
    if (turn == 0.0) {
        layout.title = "The bench from the side, facets 1 and 3 (the plane y = 0)";
        layout.height_axis = "x (mm)";
    } else {
        layout.title = "The bench from the side, facets 1 and 3 (the plane through the axis at " +
                       number_text::general(turn) + "\u00b0 to x)";
        layout.height_axis = "towards facet 1 (mm)";
    }
    // The plot's and the legend's places, settled before anything is measured; the frame, the
    // legend and the close-up below share them.
    const PanelGrid grid = panel_grid(box, 0.42);

    // The detector's reach along the plane: to its edge, or in the square's diagonal plane to its corner.
    const double half_detector = [&m] {
        // Half the detector's width in mm, pixel pitch times count: 1000 pixels of 0.005 mm give
        // 2.5.
        const double half_w = 0.5 * m.detector.pixel * m.detector.pixels_x;
        const double half_h = 0.5 * m.detector.pixel * m.detector.pixels_y;
        if (m.turn_deg == 0.0) {
            return half_w;
        }
        const pupils::PyramidTurn along = pupils::pyramid_turn(m.turn_deg);
        // A line from the centre at the turn's angle meets the side edge after half_w / |cos| and
        // the top or bottom edge after half_h / |sin|; the nearer one ends the detector. With
        // halves of 2 and 1 mm at 30° these are 2.31 and 2, so 2. A line parallel to an edge never
        // meets it, hence the infinity, which the minimum then passes over.
        const double across_x = std::fabs(along.cos) > 0.0 ? half_w / std::fabs(along.cos) : INFINITY;
        const double across_y = std::fabs(along.sin) > 0.0 ? half_h / std::fabs(along.sin) : INFINITY;
        return std::min(across_x, across_y);
    }();
    // A telecentric beam's pupil lies at infinity: the rays are drawn from where they start.
    const double half_pupil = l.telecentric ? 0.0 : 0.5 * m.light.pupil_diameter;
    // The range starts from start_z and not from pupil_z, so that a pupil at infinity cannot
    // stretch the plot without end.
    double z_lo = std::min({l.start_z, l.lens_z, l.detector_z});
    double z_hi = std::max({l.start_z, l.lens_z, l.detector_z});
    double x_hi = std::max(half_detector, half_pupil);
    for (const pupils::SideRay& r : side) {
        for (const Vec3& p : r.path) {
            z_lo = std::min(z_lo, p.z);
            z_hi = std::max(z_hi, p.z);
            // Heights count by their size alone, because the frame is symmetric about the axis.
            x_hi = std::max(x_hi, std::fabs(p.x));
        }
    }
    for (const pupils::Surface& s : m.stack) {
        z_lo = std::min(z_lo, s.z);
        z_hi = std::max(z_hi, s.z);
    }
    // Room of 4% at both ends: for z from 0 to 500 mm the frame starts at -20 and spans 540. The
    // heights run to 1.15 times the largest one, a little past the surfaces (1.1) and the lens
    // (1.05) drawn below, so those lines end inside the plot.
    const double z_margin = 0.04 * (z_hi - z_lo);
    const ChartFrame f{grid.plot_left, grid.plot_top, grid.plot_width, grid.plot_height,
                       z_lo - z_margin, (z_hi - z_lo) + 2.0 * z_margin, -1.15 * x_hi, 2.3 * x_hi};
    layout.frame = f;

    // Glass between two surfaces of the stack (the light goes nowhere else through glass).
    for (std::size_t i = 0; i + 1 < m.stack.size(); ++i) {
        const pupils::Surface& s = m.stack[i];
        // Behind a mirror the light runs back through the medium it came from, so that one fills
        // the space to the next surface.
        const pupils::Medium after = s.mirror ? pupils::medium_before(m.stack, i) : s.after;
        // Air is no glass and a fixed index of exactly 1. Anything else gets a band, a bare index
        // of 1.5 included.
        if (!(after.glass == nullptr && after.fixed_index == 1.0)) {
            const double a = f.px(s.z);
            const double b = f.px(m.stack[i + 1].z);
            // After a mirror the next surface can lie at a smaller z, so the two edges are put in
            // order here; draw_bench_panel relies on left being the smaller.
            layout.glass.push_back({std::min(a, b), std::max(a, b)});
        }
    }
    // A line at z from +half to -half. Its label stands on the right, unless its text would run
    // past the plot's right edge; then it goes to the left.
    const auto upright = [&](const char* kind, double z, double half, std::string label) {
        const double x = f.px(z);
        const bool left = x + label_gap + text_width(label) > f.right();
        layout.uprights.push_back({kind, x, f.py(half), f.py(-half), std::move(label), left});
    };
    if (!l.telecentric) {
        upright("pupil", l.pupil_z, half_pupil, "pupil");
    }
    // The label goes to the first pyramid surface alone; flats and further pyramid surfaces stay
    // bare.
    bool named = false;
    for (const pupils::Surface& s : m.stack) {
        const bool pyramid = s.kind == pupils::SurfaceKind::pyramid;
        upright(pyramid ? "pyramid" : "flat", s.z, 1.1 * x_hi, pyramid && !named ? "pyramid" : "");
        named = named || pyramid;
    }
    upright("lens", l.lens_z, 1.05 * x_hi, "lens");
    upright("detector", l.detector_z, half_detector, "detector");

    for (const pupils::SideRay& r : side) {
        // A ray through the pupil's middle has pupil_x of exactly 0; it is drawn thicker and gets
        // no aim line in the close-up.
        BenchPanelLayout::Ray ray{r.facet, r.pupil_x == 0.0, {}};
        for (const Vec3& p : r.path) {
            ray.points.push_back({f.px(p.z), f.py(p.x)});
        }
        layout.rays.push_back(std::move(ray));
    }

    // From a little before the entrance face to a little beyond the apex, as high as the beam
    // is wide there: the close-up below the bench (flat first).
    struct CloseUpWorld {
        double lo, hi, half, ratio;
        std::vector<std::vector<Vec3>> parts;
    };
    std::optional<CloseUpWorld> near;
    // first_pyramid is an index into the stack. At 0 the pyramid comes first, there is no entrance
    // face before it, and the close-up is left out.
    if (l.first_pyramid > 0) {
        CloseUpWorld w;
        const double entrance = m.stack.front().z;
        const double apex = m.stack[l.first_pyramid].z;
        // Room of 0.3 times the glass path at both ends: a face at 100 and an apex at 110 give a
        // stretch from 97 to 113.
        const double margin = 0.3 * (apex - entrance);
        w.lo = entrance - margin;
        w.hi = apex + margin;
        w.half = 0.0;
        for (const pupils::SideRay& r : side) {
            // One part for each side ray, in the same order, even when it comes out empty: the
            // close-up below finds a ray's part by the ray's index.
            w.parts.push_back(between(r.path, w.lo, w.hi));
            for (const Vec3& p : w.parts.back()) {
                w.half = std::max(w.half, std::fabs(p.x));
            }
        }
        // A quarter more than the beam's largest height. If no ray leaves the axis in this
        // stretch, 1 mm stands in, since a half height of 0 would divide by zero in the ratio.
        w.half = w.half > 0.0 ? 1.25 * w.half : 1.0;
        // Pixels per mm upwards over pixels per mm along z. The plot's width cancels out, so this
        // is known before the close-up has a place. A stretch of 16 mm with a half height of 1 mm
        // gives 0.36 * 16 / 2 = 2.88, which the legend rounds to 3.
        w.ratio = (close_up_height * (w.hi - w.lo)) / (2.0 * w.half);
        near = std::move(w);
    }

    LegendLayout legend(grid.legend_left, grid.legend_top, grid.legend_width);
    legend.swatch(facet_colours[0], "pupil 1's rays", 0.0);
    legend.swatch(facet_colours[2], "pupil 3's rays", 0.0);
    legend.swatch("#dbe9f6", "glass", 0.0);
    legend.next_row();
    std::string stack;
    // Lists the surfaces in the light's order, such as "flat at 100, pyramid at 110".
    for (std::size_t i = 0; i < m.stack.size(); ++i) {
        const pupils::Surface& s = m.stack[i];
        stack += (i == 0 ? "" : ", ") + std::string(s.kind == pupils::SurfaceKind::pyramid ? "pyramid" : "flat") +
                 " at " + number_text::general(s.z);
    }
    // The notes from here on read as one running text, so the comma or semicolon ending each
    // depends on what follows it; a note added or dropped changes its neighbour's ending.
    legend.note("the stack: " + stack + "; the pupil " +
                (l.telecentric ? std::string("at infinity (a telecentric beam)") : "at " + number_text::general(l.pupil_z)) +
                ",");
    if (l.first_pyramid > 0) {
        legend.note("the beam in air aimed at " + number_text::fixed(l.aim_z, 2) +
                    " (its focus without the glass, dashed below), which the entrance face brings onto the apex,");
    }
    legend.note("the lens (f = " + number_text::general(m.camera.focal_length) + ") at " + number_text::general(l.lens_z) +
                ", the detector at " + number_text::fixed(l.detector_z, 2) + " (z in mm)");
    // The ratio of the frame's two scales, rounded to a whole number; the semicolon leads on to
    // the close-up's note.
    legend.note("heights drawn " + number_text::general(std::round(f.y_scale() / f.x_scale())) +
                " times larger than lengths along z" + (near ? ";" : ""));
    if (near) {
        legend.note("below, the entrance face and the apex closer, heights drawn " +
                    number_text::general(std::round(near->ratio)) + " times larger");
    }
    // Taken once the last note is in: the last entry's y places the close-up and sets the panel's
    // height.
    const std::vector<LegendEntry> legend_entries = legend.entries();

    if (near) {
        // Below the bench where the legend stands beside it, else below the legend.
        const double top = grid.legend_beside ? grid.plot_top + grid.plot_height + close_up_gap
                                              : legend_entries.back().y + panel_title_height;
        BenchPanelLayout::CloseUp c;
        const double apex = m.stack[l.first_pyramid].z;
        c.frame = {grid.plot_left, top, grid.plot_width, close_up_height * grid.plot_width, near->lo, near->hi - near->lo,
                   -near->half, 2.0 * near->half};
        const ChartFrame& g = c.frame;
        c.title = "Closer: the entrance face and the apex";
        // The last step has i + 1 equal to first_pyramid, so the last band ends on the apex.
        for (std::size_t i = 0; i < l.first_pyramid; ++i) {
            c.glass.push_back({g.px(m.stack[i].z), g.px(m.stack[i + 1].z)});
            c.uprights.push_back({"flat", g.px(m.stack[i].z), g.top, g.bottom(), i == 0 ? "entrance face" : "", false});
        }
        const std::string apex_label = "apex";
        c.uprights.push_back({"pyramid", g.px(apex), g.top, g.bottom(), apex_label,
                              g.px(apex) + label_gap + text_width(apex_label) > g.right()});
        // The aim lies on the axis, so its height is 0.
        c.aim = {g.px(l.aim_z), g.py(0.0)};
        for (std::size_t i = 0; i < side.size(); ++i) {
            const pupils::SideRay& r = side[i];
            BenchPanelLayout::Ray ray{r.facet, r.pupil_x == 0.0, {}};
            for (const Vec3& p : near->parts[i]) {
                ray.points.push_back({g.px(p.z), g.py(p.x)});
            }
            // An edge ray's line in air, on from the entrance face to the beam's aim.
            if (!ray.centre && r.path.size() >= 2) {
                // Prolongs the ray's first segment, which must end on the entrance face, up to the
                // aim's z. From x = 5 at z = 0 to x = 1 at a face at z = 80, an aim at 100 gives
                // on = 1.25 and a height of 5 - 1.25 * 4 = 0. The dashed line begins at the face,
                // where the drawn ray bends away from it.
                const Vec3 start = r.path[0];
                const Vec3 face = r.path[1];
                const double on = (l.aim_z - start.z) / (face.z - start.z);
                c.aims.push_back({Point2{g.px(face.z), g.py(face.x)}, Point2{g.px(l.aim_z), g.py(start.x + on * (face.x - start.x))}});
            }
            c.rays.push_back(std::move(ray));
        }
        layout.close_up = std::move(c);
    }
    layout.legend = legend_entries;
    layout.height = panel_height(box, grid, layout.legend.back().y + 6.0);
    // The close-up may reach lower than the legend. Its bottom is a place in the picture, while
    // the height counts from the box's top, hence the subtraction.
    if (layout.close_up) {
        layout.height = std::max(layout.height, layout.close_up->frame.bottom() + axis_room_below + 12.0 - box.top);
    }
    return layout;
}

namespace {

// Serves the bench and the close-up alike. A ray that misses the close-up's stretch has no points
// there, and fewer than two make no line.
void draw_rays(SvgWriter& svg, const std::vector<BenchPanelLayout::Ray>& rays) {
    for (const BenchPanelLayout::Ray& r : rays) {
        if (r.points.size() < 2) {
            continue;
        }
        const PathData path = polyline(r.points);
        svg.leaf("path", {{"class", "ray"}, {"data-facet", r.facet}, {"d", path.text()}, {"fill", "none"},
                          {"stroke", facet_colours[static_cast<std::size_t>(r.facet - 1)]},
                          {"stroke-width", r.centre ? "1.6" : "1"}, {"stroke-opacity", "0.85"}})
            .line();
    }
}

// The label sits 6 pixels above the line's top but at least 14 below the plot's: with both tops at
// 50 it stands at 64, not 44. The white stroke is painted under the letters, so that lines
// crossing them stay readable.
void draw_label(SvgWriter& svg, const ChartFrame& f, const BenchPanelLayout::Upright& u) {
    // Beside the line's top, clear of a lens's arrowhead, inside the plot.
    svg.text("text", {{"x", Px{u.label_left ? u.x - label_gap : u.x + label_gap}},
                      {"y", Px{std::max(u.top - 6.0, f.top + 14.0)}},
                      {"text-anchor", u.label_left ? "end" : "start"},
                      {"stroke", "white"}, {"stroke-width", "3"}, {"paint-order", "stroke"}},
             u.label)
        .line();
}

void draw_close_up(SvgWriter& svg, const BenchPanelLayout::CloseUp& c) {
    const ChartFrame& f = c.frame;
    svg.open("g", {{"id", "bench-close-up"}, {"class", "close-up"}}).line();
    draw_panel_title(svg, f, c.title);
    draw_axes(svg, f, "bench-close-up", {"z (mm)", "x (mm)"});
    // The clip's name is the id handed to draw_axes with "clip-" before it; the two must change
    // together.
    svg.open("g", {{"clip-path", "url(#clip-bench-close-up)"}}).line();
    for (const BenchPanelLayout::Glass& g : c.glass) {
        // These bands are not put in order by the layout, so the left edge and the width are
        // worked out here. A very thin glass still gets one pixel.
        svg.leaf("rect", {{"class", "glass"}, {"x", Px{std::min(g.left, g.right)}}, {"y", Px{f.top}},
                          {"width", Px{std::max(std::fabs(g.right - g.left), 1.0)}}, {"height", Px{f.height}},
                          {"fill", "#dbe9f6"}})
            .line();
    }
    svg.leaf("line", {{"class", "axis"}, {"x1", Px{f.left}}, {"y1", Px{f.py(0.0)}}, {"x2", Px{f.right()}},
                      {"y2", Px{f.py(0.0)}}, {"stroke", "#bbb"}, {"stroke-dasharray", "6 4"}})
        .line();
    for (const std::array<Point2, 2>& a : c.aims) {
        svg.leaf("line", {{"class", "aim"}, {"x1", Px{a[0].x}}, {"y1", Px{a[0].y}}, {"x2", Px{a[1].x}}, {"y2", Px{a[1].y}},
                          {"stroke", "#777"}, {"stroke-width", "1.2"}, {"stroke-dasharray", "5 3"}})
            .line();
    }
    draw_rays(svg, c.rays);
    for (const BenchPanelLayout::Upright& u : c.uprights) {
        svg.leaf("line", {{"class", u.kind}, {"x1", Px{u.x}}, {"y1", Px{u.top}}, {"x2", Px{u.x}}, {"y2", Px{u.bottom}},
                          {"stroke", u.kind == "flat" ? "#6b8fb5" : "#222"}, {"stroke-width", u.kind == "flat" ? "1.5" : "3"}})
            .line();
    }
    // Last in the clipped group, so that the white dot covers the lines that meet in it.
    svg.leaf("circle", {{"class", "aim-point"}, {"cx", Px{c.aim.x}}, {"cy", Px{c.aim.y}}, {"r", "3.5"}, {"fill", "white"},
                        {"stroke", "#555"}, {"stroke-width", "1.5"}})
        .line();
    svg.close("g").line();
    // Labels come after the clipped group has closed; inside it, text crossing the plot's edge
    // would be cut off.
    for (const BenchPanelLayout::Upright& u : c.uprights) {
        if (!u.label.empty()) {
            draw_label(svg, f, u);
        }
    }
    svg.text("text", {{"x", Px{c.aim.x}}, {"y", Px{c.aim.y - 10.0}}, {"text-anchor", "middle"}, {"stroke", "white"},
                      {"stroke-width", "3"}, {"paint-order", "stroke"}},
             "aim in air")
        .line();
    svg.close("g").line();
}

}  // namespace

// Later shapes cover earlier ones, so the glass comes first, then the axis, the rays, the surfaces
// and at last the labels. The close-up and the legend go inside the same outer group, which makes
// the panel one element.
void draw_bench_panel(SvgWriter& svg, const BenchPanelLayout& layout) {
    const ChartFrame& f = layout.frame;
    svg.open("g", {{"id", "bench"}, {"class", "panel"}}).line();
    draw_panel_title(svg, f, layout.title);
    draw_axes(svg, f, "bench", {"z (mm)", layout.height_axis});
    svg.open("g", {{"clip-path", "url(#clip-bench)"}}).line();
    for (const BenchPanelLayout::Glass& g : layout.glass) {
        svg.leaf("rect", {{"class", "glass"}, {"x", Px{g.left}}, {"y", Px{f.top}}, {"width", Px{std::max(g.right - g.left, 1.0)}},
                          {"height", Px{f.height}}, {"fill", "#dbe9f6"}})
            .line();
    }
    svg.leaf("line", {{"class", "axis"}, {"x1", Px{f.left}}, {"y1", Px{f.py(0.0)}}, {"x2", Px{f.right()}},
                      {"y2", Px{f.py(0.0)}}, {"stroke", "#bbb"}, {"stroke-dasharray", "6 4"}})
        .line();
    draw_rays(svg, layout.rays);
    for (const BenchPanelLayout::Upright& u : layout.uprights) {
        const bool strong = u.kind == "pyramid" || u.kind == "detector" || u.kind == "pupil";
        svg.leaf("line", {{"class", u.kind}, {"x1", Px{u.x}}, {"y1", Px{u.top}}, {"x2", Px{u.x}}, {"y2", Px{u.bottom}},
                          {"stroke", u.kind == "flat" ? "#6b8fb5" : "#222"}, {"stroke-width", strong ? "3" : "1.5"}})
            .line();
        // A thin lens's sign: an arrowhead at both ends, its wings 5 pixels to the side and 7 back
        // towards the middle.
        if (u.kind == "lens") {
            PathData heads;
            heads.move(Px{u.x - 5.0}, Px{u.top + 7.0}).line(Px{u.x}, Px{u.top}).line(Px{u.x + 5.0}, Px{u.top + 7.0});
            heads.move(Px{u.x - 5.0}, Px{u.bottom - 7.0}).line(Px{u.x}, Px{u.bottom}).line(Px{u.x + 5.0}, Px{u.bottom - 7.0});
            svg.leaf("path", {{"d", heads.text()}, {"stroke", "#222"}, {"stroke-width", "1.5"}, {"fill", "none"}});
        }
    }
    svg.close("g").line();
    for (const BenchPanelLayout::Upright& u : layout.uprights) {
        if (!u.label.empty()) {
            draw_label(svg, f, u);
        }
    }
    if (layout.close_up) {
        draw_close_up(svg, *layout.close_up);
    }
    draw_legend(svg, layout.legend);
    svg.close("g").line();
}

}  // namespace tolix::pupil_view
