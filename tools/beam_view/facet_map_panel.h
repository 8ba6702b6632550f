// The facet map: which facet each ray of the beam hit, over the plane where the rays start
// (z = 0 through the apex), with the ridge lines where the rays meet them, each labelled
// with its two facets ("1|2"), and a ring on each ray that the module's retry took. Above
// 201 rays across it draws every second or more ray, but every miss, every total internal
// reflection and every retry still. A close-up shows a part of the beam about a point.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/beam/beam_trace.h"
#include "tools/kit/plot_frame.h"
#include "tools/kit/plot_svg.h"
#include "tools/kit/svg_writer.h"

namespace tolix::beam_view {

using namespace kit;
using namespace beam;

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
        double x;  // pixels: the middle of the rays the facet took, of those in the plot
        double y;
    };
    struct RidgeLabel {
        std::string text;  // "1|2": the ridge between facets 1 and 2
        double x;          // pixels: on the ridge, inside the plot's edge
        double y;
    };
    struct Ring {  // pixels
        double x;
        double y;
    };
    PlotFrame frame;
    std::string title;
    std::vector<std::string> title_lines;  // as it fits the panel
    std::vector<Cell> cells;  // in drawing order: the runs of cells, their hatching, the marks
    std::vector<Segment> ridges;
    std::vector<RidgeLabel> ridge_labels;
    std::vector<Ring> retried;  // the rays that the module's retry took
    double ring_radius;
    std::vector<Label> labels;
    std::vector<LegendEntry> legend;
    double bottom;  // below the legend
};

// What the map shows: the whole beam, or a close-up of 1/zoom of its width about (x, y).
struct MapView {
    double zoom = 1.0;  // at least 1
    double x = 0.0;
    double y = 0.0;
};

// "Facet map (each ray where it starts, z = 0)", or "Facet map, close-up ..." for a close-up.
std::string facet_map_title(const MapView& view);

FacetMapLayout facet_map_layout(const TraceSetup& setup, const BeamRun& run, const PanelPlace& place,
                                const MapView& view = {});
void draw_facet_map(SvgWriter& svg, const FacetMapLayout& layout);

// The grid point (row, column) nearest to a pixel of the map, if the pixel lies on its plot.
struct GridPoint {
    int row;
    int column;
};
std::optional<GridPoint> ray_under(const FacetMapLayout& layout, const BeamLayout& beam, double px, double py);

}  // namespace tolix::beam_view
