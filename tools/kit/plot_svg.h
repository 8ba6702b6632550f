// The parts of a plot that every panel draws alike: its title, its axes with their ticks,
// its legend and a ridge line, each from the plot's layout.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/kit/convex_hull.h"
#include "tools/kit/plot_frame.h"
#include "tools/kit/svg_writer.h"

namespace tolix::kit {

// A line in pixels.
struct Segment {
    double x1;
    double y1;
    double x2;
    double y2;
};

// A ridge seen from the plot: the half-line from the apex's point along (qx, qy), long enough
// to cross the whole plot wherever the apex lies; none when it runs along the line of sight.
std::optional<Segment> ridge_segment(const PlotFrame& frame, double qx, double qy);

// A panel's title in lines that fit the panel beside its plot's left edge: 15 px bold, the
// last line just above the plot.
inline constexpr double panel_title_px = 15.0;
inline constexpr double panel_title_line = 19.0;
std::vector<std::string> panel_title_lines(const std::string& title, const PanelPlace& place);

// The panel's title, as a tooltip and as a heading above the plot, in its lines.
void draw_panel_title(SvgWriter& svg, const PlotFrame& frame, const std::string& title,
                      const std::vector<std::string>& lines);
// In one line (the pupil view's panels, drawn at one width).
void draw_panel_title(SvgWriter& svg, const PlotFrame& frame, const std::string& title);
void draw_panel_title(SvgWriter& svg, const ChartFrame& frame, const std::string& title);

// What the two axes measure: "x (length units)".
struct AxisLabels {
    std::string x;
    std::string y;
};

// The plot's clip path "clip-<id>", its border, ticks and axis labels (the beam's plots are
// in length units).
void draw_axes(SvgWriter& svg, const PlotFrame& frame, const std::string& id);
void draw_axes(SvgWriter& svg, const ChartFrame& frame, const std::string& id, const AxisLabels& labels);
void draw_legend_entries(SvgWriter& svg, const std::vector<LegendEntry>& entries);
// The entries in the panel's legend group.
void draw_legend(SvgWriter& svg, const std::vector<LegendEntry>& entries);
// A panel's title where it has no single plot under it (a panel of small plots).
void draw_panel_title(SvgWriter& svg, double x, double y, const std::string& title);

// The path through these points (picture pixels), in their order; closed when asked.
PathData polyline(const std::vector<Point2>& points, bool closed = false);
void draw_ridges(SvgWriter& svg, const std::vector<Segment>& ridges, const char* stroke);

}  // namespace tolix::kit
