// What the three panels of the picture share: its size, where each panel sits, the colour
// of a miss and the hatching of totally internally reflected rays (the facet colours are
// every picture's, tools/kit/facet_colours.h).
#pragma once


#include "tools/kit/facet_colours.h"
#include "tools/kit/plot_frame.h"

namespace tolix::beam_view {

using namespace kit;
using namespace beam;

// The picture's size. Its panels stand side by side, each as wide as the others; each plot
// is a square that leaves room for the axis labels on its left and the colour scale on its
// right. Above the plots are the picture's heading and the panels' titles.
struct PictureSize {
    double panel_width = 540.0;
    int panels = 3;
    double plot_top = 120.0;

    double width() const { return panel_width * panels; }
    double plot_size() const { return panel_width - 140.0; }
    PanelPlace panel(int index) const {
        return {index * panel_width, panel_width, plot_left, plot_top, plot_size()};
    }

    static constexpr double plot_left = 70.0;
};

inline constexpr const char* missed_colour = "#c8c8c8";
// The pattern of the picture's defs that hatches a totally internally reflected ray.
inline constexpr const char* tir_hatch = "url(#hatch-tir)";

// Every how-many-th ray along each side a panel draws, so that it draws at most `max_rows`.
constexpr int stride_for(int rays_across, int max_rows) {
    return rays_across <= max_rows ? 1 : (rays_across - 1 + (max_rows - 2)) / (max_rows - 1);
}

}  // namespace tolix::beam_view
