// The spot diagram: where the rays land on the screen, one colour per facet, with each
// spot's outline and centroid and, dashed, the beam carried straight to the screen. Spots
// too small to see in it (a distant screen) get a zoomed inset each, below the panels.
#pragma once

#include <string>
#include <vector>

#include "tools/beam/beam_trace.h"
#include "tools/kit/convex_hull.h"
#include "tools/kit/plot_frame.h"
#include "tools/kit/svg_writer.h"

namespace tolix::beam_view {

using namespace kit;
using namespace beam;

struct SpotDiagramLayout {
    enum class Outline { none, square, circle };
    struct Dot {  // tenths of a pixel
        long x;
        long y;
    };
    struct Spot {
        int facet;
        std::vector<Dot> dots;       // the rays drawn, every stride-th along each side
        std::vector<Point2> outline;  // pixels, the hull of all the facet's rays
    };
    struct Centroid {
        int facet;
        double x;  // pixels
        double y;
    };
    struct Inset {
        int facet;
        PlotFrame frame;  // zoomed to the spot's own extent
        std::vector<Dot> dots;
        std::string label;
    };
    PlotFrame frame;
    std::string title;
    std::vector<std::string> title_lines;  // as it fits the panel
    double screen_z;
    Outline outline;
    double outline_x;  // the square's top left corner, or the circle's centre
    double outline_y;
    double outline_size;  // the square's side, or the circle's radius
    std::vector<Spot> spots;
    std::vector<Centroid> centroids;
    bool no_ray_on_screen;
    std::vector<LegendEntry> legend;
    std::vector<std::string> inset_caption;  // its lines, the first at (x, y)
    double inset_caption_x;
    double inset_caption_y;
    std::vector<Inset> insets;  // none unless every spot is too small to see
    double bottom;  // below the legend, or below the insets when there are any
};

std::string spot_diagram_title(double screen_z);

// `insets_top`: the row of insets starts there, or lower, below the panel's legend.
SpotDiagramLayout spot_diagram_layout(const TraceSetup& setup, const BeamRun& run, const PanelPlace& place,
                                      double insets_top);
void draw_spot_diagram(SvgWriter& svg, const SpotDiagramLayout& layout);

}  // namespace tolix::beam_view
