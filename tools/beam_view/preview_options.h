// What the preview's beam view is asked to show: the twelve angles, the indices, the beam,
// the screen and the outputs, and the table that describes each of them once.
#pragma once

#include <string>
#include <vector>

#include "tools/beam/beam.h"
#include "tools/beam_view/picture_panels.h"
#include "tools/kit/facet_geometry.h"
#include "tools/kit/option_table.h"

namespace tolix::beam_view {

using namespace kit;
using namespace beam;

inline constexpr int max_rays_across = 2001;
// The narrowest panel whose plot, legends and colour scale still fit beside each other.
inline constexpr int min_panel_width = 400;

struct PreviewOptions {
    SurfaceAngles angles;
    double index_before;
    double index_after;  // below zero: the surface sends the rays back
    bool mirror;         // index after = -(index before), whatever index_after says
    BeamLayout beam;
    double screen_distance;
    std::string output;  // the SVG picture
    std::string csv;     // every traced ray; empty for none
    // The picture: its panels from left to right, each so many pixels wide; its title (empty
    // for the module's description and the indices); and the facet map's close-up, which
    // shows 1/map_zoom of the beam's width about (map_x, map_y).
    std::vector<PanelKind> panels;
    int panel_width;
    std::string title;
    double map_zoom;
    double map_x;
    double map_y;
};

// The beam view's options, as the command line and the page take them.
const ViewTable<PreviewOptions>& view_table();

// The defaults of every option; the angles are the module's own Defaults answer.
PreviewOptions default_options(const SurfaceAngles& surface_defaults);

// The values as they will be used: a mirror's index after set from its index before.
PreviewOptions settled(PreviewOptions o);

// The host's table entries among the options, in the table's order: which table, which
// entry and the angle it holds.
struct HostEntry {
    std::string table;  // "param" or "extra"
    int entry;
    double value;
};
std::vector<HostEntry> host_entries(const PreviewOptions& o);

}  // namespace tolix::beam_view
