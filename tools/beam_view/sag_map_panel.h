// The sag map: the module's Sag answers over the beam's aperture in colour steps, with a
// colour scale from the apex (z = 0) in round steps, and the ridges seen along z.
#pragma once

#include <string>
#include <vector>

#include "tools/beam/sag_map.h"
#include "tools/beam_view/facet_map_panel.h"
#include "tools/kit/facet_geometry.h"
#include "tools/kit/plot_frame.h"
#include "tools/kit/plot_svg.h"
#include "tools/kit/svg_writer.h"

namespace tolix::beam_view {

using namespace kit;
using namespace beam;

inline constexpr int sag_levels = 16;  // colour steps of the map

struct SagMapLayout {
    struct Band {  // a step of the colour scale
        double top;
        double height;
        std::string colour;
    };
    PlotFrame frame;
    std::string title;
    std::vector<std::string> title_lines;  // as it fits the panel
    bool any;    // whether the module answered any cell
    bool level;  // whether every answer is the same, to rounding
    double scale_low;   // the scale's round ends and step; all 0 for a level map
    double scale_high;
    double tick_step;
    std::vector<std::string> level_colours;            // one per colour step
    std::vector<std::vector<CellRect>> level_cells;    // runs of cells, per colour step
    std::vector<Segment> ridges;
    double bar_x;  // the colour scale's left edge
    std::vector<Band> bands;
    std::vector<Tick> scale_ticks;  // along the scale, or its one value for a level map
    std::vector<LegendEntry> legend;
    double bottom;  // below the legend
};

inline constexpr const char* sag_map_title = "Sag of the pyramid (Sag request)";

SagMapLayout sag_map_layout(const SagMap& map, const FacetGeometry& geometry, const PanelPlace& place);
void draw_sag_map(SvgWriter& svg, const SagMapLayout& layout);

}  // namespace tolix::beam_view
