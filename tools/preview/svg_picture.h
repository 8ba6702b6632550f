// The picture: one self-contained SVG with three panels side by side.
//
//   <g id="facet-map">     which facet each ray of the beam hit, with the ridge lines
//   <g id="sag-map">       the sag of the pyramid over the aperture, with a colour scale
//   <g id="spot-diagram">  where the rays land on the screen, one colour per facet
//
// Every panel has a title, axes in length units and a legend; the picture's title carries
// the angles and indices used. Spots too small to see get a zoomed inset each. Nothing
// outside the file is referenced. Each panel is laid out first (facet_map_panel.h,
// sag_map_panel.h, spot_diagram_panel.h) and then drawn from its layout.
#pragma once

#include <string>

#include "tools/preview/facet_map_panel.h"
#include "tools/preview/picture_style.h"
#include "tools/preview/preview_run.h"
#include "tools/preview/sag_map_panel.h"
#include "tools/preview/spot_diagram_panel.h"

namespace tolix::preview {

// The three panels laid out side by side, and the picture's height.
struct PictureLayout {
    PictureSize size;
    FacetMapLayout facet_map;
    SagMapLayout sag_map;
    SpotDiagramLayout spot_diagram;
    double height;  // with the row of insets when the spots have them
};
PictureLayout picture_layout(const PreviewRun& run, const PictureSize& size = {});

// The facet map's plot carries data-plot="left top size" (pixels) and data-world="x_min
// y_min span" (length units, y upwards), so a reader can find the ray under a point.
std::string draw_picture(const PreviewRun& run, const PictureLayout& layout);

inline std::string svg_picture(const PreviewRun& run, const PictureSize& size = {}) {
    return draw_picture(run, picture_layout(run, size));
}

}  // namespace tolix::preview
