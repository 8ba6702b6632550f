// The Monte Carlo's misregistration: for each pupil, where its centre ray landed in every
// draw against the undisturbed landing, in detector pixels, with circles at its rms and its
// 95th percentile. One small plot per pupil, all on the same scale.
#pragma once

#include <string>
#include <vector>

#include "tools/kit/plot_frame.h"
#include "tools/kit/svg_writer.h"
#include "tools/pupil_view/pupil_panel_style.h"
#include "tools/pupil_view/pupil_run.h"

namespace tolix::pupil_view {

using namespace kit;

struct TolerancePanelLayout {
    struct Dot {  // tenths of a pixel
        long x;
        long y;
    };
    struct Scatter {
        int facet;
        PlotFrame frame;
        std::vector<Dot> dots;  // every draw in which the pupil was there
        double rms_radius;      // picture pixels
        double p95_radius;
        std::string label;
    };
    std::string title;
    double title_x;
    double title_y;
    std::vector<Scatter> scatters;  // pupils 1 to 4
    std::string note;               // the draws, the standard deviations, a stop
    std::vector<LegendEntry> legend;
    double height;
};

TolerancePanelLayout tolerance_panel_layout(const PupilRun& run, const PanelBox& box);
void draw_tolerance_panel(SvgWriter& svg, const TolerancePanelLayout& layout);

}  // namespace tolix::pupil_view
