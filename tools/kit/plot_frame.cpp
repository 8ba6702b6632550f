/*
 * Turns world coordinates into pixels, chooses round axis ticks, estimates text widths from tables
 * of character advances, and wraps and places legend text. The square frame is converted to a
 * chart for its ticks, so both kinds of plot share one tick routine. Legend layout rests on the
 * width estimate: a label is measured, wrapped if it is too wide for a row, and put at the cursor
 * (x_, y_), which the adding calls move on, so entries land in call order.
 */
#include "tools/kit/plot_frame.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "tools/kit/number_text.h"

namespace tolix::kit {

namespace {

// NaN is tested first because std::clamp would hand it back unchanged; infinities end at the
// limits, so a pixel coordinate is always finite.
double kept(double v) { return std::isnan(v) ? 0.0 : std::clamp(v, -1e5, 1e5); }

// A label spaced one 12 px line below the last.
constexpr double legend_row_height = 18.0;
// A mark, the gap after it and the space before the next entry.
constexpr double legend_mark_width = 17.0;
constexpr double legend_entry_gap = 16.0;

}  // namespace

double PlotFrame::px(double x) const { return kept(left + (x - x_min) * scale()); }
// Pixel y grows downwards, hence the subtraction from the bottom edge: with top 10, size 100,
// y_min 0 and span 2, world y 0 lands on 110 and y 2 on 10.
double PlotFrame::py(double y) const { return kept(top + size - (y - y_min) * scale()); }

double ChartFrame::px(double x) const { return kept(left + (x - x_min) * x_scale()); }
double ChartFrame::py(double y) const { return kept(top + height - (y - y_min) * y_scale()); }

// Filled by position, and the fields are all doubles, so reordering ChartFrame's fields would
// still compile while mixing up the values here.
ChartFrame as_chart(const PlotFrame& f) { return {f.left, f.top, f.size, f.size, f.x_min, f.span, f.y_min, f.span}; }

PlotFrame centred_frame(const PanelPlace& place, double cx, double cy, double half) {
    // The floor keeps the span large enough against the centre's coordinates for doubles to tell
    // ticks apart: a zero `half` at cx = 1e6 becomes 1e-3.
    half = std::max(half, 1e-9 * std::max(std::fabs(cx), std::fabs(cy)));
    // The negated comparison catches NaN as well as zero. Input that gives no usable frame falls
    // back to -1..1 around the origin.
    if (!(half > 0.0) || !std::isfinite(half) || !std::isfinite(cx - half) || !std::isfinite(cy + half)) {
        cx = 0.0;
        cy = 0.0;
        half = 1.0;
    }
    return {place.left + place.plot_left, place.plot_top, cx - half, cy - half, 2.0 * half, place.plot_size};
}

// Rounds a fifth of the span up to the next round value, so there are normally at most about five
// steps: span 12 gives raw 2.4 and step 2.5, span 30 gives raw 6 and step 10. A zero span gives 0
// and a negative one NaN; ticks_along turns both away.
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
    if (!(step > 0.0) || !std::isfinite(step) || !(span / step < 20.0)) {
        return ticks;
    }
    auto label = [step](double v) { return number_text::general(std::fabs(v) < 1e-9 * step ? 0.0 : v); };
    // By index, so that a step far below the values still ends.
    const double first = std::ceil(low / step - 1e-9);
    // The check on span / step above already keeps the count well below 40, so this cap matters
    // only when `first` is so large that adding i no longer changes it.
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

namespace {

// DejaVu Sans, the picture's first font, and its bold: the advance of each printable ASCII
// character from ' ' on, in 1/2048 em. Another sans serif a browser may put in its place
// is narrower.
constexpr std::array<short, 95> regular_advance = {
    651,  821,  942,  1716, 1303, 1946, 1597, 563,  799,  799,  1024, 1716, 651,  739,  651,  690,  1303, 1303, 1303,
    1303, 1303, 1303, 1303, 1303, 1303, 1303, 690,  690,  1716, 1716, 1716, 1087, 2048, 1401, 1405, 1430, 1577, 1294,
    1178, 1587, 1540, 604,  604,  1343, 1141, 1767, 1532, 1612, 1235, 1612, 1423, 1300, 1251, 1499, 1401, 2025, 1403,
    1251, 1403, 799,  690,  799,  1716, 1024, 1024, 1255, 1300, 1126, 1300, 1260, 721,  1300, 1298, 569,  569,  1186,
    569,  1995, 1298, 1253, 1300, 1300, 842,  1067, 803,  1298, 1212, 1675, 1212, 1212, 1075, 1303, 690,  1303, 1716};
constexpr std::array<short, 95> bold_advance = {
    713,  934,  1067, 1716, 1425, 2052, 1786, 627,  936,  936,  1071, 1716, 778,  850,  778,  748,  1425, 1425, 1425,
    1425, 1425, 1425, 1425, 1425, 1425, 1425, 819,  819,  1716, 1716, 1716, 1188, 2048, 1585, 1561, 1503, 1700, 1399,
    1399, 1681, 1714, 762,  762,  1587, 1305, 2038, 1714, 1741, 1501, 1741, 1577, 1475, 1397, 1663, 1585, 2259, 1579,
    1483, 1485, 936,  748,  936,  1716, 1024, 1024, 1382, 1466, 1214, 1466, 1389, 891,  1466, 1458, 702,  702,  1362,
    702,  2134, 1458, 1407, 1466, 1466, 1010, 1219, 979,  1458, 1335, 1892, 1321, 1335, 1192, 1458, 748,  1458, 1716};

// Outside ASCII: the middle dot and the degree sign are narrow; the arrow, the minus, the
// times and plus-minus signs are 1716; anything else is taken as a whole em.
int advance(char32_t c, bool bold) {
    if (c >= 32 && c < 127) {
        return (bold ? bold_advance : regular_advance)[c - 32];
    }
    if (c == U'\u00b7') {
        return bold ? 778 : 651;
    }
    if (c == U'\u00b0') {
        return 1024;
    }
    return c == U'\u2192' || c == U'\u2212' || c == U'\u00d7' || c == U'\u00b1' ? 1716 : 2048;
}

}  // namespace

double text_width(const std::string& label, double font_px, bool bold) {
    int units = 0;
    for (std::size_t i = 0; i < label.size();) {
        // One UTF-8 character: its lead byte, then its continuation bytes.
        const auto lead = static_cast<unsigned char>(label[i]);
        // The lead byte alone decides the length. The degree sign is C2 B0: C2 gives length 2 and
        // leaves 2 after the mask, then (2 << 6) | 0x30 is 0xB0. A stray continuation byte counts
        // as a character of its own.
        const std::size_t length = lead < 0xc0 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
        char32_t c = length == 1 ? lead : static_cast<char32_t>(lead & (0x7f >> length));
        // The second condition stops at the end of a label cut off inside a character; i then
        // steps past the end and the outer loop finishes.
        for (std::size_t k = 1; k < length && i + k < label.size(); ++k) {
            c = (c << 6) | (static_cast<unsigned char>(label[i + k]) & 0x3fu);
        }
        units += advance(c, bold);
        i += length;
    }
    // Advances are in 1/2048 em, so a character of 2048 units is exactly font_px wide.
    return units * font_px / 2048.0;
}

double text_width(const std::string& label) { return text_width(label, 12.0, false); }

namespace {

// The text cut at `separator` where no parenthesis is open.
std::vector<std::string> pieces_of(const std::string& text, const std::string& separator) {
    std::vector<std::string> pieces;
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        depth += text[i] == '(' ? 1 : text[i] == ')' ? -1 : 0;
        // An unmatched closing parenthesis takes the depth below zero, and cuts are still made
        // there. "a, b (c, d)" cut at ", " gives "a" and "b (c, d)".
        if (depth <= 0 && text.compare(i, separator.size(), separator) == 0) {
            pieces.push_back(text.substr(start, i - start));
            start = i + separator.size();
            // The loop's ++i then lands on the first character after the separator. This needs a
            // separator of at least one character, or i would never advance.
            i = start - 1;
        }
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

}  // namespace

std::vector<std::string> wrap_text(const std::string& text, double width, double font_px, bool bold,
                                   const std::vector<std::string>& separators) {
    auto fits = [&](const std::string& line) { return text_width(line, font_px, bold) <= width; };
    // With no separators left the text is returned whole even if too wide, which ends the
    // recursion. The result therefore always has at least one line, as cut.back() below requires.
    if (fits(text) || separators.empty()) {
        return {text};
    }
    const std::string& separator = separators.front();
    const std::vector<std::string> finer(separators.begin() + 1, separators.end());
    std::vector<std::string> lines;
    std::string line;
    for (const std::string& piece : pieces_of(text, separator)) {
        if (!line.empty() && fits(line + separator + piece)) {
            line += separator + piece;
            continue;
        }
        if (!line.empty()) {
            lines.push_back(line);
        }
        line = piece;
        if (!fits(line)) {
            std::vector<std::string> cut = wrap_text(line, width, font_px, bold, finer);
            // The last part stays open so that the next piece can join it. If six characters fit,
            // "aaaa bb, c" with separators ", " and " " becomes "aaaa" and "bb, c".
            line = cut.back();
            lines.insert(lines.end(), cut.begin(), cut.end() - 1);
        }
    }
    lines.push_back(line);
    return lines;
}

double LegendLayout::place(const std::string& label, double width) {
    const double needed = std::max(width, legend_mark_width + text_width(label) + legend_entry_gap);
    // The gap after an entry need not fit in the row. With left 0, row width 200 and entries
    // needing 100, the second ends at 184 and stays, while the third starts a new row. Testing x_
    // > left_ keeps an entry wider than the row from leaving an empty row above it.
    if (x_ > left_ && x_ + needed - legend_entry_gap > left_ + row_width_) {
        next_row();
    }
    const double x = x_;
    x_ += needed;
    return x;
}

void LegendLayout::add(LegendEntry::Mark mark, const std::string& colour, const std::string& dash,
                       const std::string& label, double width) {
    const std::vector<std::string> lines =
        legend_mark_width + text_width(label) <= row_width_
            ? std::vector<std::string>{label}
            : wrap_text(label, row_width_ - legend_mark_width, 12.0, false, {", ", " "});
    // A wrapped label asks for the full row plus the gap, so it starts at the left edge and
    // nothing follows it on its row. The call must come before y_ is read below, as it may move to
    // a new row.
    const double x = place(lines.front(), lines.size() > 1 ? row_width_ + legend_entry_gap : width);
    entries_.push_back({mark, colour, dash, lines.front(), x, y_});
    for (std::size_t i = 1; i < lines.size(); ++i) {
        continued(lines[i]);
    }
}

void LegendLayout::continued(const std::string& label) {
    const double x = entries_.empty() ? left_ : entries_.back().x;
    next_row();
    entries_.push_back({LegendEntry::Mark::none, "", "", label, x, y_});
    // Puts the cursor past the row's end, so the next place() has to start a new row.
    x_ = left_ + row_width_ + legend_entry_gap;
}

void LegendLayout::swatch(const std::string& fill, const std::string& label, double width) {
    add(LegendEntry::Mark::swatch, fill, "", label, width);
}

void LegendLayout::line(const std::string& stroke, const std::string& dash, const std::string& label, double width) {
    add(LegendEntry::Mark::line, stroke, dash, label, width);
}

void LegendLayout::ring(const std::string& stroke, const std::string& label, double width) {
    add(LegendEntry::Mark::ring, stroke, "", label, width);
}

double LegendLayout::bottom() const {
    // y_ may already be on a row with nothing in it, as after note(), so the search starts one row
    // higher and takes the lowest entry. A one-row note at 100 leaves y_ at 118, and the result is
    // 105.
    double y = y_ - legend_row_height;
    for (const LegendEntry& e : entries_) {
        y = std::max(y, e.y);
    }
    return y + 5.0;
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
        if (!row.empty() && text_width(longer) > row_width_) {
            // Shifted left by the mark's width, which the drawing adds back before the text, so a
            // note begins at the row's left edge. That is also why it may use the whole row width.
            entries_.push_back({LegendEntry::Mark::none, "", "", row, x_ - legend_mark_width, y_});
            next_row();
            row = word;
        } else {
            row = longer;
        }
        start = end + 1;
    }
    // Writes the row still being filled; an empty label therefore takes one blank row.
    entries_.push_back({LegendEntry::Mark::none, "", "", row, x_ - legend_mark_width, y_});
    next_row();
}

void LegendLayout::next_row() {
    x_ = left_;
    y_ += legend_row_height;
}

}  // namespace tolix::kit
