// The facet map: which facet each ray of the beam hit, over the plane where the rays start
// (z = 0 through the apex), with the ridge lines where the rays meet them. Above 201 rays
// across it draws every second or more ray, but every miss and every total internal
// reflection still.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/preview/beam_trace.h"
#include "tools/preview/plot_frame.h"
#include "tools/preview/plot_svg.h"
#include "tools/preview/svg_writer.h"

namespace tolix::preview {

// A rectangle in whole hundredths of a pixel: two cells that share an edge share its value.
struct CellRect {
    long left;
    long top;
    long right;
    long bottom;
};

struct FacetMapLayout {
    struct Cell {
        const char* css;     // "facet", "missed" or "tir"
        std::string fill;
        CellRect rect;
    };
    struct Label {
        int facet;
        double x;  // pixels: the middle of the rays the facet took
        double y;
    };
    PlotFrame frame;
    std::vector<Cell> cells;  // in drawing order: the runs of cells, their hatching, the marks
    std::vector<Segment> ridges;
    std::vector<Label> labels;
    std::vector<LegendEntry> legend;
};

FacetMapLayout facet_map_layout(const TraceSetup& setup, const BeamRun& run, const PanelPlace& place);
void draw_facet_map(SvgWriter& svg, const FacetMapLayout& layout);

// The grid point (row, column) nearest to a pixel of the map, if the pixel lies on its plot.
struct GridPoint {
    int row;
    int column;
};
std::optional<GridPoint> ray_under(const FacetMapLayout& layout, const BeamLayout& beam, double px, double py);

}  // namespace tolix::preview
