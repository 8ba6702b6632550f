/*
 * Turns data coordinates into bounded pixel positions, chooses round tick values for the axes and
 * places legend entries in rows. A square frame gets its ticks as a chart with equal sides and
 * spans, so both kinds share one path: a step from the span, then multiples of it sent through the
 * frame's px and py. Legend entries advance a running position, so they must be added in display
 * order.
 */
#include "tools/preview/plot_frame.h"

#include <algorithm>
#include <cmath>

#include "tools/preview/number_text.h"

namespace tolix::preview {

namespace {

// NaN has to be caught first, since clamp would pass it through; infinities end at the limits, so
// the result is finite for any input.
double kept(double v) { return std::isnan(v) ? 0.0 : std::clamp(v, -1e5, 1e5); }

// A label spaced one 12 px line below the last.
constexpr double legend_row_height = 18.0;
// A mark, the gap after it and the space before the next entry.
constexpr double legend_mark_width = 17.0;
constexpr double legend_entry_gap = 16.0;

}  // namespace

double PlotFrame::px(double x) const { return kept(left + (x - x_min) * scale()); }
double PlotFrame::py(double y) const { return kept(top + size - (y - y_min) * scale()); }

double ChartFrame::px(double x) const { return kept(left + (x - x_min) * x_scale()); }
double ChartFrame::py(double y) const { return kept(top + height - (y - y_min) * y_scale()); }

ChartFrame as_chart(const PlotFrame& f) { return {f.left, f.top, f.size, f.size, f.x_min, f.span, f.y_min, f.span}; }

PlotFrame centred_frame(const PanelPlace& place, double cx, double cy, double half) {
    // Widens a half-width so small beside the centre that rounding could swallow it: at cx = 1000
    // it is at least 1e-6. A NaN half passes through max and is caught by the next test, which
    // falls back to -1..1 on both axes.
    half = std::max(half, 1e-9 * std::max(std::fabs(cx), std::fabs(cy)));
    if (!(half > 0.0) || !std::isfinite(half) || !std::isfinite(cx - half) || !std::isfinite(cy + half)) {
        cx = 0.0;
        cy = 0.0;
        half = 1.0;
    }
    return {place.left + place.plot_left, place.plot_top, cx - half, cy - half, 2.0 * half, place.plot_size};
}

// Rounds a fifth of the span up to 1, 2, 2.5, 5 or 10 times a power of ten: span 12 gives 2.4 and
// so 2.5, span 30 gives 6 and so 10.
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

namespace {

// The round values along one axis from `low` over `span`, placed by `to_pixels`; none when
// the span is too small to tell ticks apart.
template <class ToPixels>
std::vector<Tick> ticks_along(double low, double span, ToPixels to_pixels) {
    std::vector<Tick> ticks;
    const double step = nice_step(span);
    // A zero span gives step 0 and a negative one NaN; both end here without ticks.
    if (!(step > 0.0) || !std::isfinite(step) || !(span / step < 20.0)) {
        return ticks;
    }
    auto label = [step](double v) { return number_text::general(std::fabs(v) < 1e-9 * step ? 0.0 : v); };
    // By index, so that a step far below the values still ends.
    const double first = std::ceil(low / step - 1e-9);
    for (int i = 0; i < 40 && (first + i) * step <= low + span * (1.0 + 1e-9); ++i) {
        const double v = (first + i) * step;
        ticks.push_back({to_pixels(v), label(v)});
    }
    return ticks;
}

}  // namespace

AxisTicks axis_ticks(const PlotFrame& f) { return axis_ticks(as_chart(f)); }

AxisTicks axis_ticks(const ChartFrame& f) {
    AxisTicks ticks;
    ticks.x = ticks_along(f.x_min, f.x_span, [&f](double v) { return f.px(v); });
    ticks.y = ticks_along(f.y_min, f.y_span, [&f](double v) { return f.py(v); });
    return ticks;
}

double text_width(const std::string& label) {
    double w = 0.0;
    for (const unsigned char c : label) {
        if ((c & 0xc0) != 0x80) {  // one per character, not per UTF-8 byte
            w += c == ' ' ? 3.9 : (c >= 'A' && c <= 'Z') || c == 'm' || c == 'w' ? 9.5 : 7.7;
        }
    }
    return w;
}

double LegendLayout::place(const std::string& label, double width) {
    const double needed = std::max(width, legend_mark_width + text_width(label) + legend_entry_gap);
    // Only the gap after an entry may hang over the edge. An entry wider than the whole row stays
    // at the row's start, since a new row would give it no more room.
    if (x_ > left_ && x_ + needed - legend_entry_gap > left_ + row_width_) {
        next_row();
    }
    const double x = x_;
    x_ += needed;
    return x;
}

void LegendLayout::swatch(const std::string& fill, const std::string& label, double width) {
    // Must come before y_ is read, because place may move to the next row.
    const double x = place(label, width);
    entries_.push_back({LegendEntry::Mark::swatch, fill, "", label, x, y_});
}

void LegendLayout::line(const std::string& stroke, const std::string& dash, const std::string& label, double width) {
    const double x = place(label, width);
    entries_.push_back({LegendEntry::Mark::line, stroke, dash, label, x, y_});
}

void LegendLayout::note(const std::string& label) {
    if (x_ > left_) {
        next_row();
    }
    // Word by word, as many rows as the legend's width asks.
    std::string row;
    std::size_t start = 0;
    while (start < label.size()) {
        std::size_t end = label.find(' ', start);
        if (end == std::string::npos) {
            end = label.size();
        }
        const std::string word = label.substr(start, end - start);
        const std::string longer = row.empty() ? word : row + " " + word;
        // An empty row takes its word untested, so a word wider than the legend still gets a row
        // to itself.
        if (!row.empty() && text_width(longer) > row_width_) {
            entries_.push_back({LegendEntry::Mark::none, "", "", row, x_ - legend_mark_width, y_});
            next_row();
            row = word;
        } else {
            row = longer;
        }
        start = end + 1;
    }
    entries_.push_back({LegendEntry::Mark::none, "", "", row, x_ - legend_mark_width, y_});
    next_row();
}

void LegendLayout::next_row() {
    x_ = left_;
    y_ += legend_row_height;
}

}  // namespace tolix::preview
