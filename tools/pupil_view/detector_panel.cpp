/*
 * Works in detector pixels from the detector's centre, y upwards, until it knows what the plot
 * must hold, and then converts to picture pixels. The order matters: the outlines place the
 * dimension lines, whose far ends widen the extent; the extent sets the frame, and the frame's
 * scale sets the grid's step, which the legend quotes. A pupil without an image gets no outline
 * and no dimension, and the legend names it if it is missing at the centre wavelength. The drawing
 * function works from the finished layout alone.
 */
#include "tools/pupil_view/detector_panel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tools/kit/number_text.h"

namespace tolix::pupil_view {

namespace {

using pupils::MissingReason;
using pupils::PupilImage;
using pupils::PupilReport;

// The grid's lines stand at least this far apart on the picture.
constexpr double grid_pixels_apart = 4.0;

// The one test for a usable image; centres and diameters are read only after it.
bool present(const PupilImage& p) { return p.missing == MissingReason::none; }

// Where the pair a-b stands among a wavelength's six: 1-3, 2-4, 1-2, 2-3, 3-4, 4-1.
std::size_t pair_index(int a, int b) {
    // This order must match that of the report's separations. A pair is found only the way round
    // it stands here: 4-1 is, 1-4 is not and would give 0, the place of 1-3. The pairs in
    // marked_pairs therefore keep the same order.
    constexpr int pairs[6][2] = {{1, 3}, {2, 4}, {1, 2}, {2, 3}, {3, 4}, {4, 1}};
    for (std::size_t i = 0; i < 6; ++i) {
        if (pairs[i][0] == a && pairs[i][1] == b) {
            return i;
        }
    }
    return 0;
}

// Kept apart from the two kinds of Point2, which hold millimetres on the detector or pixels of the
// picture.
struct World {  // detector pixels
    double x;
    double y;
};

// A dimension line between two centres, in detector pixels: beside them on the side a
// quarter turn clockwise of the way from a to b, `offset` out (0: from centre to centre).
struct WorldDimension {
    // These name the pair for the label. The ends a and b may be exchanged when the line is turned
    // outwards, so a need not be facet_a's centre.
    int facet_a;
    int facet_b;
    World a;
    World b;
    World normal;
    double start_a;  // the extension lines start this far out from each centre
    double start_b;
    double offset;
    double gap_px;   // between the two pupils' edges, shown beside a neighbours' distance; NaN: not shown
};

// The pairs a designer reads. Unturned, the pupils on the axes: the opposite pairs 1-3 and
// 2-4 beside them. Turned (the square): the neighbours along the bottom row and along the
// left column beside them, each with its gap, and the opposite pair 1-3 across the middle.
struct Marked {
    int a;
    int b;
    bool beside;     // beyond the pupils; else from centre to centre
    bool with_gap;
};

// Chooses the pairs by where the pupils landed, not by a fixed list, as the turn decides which two
// form the bottom row. With 1 to 4 at (100, 100), (-100, 100), (-100, -100) and (100, -100), pair
// 3-4 has the lowest middle and 2-3 the leftmost, so the answer is 3-4, 2-3 and 1-3.
std::vector<Marked> marked_pairs(const PupilReport& r, std::size_t w, double turn_deg) {
    if (turn_deg == 0.0) {
        return {{1, 3, true, false}, {2, 4, true, false}};
    }
    // Of the neighbours, the pair lowest on the detector that runs across it, and the pair
    // furthest left that runs up it.
    std::vector<Marked> marked;
    const int neighbours[4][2] = {{1, 2}, {2, 3}, {3, 4}, {4, 1}};
    // Stays -1 if no such pair has both its images; that line is then left out.
    int bottom = -1;
    int left = -1;
    double lowest = INFINITY;
    double leftmost = INFINITY;
    for (int n = 0; n < 4; ++n) {
        const PupilImage& pa = r.pupil(w, neighbours[n][0]);
        const PupilImage& pb = r.pupil(w, neighbours[n][1]);
        if (!present(pa) || !present(pb)) {
            continue;
        }
        const double dx = pb.centre_px.x - pa.centre_px.x;
        const double dy = pb.centre_px.y - pa.centre_px.y;
        const double mx = 0.5 * (pa.centre_px.x + pb.centre_px.x);
        const double my = 0.5 * (pa.centre_px.y + pb.centre_px.y);
        // A pair counts as a row if it runs at least as far across as up, so one at exactly 45° is
        // a row and not a column.
        if (std::fabs(dx) >= std::fabs(dy) && my < lowest) {
            lowest = my;
            bottom = n;
        } else if (std::fabs(dy) > std::fabs(dx) && mx < leftmost) {
            leftmost = mx;
            left = n;
        }
    }
    for (int n : {bottom, left}) {
        if (n >= 0) {
            marked.push_back({neighbours[n][0], neighbours[n][1], true, true});
        }
    }
    // Added without a look at the images; the caller skips a pair that lacks one.
    marked.push_back({1, 3, false, false});
    return marked;
}

}  // namespace

DetectorPanelLayout detector_panel_layout(const PupilRun& run, const PanelBox& box) {
    const pupils::BenchAnswer& answer = run.answer;
    const PupilReport& r = answer.pupils;
    const pupils::Detector& det = answer.model.detector;
    const double pixel = det.pixel;
    DetectorPanelLayout layout{};
    layout.title = "Pupils on the detector, coloured by wavelength";
    const PanelGrid grid = panel_grid(box);
    const std::size_t waves = r.wavelengths_um.size();
    // The separations are marked at the wavelength nearest to the centre one.
    const std::size_t at_centre = pupils::nearest_wavelength(r, answer.model.light.centre_um);

    // What the plot must hold: the detector, every outline, and the dimension lines.
    const double half_w = 0.5 * det.pixels_x;
    const double half_h = 0.5 * det.pixels_y;
    double x_lo = -half_w, x_hi = half_w, y_lo = -half_h, y_hi = half_h;
    // Widens the extent to take in a point. A point that is not finite is passed over, as one
    // infinity would ruin the scale of the whole plot.
    const auto hold = [&](World p) {
        if (std::isfinite(p.x) && std::isfinite(p.y)) {
            x_lo = std::min(x_lo, p.x);
            x_hi = std::max(x_hi, p.x);
            y_lo = std::min(y_lo, p.y);
            y_hi = std::max(y_hi, p.y);
        }
    };
    for (const PupilImage& p : r.pupils) {
        for (const pupils::Point2& q : p.outline_mm) {
            // Outlines come in millimetres: 0.5 mm at a pitch of 0.005 is 100 pixels.
            hold({q.x / pixel, q.y / pixel});
        }
    }
    // The spacing unit of the dimension lines, in detector pixels: 15 on a detector of 300.
    const double gap = 0.05 * std::max(det.pixels_x, det.pixels_y);
    std::vector<WorldDimension> dimensions;
    for (const Marked& m : marked_pairs(r, at_centre, answer.model.turn_deg)) {
        const PupilImage& pa = r.pupil(at_centre, m.a);
        const PupilImage& pb = r.pupil(at_centre, m.b);
        if (!present(pa) || !present(pb)) {
            continue;
        }
        World ca{pa.centre_px.x, pa.centre_px.y};
        World cb{pb.centre_px.x, pb.centre_px.y};
        const double length = std::hypot(cb.x - ca.x, cb.y - ca.y);
        // Written as a negation so that NaN is caught along with 0; the length divides just below.
        if (!(length > 0.0) || !std::isfinite(length)) {
            continue;
        }
        // The way from a to b turned clockwise: (dx, dy) becomes (dy, -dx). From (100, 0) to
        // (-100, 0) this gives (0, 1), so the line stands above the pair.
        World normal{(cb.y - ca.y) / length, -(cb.x - ca.x) / length};
        double ra = std::isfinite(pa.diameter_px) ? 0.5 * pa.diameter_px : 0.0;
        double rb = std::isfinite(pb.diameter_px) ? 0.5 * pb.diameter_px : 0.0;
        // The report holds six separations for each wavelength, one wavelength after another: pair
        // 3-4 at wavelength 1 is entry 6 + 4 = 10.
        const double gap_px = m.with_gap ? r.separations[at_centre * 6 + pair_index(m.a, m.b)].gap_px : NAN;
        if (!m.beside) {
            // An offset of 0 also tells the later pass to draw no extension lines.
            dimensions.push_back({m.a, m.b, ca, cb, normal, 0.0, 0.0, 0.0, gap_px});
            continue;
        }
        // The sum of the centres points from the detector's middle towards the pair, so a negative
        // product means the normal points inwards. The ends and their radii are exchanged with it,
        // which keeps the normal clockwise of the way from a to b.
        if (m.with_gap && normal.x * (ca.x + cb.x) + normal.y * (ca.y + cb.y) < 0.0) {
            // Outwards, away from the detector's centre.
            normal = {-normal.x, -normal.y};
            std::swap(ca, cb);
            std::swap(ra, rb);
        }
        // Beyond every pupil on that side, as a drawing dimensions a part from outside it; a
        // neighbours' distance beyond the detector's edge too, clear of its pixels.
        double beyond = std::max(ra, rb);
        for (const PupilImage& p : r.pupils) {
            for (const pupils::Point2& q : p.outline_mm) {
                beyond = std::max(beyond, (q.x / pixel - ca.x) * normal.x + (q.y / pixel - ca.y) * normal.y);
            }
        }
        if (m.with_gap) {
            for (const World corner : {World{-half_w, -half_h}, World{half_w, -half_h}, World{-half_w, half_h},
                                       World{half_w, half_h}}) {
                beyond = std::max(beyond, (corner.x - ca.x) * normal.x + (corner.y - ca.y) * normal.y);
            }
        }
        // For 3-4 at y = -100 with radii of 40 on a detector of 300 by 300, the corners lie 50 out
        // and the outlines 40. With a gap of 15 the extension lines start 44.5 out and the
        // dimension line lies 65 out, at y = -165.
        const WorldDimension d{m.a, m.b, ca, cb, normal, ra + 0.3 * gap, rb + 0.3 * gap, beyond + gap, gap_px};
        // One more gap is held beyond the line, for the extension lines' tails and for the label.
        hold({ca.x + normal.x * (d.offset + gap), ca.y + normal.y * (d.offset + gap)});
        hold({cb.x + normal.x * (d.offset + gap), cb.y + normal.y * (d.offset + gap)});
        dimensions.push_back(d);
    }
    // Half the longer span and 4% more, the same both ways, so that circles stay circles. An
    // extent from -180 to 150 in x and y gives 171.6 about a centre of -15.
    const double half = 0.52 * std::max(x_hi - x_lo, y_hi - y_lo);
    const PlotFrame f = grid_frame(grid, 0.5 * (x_lo + x_hi), 0.5 * (y_lo + y_hi), half);
    layout.frame = f;

    layout.detector_x = f.px(-half_w);
    // The rectangle is given by its top left corner, and the top is +half_h because y runs upwards
    // on the detector.
    layout.detector_y = f.py(half_h);
    layout.detector_width = det.pixels_x * f.scale();
    layout.detector_height = det.pixels_y * f.scale();
    layout.grid_step = 1.0;
    // The first step whose lines stand far enough apart. At 0.9 picture pixels per detector pixel,
    // steps 1 and 2 give 0.9 and 1.8, and 5 gives 4.5 and is taken. If none reaches the limit, the
    // last one stays.
    for (double step : {1.0, 2.0, 5.0, 10.0, 20.0, 50.0, 100.0, 200.0, 500.0, 1000.0, 2000.0, 5000.0, 10000.0}) {
        layout.grid_step = step;
        if (step * f.scale() >= grid_pixels_apart) {
            break;
        }
    }
    // Counted from the detector's left edge, so the lines fall on pixel borders. The small
    // allowance keeps the line on the far edge.
    for (double x = 0.0; x <= det.pixels_x + 1e-9; x += layout.grid_step) {
        layout.grid.push_back({f.px(x - half_w), f.py(half_h), f.px(x - half_w), f.py(-half_h)});
    }
    for (double y = 0.0; y <= det.pixels_y + 1e-9; y += layout.grid_step) {
        layout.grid.push_back({f.px(-half_w), f.py(y - half_h), f.px(half_w), f.py(y - half_h)});
    }

    for (std::size_t w = 0; w < waves; ++w) {
        for (int facet = 1; facet <= 4; ++facet) {
            const PupilImage& p = r.pupil(w, facet);
            if (!present(p)) {
                continue;
            }
            // The colour tells the wavelength, not the facet. The centre is already in pixels and
            // is not divided by the pitch, unlike the outline.
            DetectorPanelLayout::Outline o{facet, wavelength_colour(w, waves), {},
                                           {f.px(p.centre_px.x), f.py(p.centre_px.y)}};
            for (const pupils::Point2& q : p.outline_mm) {
                o.points.push_back({f.px(q.x / pixel), f.py(q.y / pixel)});
            }
            layout.outlines.push_back(std::move(o));
        }
    }
    std::string missing;
    for (int facet = 1; facet <= 4; ++facet) {
        const PupilImage& p = r.pupil(at_centre, facet);
        if (present(p)) {
            // The number stands 7 picture pixels right of the centre and 7 above, clear of the
            // centre's dot.
            layout.facets.push_back({f.px(p.centre_px.x) + 7.0, f.py(p.centre_px.y) - 7.0, std::to_string(facet)});
        } else {
            missing += (missing.empty() ? "" : ", ") + std::to_string(facet);
        }
    }
    if (!missing.empty()) {
        layout.missing = "no image of pupil " + missing + " (see the warnings)";
    }

    for (const WorldDimension& d : dimensions) {
        // A point `out` detector pixels from c along n, in the picture. The frame turns y over, so
        // the normal goes in as it is.
        const auto at = [&f](World c, World n, double out) { return Point2{f.px(c.x + n.x * out), f.py(c.y + n.y * out)}; };
        const Point2 la = at(d.a, d.normal, d.offset);
        const Point2 lb = at(d.b, d.normal, d.offset);
        const Point2 ea = at(d.a, d.normal, d.start_a);
        const Point2 eb = at(d.b, d.normal, d.start_b);
        // The extension lines run a little past the dimension line.
        const Point2 ta = at(d.a, d.normal, d.offset + 0.3 * gap);
        const Point2 tb = at(d.b, d.normal, d.offset + 0.3 * gap);
        DetectorPanelLayout::Dimension dim{};
        dim.line = {la.x, la.y, lb.x, lb.y};
        // Without an offset both extension lines stay all zero, which the drawing recognises by
        // their equal ends.
        if (d.offset > 0.0) {
            dim.from_a = {ea.x, ea.y, ta.x, ta.y};
            dim.from_b = {eb.x, eb.y, tb.x, tb.y};
        }
        // The label beside the line's middle, outwards, reading from left to right.
        const double nx = d.normal.x;
        const double ny = -d.normal.y;  // picture y runs downwards
        dim.label_x = 0.5 * (la.x + lb.x) + nx * 12.0;
        dim.label_y = 0.5 * (la.y + lb.y) + ny * 12.0;
        // Brings the angle into -90 up to but not including 90, so the text never stands on its
        // head: 180 becomes 0, 90 becomes -90 and -135 becomes 45.
        double angle = std::atan2(lb.y - la.y, lb.x - la.x) * 180.0 / std::numbers::pi;
        if (angle >= 90.0) {  // upright, read from below
            angle -= 180.0;
        } else if (angle < -90.0) {
            angle += 180.0;
        }
        dim.angle = angle;
        // Measured between the centres on the detector, so the picture's scale and rounding do not
        // enter the printed number.
        const double separation = std::hypot(d.b.x - d.a.x, d.b.y - d.a.y);
        dim.text = std::to_string(d.facet_a) + "\u2013" + std::to_string(d.facet_b) + ": " +
                   number_text::fixed(separation, 2) + " px" +
                   (std::isfinite(d.gap_px) ? ", gap " + number_text::fixed(d.gap_px, 2) + " px" : "");
        layout.separations.push_back(std::move(dim));
    }

    LegendLayout legend(grid.legend_left, grid.legend_top, grid.legend_width);
    for (std::size_t w = 0; w < waves; ++w) {
        legend.swatch(wavelength_colour(w, waves), number_text::fixed(r.wavelengths_um[w], 3) + " \u00b5m", 0.0);
        // Beside the plot the legend has a row for each wavelength; below it the swatches follow
        // one another.
        if (grid.legend_beside) {
            legend.next_row();
        }
    }
    legend.next_row();
    const pupils::SimulatorNumbers& s = answer.simulator;
    legend.note("at " + number_text::fixed(s.wavelength_um, 3) + " \u00b5m the pupils are " +
                number_text::fixed(s.pupil_diameter_px, 2) + " px across, opposite ones " +
                number_text::fixed(s.separation_px, 2) + " px apart (the mean of 1\u20133 and 2\u20134)");
    std::string places;
    for (const pupils::PupilPlace& q : answer.places.pupils) {
        // A pupil without a finite angle is left out of the list, and if none has one the whole
        // note goes.
        if (std::isfinite(q.detector_angle_deg)) {
            // Each place in one piece, a line of the legend never between its x and its y.
            std::string side = pupils::side_name(q.detector_angle_deg, "\u2212");
            // The search goes on from the same place: the no-break space put there contains no
            // plain space, so the loop moves forward and ends.
            for (std::size_t at = side.find(' '); at != std::string::npos; at = side.find(' ', at)) {
                side.replace(at, 1, "\u00a0");
            }
            places += (places.empty() ? "" : ", ") + std::to_string(q.facet) + " at " + side;
        }
    }
    if (!places.empty()) {
        legend.note(std::string(pupils::layout_name(answer.places.layout)) + " layout, the pyramid turned " +
                    number_text::general(answer.places.turn_deg) + "\u00b0: pupil " + places);
    }
    legend.note("grid: " + (layout.grid_step == 1.0 ? std::string("every pixel")
                                                     : "every " + number_text::general(layout.grid_step) + " pixels") +
                " of the " + std::to_string(det.pixels_x) + " \u00d7 " + std::to_string(det.pixels_y) + ", " +
                number_text::general(pixel) + " mm each");
    if (!layout.missing.empty()) {
        legend.note(layout.missing);
    }
    layout.legend = legend.entries();
    // The panel's height follows from the last legend entry; an empty legend counts as 0.
    const double legend_bottom = layout.legend.empty() ? 0.0 : layout.legend.back().y + 6.0;
    layout.height = panel_height(box, grid, legend_bottom);
    return layout;
}

// Drawn from back to front: detector, grid, pupils, dimension lines and facet numbers. Everything
// up to the numbers is clipped to the plot; the legend follows once that group has closed.
void draw_detector_panel(SvgWriter& svg, const DetectorPanelLayout& layout) {
    const PlotFrame& f = layout.frame;
    svg.open("g", {{"id", "detector"}, {"class", "panel"}}).line();
    draw_panel_title(svg, f, layout.title);
    draw_axes(svg, as_chart(f), "detector", {"x (detector pixels)", "y (detector pixels)"});
    svg.open("g", {{"clip-path", "url(#clip-detector)"}}).line();
    svg.leaf("rect", {{"class", "detector-outline"}, {"x", Px{layout.detector_x}}, {"y", Px{layout.detector_y}},
                      {"width", Px{layout.detector_width}}, {"height", Px{layout.detector_height}}, {"fill", "#f4f4f4"},
                      {"stroke", "#444"}, {"stroke-width", "1.5"}})
        .line();
    // The lines are gathered in one path, so a fine grid adds one element to the picture and not
    // hundreds.
    PathData grid;
    for (const Segment& s : layout.grid) {
        grid.move(Px{s.x1}, Px{s.y1}).line(Px{s.x2}, Px{s.y2});
    }
    svg.leaf("path", {{"class", "pixel-grid"}, {"d", grid.text()}, {"stroke", "#d4d4d4"}, {"stroke-width", "0.5"},
                      {"fill", "none"}})
        .line();
    for (const DetectorPanelLayout::Outline& o : layout.outlines) {
        const PathData path = polyline(o.points, true);
        // Without an outline the centre's dot is still drawn. The nearly clear fill lets the
        // pupils of several wavelengths show through one another.
        if (!path.empty()) {
            svg.leaf("path", {{"class", "pupil"}, {"data-facet", o.facet}, {"d", path.text()}, {"fill", o.colour},
                              {"fill-opacity", "0.04"}, {"stroke", o.colour}, {"stroke-width", "1"},
                              {"stroke-linejoin", "round"}});
        }
        svg.leaf("circle", {{"class", "pupil-centre"}, {"cx", Px{o.centre.x}}, {"cy", Px{o.centre.y}}, {"r", "2.5"},
                            {"fill", o.colour}})
            .line();
    }
    for (const DetectorPanelLayout::Dimension& d : layout.separations) {
        svg.open("g", {{"class", "separation"}, {"stroke", "#000"}, {"stroke-width", "1"}});
        for (const Segment& s : {d.line, d.from_a, d.from_b}) {
            if (s.x1 != s.x2 || s.y1 != s.y2) {  // a dimension across the middle has no extension lines
                svg.leaf("line", {{"x1", Px{s.x1}}, {"y1", Px{s.y1}}, {"x2", Px{s.x2}}, {"y2", Px{s.y2}}});
            }
        }
        svg.close("g");
        // SVG turns about the picture's origin unless a point is named. With the label's own point
        // added, as in "rotate(-90 40 200)", the text turns in place.
        std::string rotation = "rotate(";
        number_text::append_pixels(rotation, d.angle);
        rotation += ' ';
        number_text::append_pixels(rotation, d.label_x);
        rotation += ' ';
        number_text::append_pixels(rotation, d.label_y);
        rotation += ')';
        svg.text("text", {{"class", "separation-label"}, {"x", Px{d.label_x}}, {"y", Px{d.label_y}},
                          {"text-anchor", "middle"}, {"dominant-baseline", "central"}, {"transform", Trusted{rotation}},
                          {"font-weight", "bold"},
                          {"stroke", "white"}, {"stroke-width", "3"}, {"paint-order", "stroke"}},
                 d.text)
            .line();
    }
    for (const DetectorPanelLayout::Label& l : layout.facets) {
        svg.text("text", {{"class", "facet-label"}, {"x", Px{l.x}}, {"y", Px{l.y}}, {"font-weight", "bold"},
                          {"font-size", "14"}, {"stroke", "white"}, {"stroke-width", "3"}, {"paint-order", "stroke"}},
                 l.text)
            .line();
    }
    svg.close("g").line();
    draw_legend(svg, layout.legend);
    svg.close("g").line();
}

}  // namespace tolix::pupil_view
