// The modulated sensor's response: the signals Sx and Sy as the circle of the modulation is
// moved along +x by tips from -2 to +2 modulation radii, the slope at zero, and each facet's
// share of the circle with no tip.
#pragma once

#include <string>
#include <vector>

#include "tools/kit/convex_hull.h"
#include "tools/kit/plot_frame.h"
#include "tools/kit/svg_writer.h"
#include "tools/pupil_view/pupil_panel_style.h"
#include "tools/pupil_view/pupil_run.h"

namespace tolix::pupil_view {

using namespace kit;

struct ResponsePanelLayout {
    std::string title;
    ChartFrame frame;
    std::vector<Point2> sx;  // picture pixels, one point per tip
    std::vector<Point2> sy;
    Point2 slope_from;       // the slope at zero, drawn through the origin
    Point2 slope_to;
    std::vector<LegendEntry> legend;
    double height;
};

ResponsePanelLayout response_panel_layout(const PupilRun& run, const PanelBox& box);
void draw_response_panel(SvgWriter& svg, const ResponsePanelLayout& layout);

inline constexpr const char* sx_colour = "#111111";
inline constexpr const char* sy_colour = "#1f77b4";
inline constexpr const char* slope_colour = "#d62728";

}  // namespace tolix::pupil_view
