// The picture: one self-contained SVG with three panels side by side.
//
//   <g id="facet-map">     which facet each ray of the beam hit, with the ridge lines
//   <g id="sag-map">       the sag of the pyramid over the aperture, with a colour scale
//   <g id="spot-diagram">  where the rays land on the screen, one colour per facet
//
// Every panel has a title, axes in length units and a legend; the picture's title carries
// the angles and indices used. Nothing outside the file is referenced.
#pragma once

#include <string>

#include "tools/preview/beam_trace.h"
#include "tools/preview/preview_options.h"
#include "tools/preview/sag_map.h"

namespace tolix::preview {

struct PictureInput {
    const PreviewOptions& options;
    const TraceSetup& setup;
    const BeamRun& run;
    const SagMap& sag;
    std::string description;  // the module's Describe answer
};

std::string svg_picture(const PictureInput& input);

}  // namespace tolix::preview
