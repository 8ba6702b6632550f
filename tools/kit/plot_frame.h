// A square plot in the picture: where world coordinates (length units, y upwards) land in
// pixels, the round ticks along its axes, and legends laid out from the width of their text.
// All of it plain values, computed before anything is drawn.
#pragma once

#include <string>
#include <vector>

namespace tolix::kit {

// Where a panel sits in the picture and how large its square plot is.
struct PanelPlace {
    double left;       // the panel's left edge
    double width;      // the panel's width; its legends stay within it
    double plot_left;  // the plot's left edge within the panel
    double plot_top;
    double plot_size;
};

// A square plot: world x and y over the same span, y upwards.
struct PlotFrame {
    double left;
    double top;
    double x_min;
    double y_min;
    double span;
    double size;

    double scale() const { return size / span; }
    double px(double x) const;  // far outside the plot a point is only clipped: kept modest
    double py(double y) const;
    double right() const { return left + size; }
    double bottom() const { return top + size; }
    // The world point under a pixel of the plot.
    double world_x(double px) const { return x_min + (px - left) / size * span; }
    double world_y(double py) const { return y_min + (top + size - py) / size * span; }
};

// A plot whose x and y each have their own scale: a curve against a parameter, a bench seen
// from the side. World y upwards, as in the square plot.
struct ChartFrame {
    double left;
    double top;
    double width;
    double height;
    double x_min;
    double x_span;
    double y_min;
    double y_span;

    double x_scale() const { return width / x_span; }
    double y_scale() const { return height / y_span; }
    double px(double x) const;  // far outside the plot a point is only clipped: kept modest
    double py(double y) const;
    double right() const { return left + width; }
    double bottom() const { return top + height; }
};

// The square plot as a chart of equal scales: the same pixels for every point.
ChartFrame as_chart(const PlotFrame& frame);

// The panel's plot around (cx, cy), half as wide as `half` each way: wide enough to tell
// its ticks apart, and finite.
PlotFrame centred_frame(const PanelPlace& place, double cx, double cy, double half);

// A round step (1, 2, 2.5 or 5 times a power of ten) that cuts `span` into about five.
double nice_step(double span);

struct Tick {
    double at;          // pixels along the axis
    std::string label;  // the value
};

// The round values along the bottom (x) and the left (y) of the plot; none when the span is
// too small to tell ticks apart.
struct AxisTicks {
    std::vector<Tick> x;
    std::vector<Tick> y;
};
AxisTicks axis_ticks(const PlotFrame& frame);
AxisTicks axis_ticks(const ChartFrame& frame);

// How wide a label is drawn at 12 px, or at another size, in DejaVu Sans (the picture's
// first font) or its bold.
double text_width(const std::string& label);
double text_width(const std::string& label, double font_px, bool bold);

// A text in lines no wider than `width` at `font_px`: cut at the first of `separators`
// (outside parentheses) and its pieces joined again while they fit, a piece too wide cut
// at the next separator. A line leaves out the separator where it breaks. A single word
// wider than `width` stays whole.
std::vector<std::string> wrap_text(const std::string& text, double width, double font_px, bool bold,
                                   const std::vector<std::string>& separators);

// A legend's entries, row by row: each entry at least its given width and never narrower
// than its label; one that would run past the panel starts a new row.
struct LegendEntry {
    enum class Mark { swatch, line, ring, none };  // none: a label's next line, or a line of text
    Mark mark;
    std::string colour;  // the swatch's fill, or the line's stroke
    std::string dash;    // the line's dash array ("none" for a solid line)
    std::string label;
    double x;  // the mark's left edge
    double y;  // the label's baseline
};

// A label wider than the row goes on in further rows, cut after its commas (outside
// parentheses), and the next entry starts a row of its own.
class LegendLayout {
public:
    LegendLayout(double left, double top, double row_width) : left_(left), x_(left), y_(top), row_width_(row_width) {}
    void swatch(const std::string& fill, const std::string& label, double width);
    void line(const std::string& stroke, const std::string& dash, const std::string& label, double width);
    void ring(const std::string& stroke, const std::string& label, double width);
    // A row that goes on with the last entry's label, under it.
    void continued(const std::string& label);
    void note(const std::string& label);  // lines of their own, no mark, cut at spaces to the width
    void next_row();
    const std::vector<LegendEntry>& entries() const { return entries_; }
    // Below the letters of the last row that holds an entry.
    double bottom() const;

private:
    void add(LegendEntry::Mark mark, const std::string& colour, const std::string& dash, const std::string& label,
             double width);
    double place(const std::string& label, double width);
    double left_;
    double x_;
    double y_;
    double row_width_;
    std::vector<LegendEntry> entries_;
};

}  // namespace tolix::kit
