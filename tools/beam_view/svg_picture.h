// The picture: one self-contained SVG with its panels side by side, as the options choose
// them, from left to right:
//
//   <g id="facet-map">     which facet each ray of the beam hit, with the ridge lines
//   <g id="sag-map">       the sag of the pyramid over the aperture, with a colour scale
//   <g id="spot-diagram">  where the rays land on the screen, one colour per facet
//
// Every panel has a title, axes in length units and a legend; the picture's heading carries
// its title (what it shows, given or the module's description and the indices), the angles,
// the beam and the screen. Every text is laid out for the picture's own width, in lines
// that fit. Spots too small to see get a zoomed inset each. Nothing outside the file is
// referenced. Each panel is laid out first (facet_map_panel.h, sag_map_panel.h,
// spot_diagram_panel.h) and then drawn from its layout.
#pragma once

#include <string>
#include <vector>

#include "tools/beam_view/facet_map_panel.h"
#include "tools/beam_view/picture_panels.h"
#include "tools/beam_view/picture_style.h"
#include "tools/beam_view/preview_run.h"
#include "tools/beam_view/sag_map_panel.h"
#include "tools/beam_view/spot_diagram_panel.h"

namespace tolix::beam_view {

using namespace kit;
using namespace beam;

// A line of the picture's heading.
struct HeadingLine {
    std::string text;
    double y;  // its baseline
    int font_px;
    bool bold;  // the title's lines
};

// The heading's lines and the panels laid out side by side. The facet map is laid out even
// when it is not drawn: the page finds the ray under a point with it.
struct PictureLayout {
    PictureSize size;
    std::string tooltip;  // the picture's <title>
    std::vector<HeadingLine> heading;
    std::vector<PanelKind> panels;  // drawn, from left to right
    FacetMapLayout facet_map;
    SagMapLayout sag_map;
    SpotDiagramLayout spot_diagram;
    double height;  // below the lowest legend, or the row of insets
};
PictureLayout picture_layout(const PreviewRun& run);

// The facet map's plot carries data-plot="left top size" (pixels) and data-world="x_min
// y_min span" (length units, y upwards), so a reader can find the ray under a point.
std::string draw_picture(const PreviewRun& run, const PictureLayout& layout);

inline std::string svg_picture(const PreviewRun& run) { return draw_picture(run, picture_layout(run)); }

}  // namespace tolix::beam_view
