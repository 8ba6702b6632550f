// Each pupil's movement across the band: where its centre lands at every wavelength, about
// its mean over the band, in detector pixels, on a scale of its own (a pixel is many pixels
// of the picture, and a hundredth of a pixel still shows). One small plot per pupil, all on
// the same scale.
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

struct MotionPanelLayout {
    struct Track {
        int facet;
        PlotFrame frame;
        std::vector<Point2> points;       // picture pixels, shortest wavelength first
        std::vector<std::string> colours;  // each point's wavelength
        std::string label;
    };
    std::string title;
    double title_x;
    double title_y;
    std::vector<Track> tracks;  // pupils 1 to 4; no points for a pupil missing at a wavelength
    std::string note;  // when there is no band to move across
    std::vector<LegendEntry> legend;
    double height;
};

MotionPanelLayout motion_panel_layout(const PupilRun& run, const PanelBox& box);
void draw_motion_panel(SvgWriter& svg, const MotionPanelLayout& layout);

}  // namespace tolix::pupil_view
