#include "tools/preview/svg_picture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <vector>

#include "tools/preview/summary_table.h"

namespace tolix::preview {

namespace {

struct PictureInput {
    const PreviewOptions& options;
    const TraceSetup& setup;
    const BeamRun& run;
    const SagMap& sag;
    std::string description;  // the module's Describe answer
};

constexpr double canvas_width = 1620.0;
constexpr double canvas_height = 680.0;
constexpr double inset_size = 110.0;        // a zoomed spot
constexpr double inset_row_height = 175.0;  // added to the canvas when spots get insets
constexpr double panel_width = 540.0;
constexpr double plot_left = 70.0;  // within a panel
constexpr double plot_top = 120.0;
constexpr double plot_size = 400.0;
constexpr int sag_levels = 16;
constexpr int max_map_rows = 201;   // facet-map cells along each side, at most
constexpr int max_spot_rows = 51;   // spot-diagram rays along each side, at most

constexpr std::array<const char*, 4> facet_colours = {"#d62728", "#1f77b4", "#2ca02c", "#ff7f0e"};
constexpr const char* missed_colour = "#c8c8c8";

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

class Svg {
public:
    // One pass through printf for the short pieces that are nearly all of a picture.
    void add(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        char buffer[512];
        va_list args;
        va_start(args, format);
        va_list again;
        va_copy(again, args);
        const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
        va_end(args);
        if (n > 0 && static_cast<std::size_t>(n) < sizeof buffer) {
            text_.append(buffer, static_cast<std::size_t>(n));
        } else if (n > 0) {
            const std::size_t old_size = text_.size();
            text_.resize(old_size + static_cast<std::size_t>(n) + 1);
            std::vsnprintf(text_.data() + old_size, static_cast<std::size_t>(n) + 1, format, again);
            text_.resize(old_size + static_cast<std::size_t>(n));
        }
        va_end(again);
    }
    void raw(const std::string& s) { text_ += s; }
    std::string& text() { return text_; }

private:
    std::string text_;
};

std::string escaped(const std::string& s) {
    std::string out;
    for (const char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string number(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return unsigned_zero(buffer);
}

// Four significant digits; a value within rounding of zero on the scale it is read
// against (a centroid on the axis: -2.2e-16 against a spot of size 1) is shown as 0.
std::string short_number(double v, double scale) {
    if (std::fabs(v) <= 1e-9 * std::fabs(scale)) {
        v = 0.0;
    }
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.4g", v);
    return unsigned_zero(buffer);
}

// A number of tenths with its one decimal, as printf's %.1f writes it but without printf:
// a spot diagram has a dot for each of up to 10,201 rays.
void append_tenths(std::string& out, long t) {
    if (t < 0) {
        out += '-';
        t = -t;
    }
    char digits[24];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + t % 10);
        t /= 10;
    } while (t > 0 || n < 2);
    while (n > 1) {
        out += digits[--n];
    }
    out += '.';
    out += digits[0];
}

// The dots of a spot diagram as one path of zero-length strokes, which a square line cap
// draws as small squares (see dot_style), each moved to from the one before: short
// numbers, a light picture.
class DotPath {
public:
    void add(double x, double y) {
        const long tx = std::lround(x * 10.0);
        const long ty = std::lround(y * 10.0);
        if (text_.empty()) {
            text_ += 'M';
            append_tenths(text_, tx);
            text_ += ' ';
            append_tenths(text_, ty);
        } else {
            text_ += 'm';
            append_tenths(text_, tx - last_x_);
            text_ += ' ';
            append_tenths(text_, ty - last_y_);
        }
        text_ += "h0";
        last_x_ = tx;
        last_y_ = ty;
    }
    const std::string& text() const { return text_; }
    bool empty() const { return text_.empty(); }

private:
    std::string text_;
    long last_x_ = 0;  // tenths of a pixel
    long last_y_ = 0;
};

// Squares 1.6 pixels wide, from the dots of a DotPath.
std::string dot_style(const char* colour) {
    return std::string("stroke=\"") + colour + "\" stroke-opacity=\"0.75\" stroke-width=\"1.6\" stroke-linecap=\"square\"";
}

// A pixel coordinate in hundredths, the precision the picture is written with: an edge two
// cells share is one value, written once the same way for both, so no seam opens between.
long hundredths(double px) { return std::lround(px * 100.0); }

// Hundredths written as "12.34", without printf: a sag map has thousands of them.
std::string pixels(long h) {
    char buffer[32];
    char* end = buffer + sizeof buffer;
    char* p = end;
    unsigned long m = h < 0 ? 0ul - static_cast<unsigned long>(h) : static_cast<unsigned long>(h);
    for (int digit = 0; digit < 3 || m > 0; ++digit) {
        if (digit == 2) {
            *--p = '.';
        }
        *--p = static_cast<char>('0' + m % 10);
        m /= 10;
    }
    if (h < 0) {
        *--p = '-';
    }
    return std::string(p, end);
}

// How wide a label of the legend is drawn at 12 px (DejaVu Sans: digits 0.64 em, and few
// letters wider), so that the next one starts after it.
double text_width(const std::string& label) {
    double w = 0.0;
    for (const unsigned char c : label) {
        if ((c & 0xc0) != 0x80) {  // one per character, not per UTF-8 byte
            w += c == ' ' ? 3.9 : (c >= 'A' && c <= 'Z') || c == 'm' || c == 'w' ? 9.5 : 7.7;
        }
    }
    return w;
}

std::string list_of(const std::array<double, 4>& values) {
    return number(values[0]) + ", " + number(values[1]) + ", " + number(values[2]) + ", " + number(values[3]);
}

std::string sag_colour(double fraction) {
    const double f = std::clamp(fraction, 0.0, 1.0) * (sag_scale.size() - 1);
    const std::size_t i = std::min<std::size_t>(static_cast<std::size_t>(f), sag_scale.size() - 2);
    const double t = f - static_cast<double>(i);
    char buffer[8];
    int rgb[3];
    for (std::size_t c = 0; c < 3; ++c) {
        rgb[c] = static_cast<int>(std::lround(sag_scale[i][c] + t * (sag_scale[i + 1][c] - sag_scale[i][c])));
    }
    std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", rgb[0], rgb[1], rgb[2]);
    return buffer;
}

// A square plot: world x and y over the same span, y upwards.
struct Frame {
    double left;
    double top;
    double x_min;
    double y_min;
    double span;
    double size = plot_size;

    double scale() const { return size / span; }
    // Far outside the plot a point is only clipped: keep its coordinate a modest number.
    static double kept(double v) { return std::isnan(v) ? 0.0 : std::clamp(v, -1e5, 1e5); }
    double px(double x) const { return kept(left + (x - x_min) * scale()); }
    double py(double y) const { return kept(top + size - (y - y_min) * scale()); }
    double right() const { return left + size; }
    double bottom() const { return top + size; }
};

Frame centred_frame(double panel, double cx, double cy, double half) {
    // Wide enough to tell its ticks apart, and finite.
    half = std::max(half, 1e-9 * std::max(std::fabs(cx), std::fabs(cy)));
    if (!(half > 0.0) || !std::isfinite(half) || !std::isfinite(cx - half) || !std::isfinite(cy + half)) {
        cx = 0.0;
        cy = 0.0;
        half = 1.0;
    }
    return {panel * panel_width + plot_left, plot_top, cx - half, cy - half, 2.0 * half};
}

double nice_step(double span) {
    const double raw = span / 5.0;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double m : {1.0, 2.0, 2.5, 5.0}) {
        if (raw <= m * magnitude) {
            return m * magnitude;
        }
    }
    return 10.0 * magnitude;
}

void axes(Svg& svg, const Frame& f, const char* id) {
    svg.add("<defs><clipPath id=\"clip-%s\"><rect x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" height=\"%.2f\"/></clipPath></defs>\n",
            id, f.left, f.top, plot_size, plot_size);
    svg.add("<g class=\"axes\" stroke=\"#333\" fill=\"none\"><rect x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" height=\"%.2f\"/>",
            f.left, f.top, plot_size, plot_size);
    const double step = nice_step(f.span);
    const bool ticks = step > 0.0 && std::isfinite(step) && f.span / step < 20.0;
    std::string labels;
    auto label = [&](double x, double y, const char* anchor, double v) {
        if (std::fabs(v) < 1e-9 * step) {
            v = 0.0;
        }
        char buffer[160];
        std::snprintf(buffer, sizeof buffer, "<text x=\"%.2f\" y=\"%.2f\" text-anchor=\"%s\">%s</text>", x, y, anchor,
                      number(v).c_str());
        labels += buffer;
    };
    // Ticks by their index, so that a step far below the values still ends.
    const double first_x = std::ceil(f.x_min / step - 1e-9);
    const double first_y = std::ceil(f.y_min / step - 1e-9);
    for (int i = 0; ticks && i < 40 && (first_x + i) * step <= f.x_min + f.span * (1.0 + 1e-9); ++i) {
        const double v = (first_x + i) * step;
        const double x = f.px(v);
        svg.add("<line x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\"/>", x, f.bottom(), x, f.bottom() + 5.0);
        label(x, f.bottom() + 18.0, "middle", v);
    }
    for (int i = 0; ticks && i < 40 && (first_y + i) * step <= f.y_min + f.span * (1.0 + 1e-9); ++i) {
        const double v = (first_y + i) * step;
        const double y = f.py(v);
        svg.add("<line x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\"/>", f.left - 5.0, y, f.left, y);
        label(f.left - 8.0, y + 4.0, "end", v);
    }
    svg.add("</g>\n<g class=\"axis-labels\" fill=\"#333\">");
    svg.raw(labels);
    svg.add("<text x=\"%.2f\" y=\"%.2f\" text-anchor=\"middle\">x (length units)</text>", f.left + plot_size / 2.0,
            f.bottom() + 36.0);
    svg.add("<text x=\"%.2f\" y=\"%.2f\" text-anchor=\"middle\" transform=\"rotate(-90 %.2f %.2f)\">y (length units)</text>",
            f.left - 46.0, f.top + plot_size / 2.0, f.left - 46.0, f.top + plot_size / 2.0);
    svg.add("</g>\n");
}

void panel_title(Svg& svg, const Frame& f, const std::string& title) {
    svg.add("<title>%s</title>\n", escaped(title).c_str());
    svg.add("<text class=\"panel-title\" x=\"%.2f\" y=\"%.2f\" font-size=\"15\" font-weight=\"bold\">%s</text>\n", f.left,
            f.top - 12.0, escaped(title).c_str());
}

struct LegendCursor {
    double x0;
    double x;
    double y;
};

void next_legend_row(LegendCursor& at) {
    at.x = at.x0;
    at.y += 18.0;
}

// Each entry at least `width` wide and never narrower than its label; an entry that would
// run past the panel starts a new row.
double legend_entry(LegendCursor& at, const std::string& label, double width) {
    const double needed = std::max(width, 17.0 + text_width(label) + 16.0);
    if (at.x > at.x0 && at.x + needed - 16.0 > at.x0 + panel_width - plot_left - 20.0) {
        next_legend_row(at);
    }
    const double x = at.x;
    at.x += needed;
    return x;
}

void legend_swatch(Svg& svg, LegendCursor& at, const std::string& fill, const std::string& label, double width) {
    const double x = legend_entry(at, label, width);
    svg.add("<rect x=\"%.2f\" y=\"%.2f\" width=\"12\" height=\"12\" fill=\"%s\" stroke=\"#333\" stroke-width=\"0.5\"/>", x,
            at.y - 10.0, fill.c_str());
    svg.add("<text x=\"%.2f\" y=\"%.2f\">%s</text>\n", x + 17.0, at.y, escaped(label).c_str());
}

void legend_line(Svg& svg, LegendCursor& at, const char* stroke, const char* dash, const std::string& label,
                 double width) {
    const double x = legend_entry(at, label, width);
    svg.add("<line x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\" stroke=\"%s\" stroke-width=\"1.5\" stroke-dasharray=\"%s\"/>",
            x, at.y - 4.0, x + 12.0, at.y - 4.0, stroke, dash);
    svg.add("<text x=\"%.2f\" y=\"%.2f\">%s</text>\n", x + 17.0, at.y, escaped(label).c_str());
}

struct Point2 {
    double x;
    double y;
};

// The convex hull, counterclockwise, by the monotone chain.
std::vector<Point2> convex_hull(std::vector<Point2> p) {
    std::sort(p.begin(), p.end(), [](Point2 a, Point2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    if (p.size() < 3) {
        return p;
    }
    auto turn = [](Point2 o, Point2 a, Point2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); };
    std::vector<Point2> hull(2 * p.size());
    std::size_t k = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 && turn(hull[k - 2], hull[k - 1], p[i]) <= 0.0) {
            --k;
        }
        hull[k++] = p[i];
    }
    for (std::size_t i = p.size() - 1, lower = k + 1; i > 0; --i) {
        while (k >= lower && turn(hull[k - 2], hull[k - 1], p[i - 1]) <= 0.0) {
            --k;
        }
        hull[k++] = p[i - 1];
    }
    hull.resize(k - 1);
    return hull;
}

const RayOutcome& outcome_at(const BeamRun& run, int row, int column) {
    return run.outcomes[static_cast<std::size_t>(row) * static_cast<std::size_t>(run.rays_across) +
                        static_cast<std::size_t>(column)];
}

int stride_for(int rays_across, int max_rows) {
    return rays_across <= max_rows ? 1 : (rays_across - 1 + (max_rows - 2)) / (max_rows - 1);
}

// A half-line from the apex's point in the panel along (qx, qy), clipped by the panel.
void ridge_line(Svg& svg, const Frame& f, double qx, double qy, const char* stroke) {
    const double q = std::hypot(qx, qy);
    if (!(q > 1e-300)) {
        return;  // the ridge runs along the line of sight
    }
    const double reach = 3.0 * f.span / q;
    svg.add("<line class=\"ridge\" x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\" stroke=\"%s\" stroke-width=\"1.5\"/>\n",
            f.px(0.0), f.py(0.0), f.px(reach * qx), f.py(reach * qy), stroke);
}

void facet_map(Svg& svg, const PictureInput& in) {
    const BeamLayout& beam = in.setup.beam;
    const BeamRun& run = in.run;
    const int n = run.rays_across;
    const int stride = stride_for(n, max_map_rows);
    const double half_cell = 0.5 * grid_pitch(beam) * (n < 2 ? 1.0 : stride);
    const Frame f = centred_frame(0, 0.0, 0.0, (n < 2 ? 0.5 * beam.width : 0.5 * beam.width + half_cell));

    svg.add("<g id=\"facet-map\" class=\"panel\" data-plot=\"%.17g %.17g %.17g\" data-world=\"%.17g %.17g %.17g\">\n",
            f.left, f.top, f.size, f.x_min, f.y_min, f.span);
    panel_title(svg, f, "Facet map over the beam (where each ray starts, z = 0)");
    axes(svg, f, "facet-map");
    svg.add("<g clip-path=\"url(#clip-facet-map)\">\n<g class=\"cells\" shape-rendering=\"crispEdges\">\n");

    // The edge below drawn grid line i is the one above line i - stride: one value for both.
    auto lower_edge = [&](int i) {
        return i == 0 ? grid_coordinate(beam, 0) - half_cell
                      : 0.5 * (grid_coordinate(beam, i - stride) + grid_coordinate(beam, i));
    };
    auto upper_edge = [&](int i) {
        return i + stride < n ? lower_edge(i + stride) : grid_coordinate(beam, i) + half_cell;
    };
    auto rect = [&](const char* css, long left, long top, long right, long bottom, const std::string& fill) {
        svg.add("<rect class=\"%s\" x=\"%s\" y=\"%s\" width=\"%s\" height=\"%s\" fill=\"%s\"/>\n", css,
                pixels(left).c_str(), pixels(top).c_str(), pixels(right - left).c_str(), pixels(bottom - top).c_str(),
                fill.c_str());
    };
    auto cell_run = [&](int row, int first, int last, const std::string& fill, const char* css) {
        rect(css, hundredths(f.px(lower_edge(first))), hundredths(f.py(upper_edge(row))),
             hundredths(f.px(upper_edge(last))), hundredths(f.py(lower_edge(row))), fill);
    };
    // Runs of neighbouring cells alike, row by row: a few rectangles per row.
    auto runs = [&](auto category_of, auto draw) {
        for (int row = 0; row < n; row += stride) {
            int first = -1;
            int category = 0;
            int previous = 0;
            for (int column = 0; column < n; column += stride) {
                const int c = category_of(outcome_at(run, row, column));
                if (first >= 0 && c != category) {
                    draw(row, first, previous, category);
                    first = -1;
                }
                if (first < 0 && c != 0) {
                    first = column;
                    category = c;
                }
                previous = column;
            }
            if (first >= 0) {
                draw(row, first, previous, category);
            }
        }
    };
    runs([](const RayOutcome& o) { return o.fate == RayFate::outside_beam ? 0 : o.facet > 0 ? int{o.facet} : 5; },
         [&](int row, int first, int last, int category) {
             cell_run(row, first, last, category == 5 ? missed_colour : facet_colours[category - 1],
                      category == 5 ? "missed" : "facet");
         });
    runs([](const RayOutcome& o) { return o.fate == RayFate::internally_reflected ? 1 : 0; },
         [&](int row, int first, int last, int) { cell_run(row, first, last, "url(#hatch-tir)", "tir"); });
    if (stride > 1) {
        // A drawn cell stands for stride x stride rays. Every miss and every total internal
        // reflection the legend counts is drawn as well, row by row, at least 2 pixels wide.
        const double mark = 0.5 * std::max(grid_pitch(beam) * f.scale(), 2.0);
        for (int row = 0; row < n; ++row) {
            for (int column = 0; column < n;) {
                const RayFate fate = outcome_at(run, row, column).fate;
                if (fate != RayFate::missed && fate != RayFate::internally_reflected) {
                    ++column;
                    continue;
                }
                int last = column;
                while (last + 1 < n && outcome_at(run, row, last + 1).fate == fate) {
                    ++last;
                }
                const double y = f.py(grid_coordinate(beam, row));
                const bool missed = fate == RayFate::missed;
                rect(missed ? "missed" : "tir", hundredths(f.px(grid_coordinate(beam, column)) - mark),
                     hundredths(y - mark), hundredths(f.px(grid_coordinate(beam, last)) + mark), hundredths(y + mark),
                     missed ? "#8c8c8c" : "#000");
                column = last + 1;
            }
        }
    }
    svg.add("</g>\n");

    const Vec3 d = beam_direction(beam);
    for (const Vec3& r : in.setup.geometry.ridges) {
        // The ray from (x, y, 0) along d meets the ridge where (x, y) = s (r_xy - (r.z / d.z) d_xy).
        ridge_line(svg, f, r.x - (r.z / d.z) * d.x, r.y - (r.z / d.z) * d.y, "#111");
    }
    svg.add("</g>\n");

    // Each facet's number at the middle of the rays it took.
    std::array<double, 4> sx{}, sy{}, count{};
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
    svg.add("<g class=\"facet-labels\" font-size=\"13\" font-weight=\"bold\" text-anchor=\"middle\">\n");
    for (std::size_t k = 0; k < 4; ++k) {
        if (count[k] > 0.0) {
            const double x = f.px(sx[k] / count[k]);
            const double y = f.py(sy[k] / count[k]);
            svg.add("<circle cx=\"%.2f\" cy=\"%.2f\" r=\"10\" fill=\"white\" stroke=\"#333\"/>"
                    "<text x=\"%.2f\" y=\"%.2f\">%zu</text>\n",
                    x, y, x, y + 4.5, k + 1);
        }
    }
    svg.add("</g>\n");

    LegendCursor at{f.left, f.left, f.bottom() + 62.0};
    svg.add("<g class=\"legend\">\n");
    for (std::size_t k = 0; k < 4; ++k) {
        legend_swatch(svg, at, facet_colours[k],
                      "facet " + std::to_string(k + 1) + ": " + std::to_string(run.facets[k].hits), 112.0);
    }
    next_legend_row(at);
    legend_line(svg, at, "#111", "none", "ridge", 70.0);
    legend_swatch(svg, at, missed_colour, "missed: " + std::to_string(run.missed), 100.0);
    legend_swatch(svg, at, "url(#hatch-tir)",
                  "totally internally reflected: " + std::to_string(run.internally_reflected), 230.0);
    svg.add("</g>\n</g>\n");
}

void sag_map(Svg& svg, const PictureInput& in) {
    const SagMap& map = in.sag;
    const Frame f = centred_frame(1, 0.0, 0.0, map.half_width);
    double lowest = INFINITY;
    double highest = -INFINITY;
    for (const double z : map.sag) {
        if (std::isfinite(z)) {
            lowest = std::min(lowest, z);
            highest = std::max(highest, z);
        }
    }
    const bool any = lowest <= highest;
    const bool level = !any || !(highest - lowest > 1e-12 * std::max(1.0, std::fabs(highest)));
    // The scale starts from the apex, at z = 0, and runs between round values.
    double scale_low = 0.0;
    double scale_high = 0.0;
    double tick_step = 0.0;
    if (!level) {
        const double low = std::min(0.0, lowest);
        const double high = std::max(0.0, highest);
        tick_step = nice_step(high - low);
        scale_low = std::floor(low / tick_step) * tick_step;
        scale_high = std::ceil(high / tick_step) * tick_step;
    }
    const double range = scale_high - scale_low;
    auto level_of = [&](double z) {
        return level ? 0 : std::clamp(static_cast<int>((z - scale_low) / range * sag_levels), 0, sag_levels - 1);
    };

    svg.add("<g id=\"sag-map\" class=\"panel\">\n");
    panel_title(svg, f, "Sag of the pyramid (Sag request)");
    axes(svg, f, "sag-map");
    svg.add("<g clip-path=\"url(#clip-sag-map)\">\n<g class=\"cells\" shape-rendering=\"crispEdges\">\n");
    const double cell = 2.0 * map.half_width / map.cells;
    // Edge i of the cells, the same value for the two cells that share it.
    auto edge = [&](int i) { return -map.half_width + i * cell; };
    // Runs of cells alike, one path for each colour step.
    std::vector<std::string> level_paths(static_cast<std::size_t>(sag_levels));
    for (int row = 0; row < map.cells; ++row) {
        int column = 0;
        while (column < map.cells) {
            const double z = map.sag[static_cast<std::size_t>(row) * map.cells + column];
            if (!std::isfinite(z)) {
                ++column;
                continue;
            }
            const int lv = level_of(z);
            int end = column + 1;
            while (end < map.cells) {
                const double z2 = map.sag[static_cast<std::size_t>(row) * map.cells + end];
                if (!std::isfinite(z2) || level_of(z2) != lv) {
                    break;
                }
                ++end;
            }
            const long left = hundredths(f.px(edge(column)));
            const long top = hundredths(f.py(edge(row + 1)));
            std::string& path = level_paths[static_cast<std::size_t>(lv)];
            path += "M" + pixels(left) + " " + pixels(top) + "h" + pixels(hundredths(f.px(edge(end))) - left) + "v" +
                    pixels(hundredths(f.py(edge(row))) - top) + "H" + pixels(left) + "z";
            column = end;
        }
    }
    for (int lv = 0; lv < sag_levels; ++lv) {
        if (!level_paths[static_cast<std::size_t>(lv)].empty()) {
            svg.add("<path class=\"sag-level\" fill=\"%s\" d=\"", sag_colour((lv + 0.5) / sag_levels).c_str());
            svg.raw(level_paths[static_cast<std::size_t>(lv)]);
            svg.add("\"/>\n");
        }
    }
    svg.add("</g>\n");
    for (const Vec3& r : in.setup.geometry.ridges) {
        ridge_line(svg, f, r.x, r.y, "white");  // seen along z
    }
    svg.add("</g>\n");

    // The colour scale, lowest at the bottom.
    const double bar_x = f.right() + 12.0;
    svg.add("<g class=\"colour-scale\" font-size=\"11\">\n");
    svg.add("<text x=\"%.2f\" y=\"%.2f\">sag z</text>\n", bar_x - 2.0, f.bottom() + 18.0);
    const int bands = level ? 1 : sag_levels;
    const double band_height = plot_size / bands;
    for (int b = 0; b < bands; ++b) {
        svg.add("<rect x=\"%.2f\" y=\"%.2f\" width=\"14\" height=\"%.2f\" fill=\"%s\"/>\n", bar_x,
                f.bottom() - (b + 1) * band_height, band_height + 0.3, sag_colour((b + 0.5) / bands).c_str());
    }
    svg.add("<rect x=\"%.2f\" y=\"%.2f\" width=\"14\" height=\"%.2f\" fill=\"none\" stroke=\"#333\"/>\n", bar_x, f.top,
            plot_size);
    if (any && level) {
        svg.add("<text x=\"%.2f\" y=\"%.2f\">%s</text>\n", bar_x + 18.0, f.bottom() + 4.0,
                short_number(lowest, 1.0).c_str());
    } else if (any) {
        // A tick at every round value of the scale, by index so that it ends.
        for (int i = 0; i <= 40; ++i) {
            const double value = scale_low + i * tick_step;
            if (value > scale_high + 1e-9 * tick_step) {
                break;
            }
            const double y = f.bottom() - (value - scale_low) / range * plot_size;
            svg.add("<line x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\" stroke=\"#333\"/>", bar_x + 14.0, y,
                    bar_x + 17.0, y);
            svg.add("<text x=\"%.2f\" y=\"%.2f\">%s</text>\n", bar_x + 19.0, y + 4.0,
                    short_number(value, tick_step).c_str());
        }
    }
    svg.add("</g>\n");

    LegendCursor at{f.left, f.left, f.bottom() + 62.0};
    svg.add("<g class=\"legend\">\n");
    const std::string scale_text =
        any ? "sag from " + short_number(std::min(0.0, lowest), highest - lowest) + " (apex) to " + short_number(highest, highest - lowest) +
                  " (length units), " + std::to_string(level ? 1 : sag_levels) + " steps"
            : "no sag answered";
    legend_swatch(svg, at, sag_colour(0.5), scale_text, 330.0);
    next_legend_row(at);
    legend_line(svg, at, "#777", "none", "ridges, seen along z (white on the map)", 330.0);
    svg.add("</g>\n</g>\n");
}

// Returns whether the spots were too small to see and got an inset each, below the panels.
bool spot_diagram(Svg& svg, const PictureInput& in) {
    const BeamLayout& beam = in.setup.beam;
    const BeamRun& run = in.run;
    const int n = run.rays_across;
    const Vec3 d = beam_direction(beam);
    const double plane_z = screen_z(in.setup);
    // The beam's own outline carried straight to the screen (off a flat mirror, for a mirror).
    const double ox = (in.setup.screen_distance / d.z) * d.x;
    const double oy = (in.setup.screen_distance / d.z) * d.y;
    const double half_beam = 0.5 * beam.width;
    const bool outline = std::isfinite(ox - half_beam) && std::isfinite(ox + half_beam) &&
                         std::isfinite(oy - half_beam) && std::isfinite(oy + half_beam);

    double x_lo = INFINITY, x_hi = -INFINITY, y_lo = INFINITY, y_hi = -INFINITY;
    if (outline) {
        x_lo = ox - half_beam;
        x_hi = ox + half_beam;
        y_lo = oy - half_beam;
        y_hi = oy + half_beam;
    }
    for (const RayOutcome& o : run.outcomes) {
        if (o.fate == RayFate::reached_screen) {
            x_lo = std::min(x_lo, o.screen_x);
            x_hi = std::max(x_hi, o.screen_x);
            y_lo = std::min(y_lo, o.screen_y);
            y_hi = std::max(y_hi, o.screen_y);
        }
    }
    double half = 0.54 * std::max(x_hi - x_lo, y_hi - y_lo);
    if (!(half > 0.0) || !std::isfinite(half)) {
        half = 1.0;
    }
    const Frame f = centred_frame(2, 0.5 * (x_lo + x_hi), 0.5 * (y_lo + y_hi), half);

    svg.add("<g id=\"spot-diagram\" class=\"panel\">\n");
    panel_title(svg, f, "Spot diagram on the screen at z = " + number(plane_z));
    axes(svg, f, "spot-diagram");
    svg.add("<g clip-path=\"url(#clip-spot-diagram)\">\n");
    if (!outline) {
        // Too far away to draw.
    } else if (beam.shape == BeamShape::square) {
        svg.add("<rect class=\"beam-outline\" x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" height=\"%.2f\" fill=\"none\" "
                "stroke=\"#555\" stroke-dasharray=\"5 4\"/>\n",
                f.px(ox - half_beam), f.py(oy + half_beam), beam.width * f.scale(), beam.width * f.scale());
    } else {
        svg.add("<circle class=\"beam-outline\" cx=\"%.2f\" cy=\"%.2f\" r=\"%.2f\" fill=\"none\" stroke=\"#555\" "
                "stroke-dasharray=\"5 4\"/>\n",
                f.px(ox), f.py(oy), half_beam * f.scale());
    }

    // One path of small squares per facet: light for a large beam.
    const int stride = stride_for(n, max_spot_rows);
    for (std::size_t k = 0; k < 4; ++k) {
        DotPath path;
        for (int row = 0; row < n; row += stride) {
            for (int column = 0; column < n; column += stride) {
                const RayOutcome& o = outcome_at(run, row, column);
                if (o.fate == RayFate::reached_screen && o.facet == k + 1) {
                    path.add(f.px(o.screen_x), f.py(o.screen_y));
                }
            }
        }
        if (!path.empty()) {
            svg.add("<path class=\"spots\" data-facet=\"%zu\" fill=\"%s\" %s d=\"", k + 1, facet_colours[k],
                    dot_style(facet_colours[k]).c_str());
            svg.raw(path.text());
            svg.add("\"/>\n");
        }
    }
    // Each spot's outline, so that overlapping spots stay apart.
    for (std::size_t k = 0; k < 4; ++k) {
        std::vector<Point2> points;
        for (const RayOutcome& o : run.outcomes) {
            if (o.fate == RayFate::reached_screen && o.facet == k + 1) {
                points.push_back({o.screen_x, o.screen_y});
            }
        }
        const std::vector<Point2> hull = convex_hull(std::move(points));
        if (hull.size() >= 2) {
            std::string path;
            char buffer[64];
            for (std::size_t i = 0; i < hull.size(); ++i) {
                std::snprintf(buffer, sizeof buffer, "%s%.2f %.2f", i == 0 ? "M" : "L", f.px(hull[i].x), f.py(hull[i].y));
                path += buffer;
            }
            svg.add("<path class=\"spot-outline\" data-facet=\"%zu\" fill=\"none\" stroke=\"%s\" stroke-width=\"2\" "
                    "stroke-linejoin=\"round\" d=\"%sZ\"/>\n",
                    k + 1, facet_colours[k], path.c_str());
        }
    }
    // Each spot's centroid.
    for (std::size_t k = 0; k < 4; ++k) {
        const FacetStats& s = run.facets[k];
        if (s.reached_screen > 0) {
            const double x = f.px(s.centroid_x);
            const double y = f.py(s.centroid_y);
            svg.add("<path class=\"centroid\" d=\"M%.2f %.2fh12M%.2f %.2fv12\" stroke=\"white\" stroke-width=\"4\"/>"
                    "<path d=\"M%.2f %.2fh12M%.2f %.2fv12\" stroke=\"#000\" stroke-width=\"1.5\"/>"
                    "<text x=\"%.2f\" y=\"%.2f\" font-weight=\"bold\" stroke=\"white\" stroke-width=\"3\" "
                    "paint-order=\"stroke\">%zu</text>\n",
                    x - 6, y, x, y - 6, x - 6, y, x, y - 6, x + 7, y - 7, k + 1);
        }
    }
    std::int64_t reached = 0;
    for (const FacetStats& s : run.facets) {
        reached += s.reached_screen;
    }
    if (reached == 0) {
        svg.add("<text x=\"%.2f\" y=\"%.2f\" text-anchor=\"middle\" font-size=\"14\">no ray reaches the screen</text>\n",
                f.left + plot_size / 2, f.top + plot_size / 2);
    }
    svg.add("</g>\n");

    LegendCursor at{f.left, f.left, f.bottom() + 62.0};
    svg.add("<g class=\"legend\">\n");
    for (std::size_t k = 0; k < 4; ++k) {
        const FacetStats& s = run.facets[k];
        std::string label = "facet " + std::to_string(k + 1) + ": ";
        if (s.reached_screen > 0) {
            char buffer[160];
            std::snprintf(buffer, sizeof buffer, "%lld rays, centroid (%s, %s), rms radius %s",
                          static_cast<long long>(s.reached_screen), short_number(s.centroid_x, f.span).c_str(),
                          short_number(s.centroid_y, f.span).c_str(),
                          short_number(std::sqrt(s.squared_radius_sum / static_cast<double>(s.reached_screen)),
                                       f.span).c_str());
            label += buffer;
        } else {
            label += "no ray on the screen";
        }
        legend_swatch(svg, at, facet_colours[k], label, 200.0);
        next_legend_row(at);
    }
    legend_line(svg, at, "#555", "5 4",
                in.setup.mirror ? "the beam off a flat mirror" : "the beam carried straight to the screen", 300.0);
    svg.add("</g>\n");

    // Spots far smaller than the plot (a distant screen) would show only their centroid
    // marks: each gets an inset of its own, zoomed to its extent.
    double largest = 0.0;
    for (const FacetStats& s : run.facets) {
        if (s.reached_screen > 0) {
            largest = std::max(largest, 2.0 * s.max_radius);
        }
    }
    const bool insets = reached > 0 && largest < 0.06 * f.span;
    if (insets) {
        const double top = canvas_height + 28.0;
        double x = 2.0 * panel_width + 40.0;
        svg.add("<g class=\"spot-insets\">\n<text x=\"%.2f\" y=\"%.2f\">each spot zoomed to its own extent "
                "(\u00b1 half the width shown):</text>\n",
                x, canvas_height + 12.0);
        for (std::size_t k = 0; k < 4; ++k) {
            const FacetStats& s = run.facets[k];
            if (s.reached_screen == 0) {
                continue;
            }
            const double h = std::max(1.15 * s.max_radius, 1e-6 * f.span);
            const Frame g{x, top, s.centroid_x - h, s.centroid_y - h, 2.0 * h, inset_size};
            svg.add("<g class=\"spot-inset\" data-facet=\"%zu\"><defs><clipPath id=\"clip-spot-inset-%zu\"><rect "
                    "x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" height=\"%.2f\"/></clipPath></defs>\n",
                    k + 1, k + 1, g.left, g.top, g.size, g.size);
            svg.add("<rect x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" height=\"%.2f\" fill=\"none\" stroke=\"%s\"/>\n",
                    g.left, g.top, g.size, g.size, facet_colours[k]);
            DotPath path;
            for (int row = 0; row < n; row += stride) {
                for (int column = 0; column < n; column += stride) {
                    const RayOutcome& o = outcome_at(run, row, column);
                    if (o.fate == RayFate::reached_screen && o.facet == k + 1) {
                        path.add(g.px(o.screen_x), g.py(o.screen_y));
                    }
                }
            }
            svg.add("<path class=\"spots\" clip-path=\"url(#clip-spot-inset-%zu)\" fill=\"%s\" %s d=\"", k + 1,
                    facet_colours[k], dot_style(facet_colours[k]).c_str());
            svg.raw(path.text());
            svg.add("\"/>\n<text x=\"%.2f\" y=\"%.2f\">facet %zu: %s</text>\n</g>\n", g.left, g.bottom() + 16.0,
                    k + 1, ("\u00b1" + short_number(h, h)).c_str());
            x += inset_size + 10.0;
        }
        svg.add("</g>\n");
    }
    svg.add("</g>\n");
    return insets;
}

}  // namespace

std::string svg_picture(const PreviewRun& preview) {
    const PictureInput in{preview.options, preview.setup, preview.beam, preview.sag, preview.answers.description};
    Svg body;
    facet_map(body, in);
    sag_map(body, in);
    const bool insets = spot_diagram(body, in);
    const double height = canvas_height + (insets ? inset_row_height : 0.0);

    const PreviewOptions& o = in.options;
    const BeamLayout& beam = in.setup.beam;
    Svg svg;
    svg.add("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    svg.add("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" height=\"%.0f\" viewBox=\"0 0 %.0f %.0f\" "
            "font-family=\"DejaVu Sans, Helvetica, Arial, sans-serif\" font-size=\"12\">\n",
            canvas_width, height, canvas_width, height);
    const std::string kind = index_kind(o);
    const std::string title = "tolix-preview: " + in.description + ", index " + number(o.index_before) + " \u2192 " +
                              number(o.index_after) + (kind.empty() ? "" : " (" + kind + ")");
    const std::string angles = "angles in degrees: B1..B4 = " + list_of(o.angles.base_angle) +
                               " \u00b7 dB1..dB4 = " + list_of(o.angles.base_offset) +
                               " \u00b7 dT1..dT4 = " + list_of(o.angles.cross_tilt);
    const std::string beam_text =
        std::string(beam.shape == BeamShape::square ? "square" : "round") + " beam, width " + number(beam.width) + ", " +
        std::to_string(beam.rays_across) + " \u00d7 " + std::to_string(beam.rays_across) + " grid, " +
        std::to_string(in.run.rays) + " rays traced, tilt " + number(beam.tilt_x) + "\u00b0 in x, " +
        number(beam.tilt_y) + "\u00b0 in y; screen at z = " + number(screen_z(in.setup));
    svg.add("<title>%s</title>\n", escaped(title + "; " + angles).c_str());
    svg.add("<defs><pattern id=\"hatch-tir\" width=\"6\" height=\"6\" patternUnits=\"userSpaceOnUse\" "
            "patternTransform=\"rotate(45)\"><rect width=\"6\" height=\"6\" fill=\"#000\" fill-opacity=\"0.15\"/>"
            "<line x1=\"0\" y1=\"0\" x2=\"0\" y2=\"6\" stroke=\"#000\" stroke-width=\"2\"/></pattern></defs>\n");
    svg.add("<rect width=\"100%%\" height=\"100%%\" fill=\"white\"/>\n");
    svg.add("<g class=\"heading\" fill=\"#111\">\n");
    svg.add("<text x=\"20\" y=\"34\" font-size=\"20\" font-weight=\"bold\">%s</text>\n", escaped(title).c_str());
    svg.add("<text x=\"20\" y=\"60\" font-size=\"14\">%s</text>\n", escaped(angles).c_str());
    svg.add("<text x=\"20\" y=\"82\" font-size=\"14\">%s</text>\n", escaped(beam_text).c_str());
    svg.add("</g>\n");
    svg.raw(body.text());
    svg.add("</svg>\n");
    return std::move(svg.text());
}

}  // namespace tolix::preview
