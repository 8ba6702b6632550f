// The bench seen from the side, in the plane through the axis that cuts facets 1 and 3 (y = 0
// unturned; in the square, the diagonal at the pyramid's turn, in which pupils 1 and 3 lie
// whole): the pupil, the stack of surfaces with its glass, the lens and the detector along z,
// and the rays of the pupils of facets 1 and 3 (each pupil's centre ray and the rays from its
// edge) at the centre wavelength. Heights are drawn on a larger scale than lengths along z,
// and the legend says how much larger. A stack with a flat face in front of the pyramid has a
// close-up of that face and the apex below.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "tools/kit/convex_hull.h"
#include "tools/kit/plot_frame.h"
#include "tools/kit/svg_writer.h"
#include "tools/pupil_view/pupil_panel_style.h"
#include "tools/pupil_view/pupil_run.h"

namespace tolix::pupil_view {

using namespace kit;

struct BenchPanelLayout {
    struct Upright {  // a plane normal to z, seen edge on
        std::string kind;  // "pupil", "pyramid", "flat", "lens", "detector"
        double x;          // picture pixels
        double top;
        double bottom;
        std::string label;  // drawn above it; empty for none
        bool label_left;    // the label ends left of the line (it would run past the plot)
    };
    struct Glass {
        double left;
        double right;
    };
    struct Ray {
        int facet;
        bool centre;
        std::vector<Point2> points;
    };
    std::string title;
    std::string height_axis;  // what the heights are measured along
    ChartFrame frame;
    std::vector<Glass> glass;
    std::vector<Upright> uprights;
    std::vector<Ray> rays;
    // Where surfaces stand in front of the pyramid (flat first): the entrance face and the
    // apex closer up, below the bench, with each edge ray's line in air on from the entrance
    // face to where the beam is aimed, its focus without the glass (dashed).
    struct CloseUp {
        std::string title;
        ChartFrame frame;
        std::vector<Glass> glass;
        std::vector<Upright> uprights;
        std::vector<Ray> rays;
        std::vector<std::array<Point2, 2>> aims;
        Point2 aim;
    };
    std::optional<CloseUp> close_up;
    std::vector<LegendEntry> legend;
    double height;
};

BenchPanelLayout bench_panel_layout(const PupilRun& run, const PanelBox& box);
void draw_bench_panel(SvgWriter& svg, const BenchPanelLayout& layout);

}  // namespace tolix::pupil_view
