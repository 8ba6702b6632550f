// What the pupil picture's panels share: a panel's box and where its plot and its legend go
// in it, and the colours of the wavelengths.
#pragma once

#include <cstddef>
#include <string>

#include "tools/kit/plot_frame.h"

namespace tolix::pupil_view {

using namespace kit;

// A panel's place in the picture; its height follows from what it holds.
struct PanelBox {
    double left;
    double top;
    double width;
};

// Where a panel's plot and its legend stand: the legend beside the plot in a wide panel (the
// guide's pictures, 960 wide), below it in a narrow one (the page's panels, side by side or
// one above the other).
struct PanelGrid {
    double plot_left;
    double plot_top;
    double plot_width;
    double plot_height;
    double legend_left;
    double legend_top;
    double legend_width;
    bool legend_beside;
};

inline constexpr double panel_title_height = 44.0;  // the panel's title above its plot
inline constexpr double axis_room_left = 80.0;      // tick labels and the y axis's label
inline constexpr double axis_room_below = 56.0;     // tick labels and the x axis's label
inline constexpr double wide_panel = 880.0;         // from here the legend stands beside the plot
inline constexpr double legend_beside_width = 280.0;

// A plot `height_per_width` as high as it is wide (1 for a square one) in the panel.
PanelGrid panel_grid(const PanelBox& box, double height_per_width = 1.0);

// The square plot of a panel grid, as a PlotFrame over world x and y about (cx, cy).
PlotFrame grid_frame(const PanelGrid& grid, double cx, double cy, double half);

// Four small square plots in the plot's square, one per pupil (1 and 2 above, 3 and 4 below),
// each over -half..half both ways, this far apart for their ticks and labels.
inline constexpr double small_plot_gap = 64.0;
PlotFrame small_plot(const PanelGrid& grid, std::size_t pupil_index, double half);

// The panel's height: below its plot's axes and its legend's last row.
double panel_height(const PanelBox& box, const PanelGrid& grid, double legend_bottom);

// The colour of wavelength i of n, shortest blue to longest red.
std::string wavelength_colour(std::size_t i, std::size_t n);

}  // namespace tolix::pupil_view
