// What the preview is asked to show: the twelve angles, the indices, the beam, the screen
// and the outputs, as the command line and the web page both give them.
#pragma once

#include <string>

#include "tools/preview/beam.h"
#include "tools/preview/facet_geometry.h"

namespace tolix::preview {

inline constexpr int max_rays_across = 2001;

struct PreviewOptions {
    SurfaceAngles angles;
    double index_before;
    double index_after;  // below zero: the surface sends the rays back
    bool mirror;         // index after = -(index before), whatever index_after says
    BeamLayout beam;
    double screen_distance;
    std::string output;  // the SVG picture
    std::string csv;     // every traced ray; empty for none
};

// The defaults of every option; the angles are the module's own Defaults answer.
PreviewOptions default_options(const SurfaceAngles& surface_defaults);

// The first thing wrong with the values, naming the option ("--rays: ..."), or "".
// A mirror takes its index after from the index before.
std::string check_options(const PreviewOptions& o);

// The values as they will be used: a mirror's index after set from its index before.
PreviewOptions settled(PreviewOptions o);

}  // namespace tolix::preview
