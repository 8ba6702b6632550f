/*
 * Works out where a panel's plot and legend stand, in the picture's coordinates, and picks
 * wavelength colours. panel_grid comes first; grid_frame and small_plot build frames from its
 * result, and panel_height takes it again once the legend's bottom is known.
 */
#include "tools/pupil_view/pupil_panel_style.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace tolix::pupil_view {

PanelGrid panel_grid(const PanelBox& box, double height_per_width) {
    PanelGrid g{};
    g.legend_beside = box.width >= wide_panel;
    g.plot_left = box.left + axis_room_left;
    g.plot_top = box.top + panel_title_height;
    // A box 640 wide leaves 640 - 80 - 24 = 536 for the plot. One 960 wide leaves 570, and its
    // legend ends exactly at the box's right edge.
    g.plot_width = box.width - axis_room_left - (g.legend_beside ? legend_beside_width + 30.0 : 24.0);
    g.plot_height = g.plot_width * height_per_width;
    if (g.legend_beside) {
        g.legend_left = g.plot_left + g.plot_width + 30.0;
        g.legend_top = g.plot_top + 12.0;
        g.legend_width = legend_beside_width;
    } else {
        g.legend_left = g.plot_left - 40.0;
        g.legend_top = g.plot_top + g.plot_height + axis_room_below + 16.0;
        g.legend_width = g.plot_width + 40.0;
    }
    return g;
}

PlotFrame grid_frame(const PanelGrid& g, double cx, double cy, double half) {
    const PanelPlace place{g.plot_left - axis_room_left, 0.0, axis_room_left, g.plot_top, g.plot_width};
    return centred_frame(place, cx, cy, half);
}

PlotFrame small_plot(const PanelGrid& g, std::size_t k, double half) {
    // A plot 536 wide gives sides of 236; index 3 then starts 300 to the right and 300 down.
    const double size = 0.5 * (g.plot_width - small_plot_gap);
    const double left = g.plot_left + (k % 2 == 0 ? 0.0 : size + small_plot_gap);
    const double top = g.plot_top + (k < 2 ? 0.0 : size + small_plot_gap);
    return {left, top, -half, -half, 2.0 * half, size};
}

double panel_height(const PanelBox& box, const PanelGrid& g, double legend_bottom) {
    // Plot and legend are placed in the picture, so box.top is taken off to leave a height.
    return std::max(g.plot_top + g.plot_height + axis_room_below, legend_bottom) + 12.0 - box.top;
}

std::string wavelength_colour(std::size_t i, std::size_t n) {
    // Blue, teal, green, orange, red: told apart in order, also in grey.
    static constexpr std::array<std::array<double, 3>, 5> anchors = {
        {{33, 102, 172}, {0, 150, 160}, {60, 160, 60}, {230, 130, 20}, {190, 25, 40}}};
    // A single wavelength takes the middle colour, which also avoids dividing by zero.
    const double t = n <= 1 ? 0.5 : static_cast<double>(i) / static_cast<double>(n - 1);
    const double at = t * (anchors.size() - 1);
    // The last wavelength has at = 4; holding k at 3 gives f = 1 and keeps k + 1 within the
    // anchors.
    const std::size_t k = std::min(static_cast<std::size_t>(at), anchors.size() - 2);
    const double f = at - static_cast<double>(k);
    char text[8];
    int c[3];
    for (std::size_t j = 0; j < 3; ++j) {
        c[j] = static_cast<int>(std::lround(anchors[k][j] + f * (anchors[k + 1][j] - anchors[k][j])));
    }
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c[0], c[1], c[2]);
    return text;
}

}  // namespace tolix::pupil_view
