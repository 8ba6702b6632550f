// The detector: its pixel grid, the four pupils' outlines at every wavelength in the
// wavelength's colour with their centres, each pupil's facet, and the separations of
// opposite pupils marked as dimension lines beside them. Detector pixels from its centre, x
// and y as the pyramid's.
#pragma once

#include <string>
#include <vector>

#include "tools/kit/convex_hull.h"
#include "tools/kit/plot_frame.h"
#include "tools/kit/plot_svg.h"
#include "tools/kit/svg_writer.h"
#include "tools/pupil_view/pupil_panel_style.h"
#include "tools/pupil_view/pupil_run.h"

namespace tolix::pupil_view {

using namespace kit;

struct DetectorPanelLayout {
    struct Outline {
        int facet;
        std::string colour;
        std::vector<Point2> points;  // picture pixels, the rim's rays in their order
        Point2 centre;               // where the centre ray lands
    };
    struct Label {
        double x;
        double y;
        std::string text;
    };
    struct Dimension {
        Segment line;        // parallel to the centres' line, beside the pupils
        Segment from_a;      // the extension lines from the two centres
        Segment from_b;
        double label_x;
        double label_y;
        double angle;        // degrees, the label along the line and upright
        std::string text;
    };
    std::string title;
    PlotFrame frame;
    double detector_x;       // the detector's outline, picture pixels
    double detector_y;
    double detector_width;
    double detector_height;
    double grid_step;        // detector pixels between two lines of the grid
    std::vector<Segment> grid;
    std::vector<Outline> outlines;  // wavelength by wavelength
    std::vector<Label> facets;      // each pupil's facet, beside its centre
    std::vector<Dimension> separations;
    std::string missing;            // a note when a pupil has no image
    std::vector<LegendEntry> legend;
    double height;
};

DetectorPanelLayout detector_panel_layout(const PupilRun& run, const PanelBox& box);
void draw_detector_panel(SvgWriter& svg, const DetectorPanelLayout& layout);

}  // namespace tolix::pupil_view
