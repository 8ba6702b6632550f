// The picture's panels by their layout, before any markup: what each one draws and where,
// checked against the geometry of the pyramid worked out here.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "tools/preview/facet_map_panel.h"
#include "tools/preview/picture_style.h"
#include "tools/preview/preview_run.h"
#include "tools/preview/sag_map_panel.h"
#include "tools/preview/spot_diagram_panel.h"

namespace {

using namespace tolix::preview;

PreviewRun run_with(void (*change)(PreviewOptions&)) {
    HostSession host;
    PreviewOptions o = default_options(surface_defaults(host));
    o.beam.rays_across = 21;
    change(o);
    return run_preview(host, settled(o), {}, {});
}

std::string legend_text(const std::vector<LegendEntry>& legend) {
    std::string text;
    for (const LegendEntry& e : legend) {
        text += e.label + "\n";
    }
    return text;
}

TEST(SagMapPanel, TheApexEndOfTheRangeIsZero) {
    // Rising facets: the sag runs from 0 at the apex up to tan 10° at the aperture's edge;
    // falling ones down from 0. The cells' centres never lie on the apex itself.
    const PreviewRun rising = run_with([](PreviewOptions&) {});
    const PreviewRun falling = run_with([](PreviewOptions& o) { o.angles.base_angle = {-10, -10, -10, -10}; });
    const SagMapLayout up = sag_map_layout(rising.sag, rising.setup.geometry, PictureSize{}.panel(1));
    const SagMapLayout down = sag_map_layout(falling.sag, falling.setup.geometry, PictureSize{}.panel(1));
    EXPECT_EQ(up.legend[0].label.rfind("sag from 0 at the apex to 0.17", 0), 0u) << up.legend[0].label;
    EXPECT_EQ(down.legend[0].label.rfind("sag from -0.17", 0), 0u) << down.legend[0].label;
    EXPECT_NE(down.legend[0].label.find(" to 0 at the apex"), std::string::npos) << down.legend[0].label;
    // The colour scale runs from 0 in round steps past tan 10°, or down to below -tan 10°.
    EXPECT_EQ(up.scale_ticks.front().label, "0");
    EXPECT_EQ(down.scale_ticks.back().label, "0");
    const double edge = std::tan(10.0 * 3.141592653589793 / 180.0) * (1.0 - 1.0 / 80.0);
    EXPECT_GE(up.scale_high, edge);
    EXPECT_LE(down.scale_low, -edge);
    // Every cell of a square aperture is drawn, in one colour step or another.
    std::size_t cells = 0;
    for (const auto& step : up.level_cells) {
        for (const CellRect& c : step) {
            cells += static_cast<std::size_t>((c.right - c.left) / 500);  // cells of 5 pixels
        }
    }
    EXPECT_EQ(cells, 80u * 80u);
}

TEST(FacetMapPanel, TheRayUnderAPointIsTheNearestGridPoint) {
    const PreviewRun run = run_with([](PreviewOptions& o) { o.angles.cross_tilt[0] = 5.0; });
    const FacetMapLayout map = facet_map_layout(run.setup, run.beam, PictureSize{}.panel(0));
    const PlotFrame& f = map.frame;
    const BeamLayout& beam = run.setup.beam;
    for (const auto& [row, column] : {std::pair{10, 17}, {3, 10}, {15, 2}, {0, 0}, {20, 20}}) {
        // The ray's own point, and a point a third of a pitch off it.
        const double x = grid_coordinate(beam, column);
        const double y = grid_coordinate(beam, row);
        for (const double off : {0.0, grid_pitch(beam) / 3.0}) {
            const auto found = ray_under(map, beam, f.px(x + off), f.py(y - off));
            ASSERT_TRUE(found) << row << "," << column;
            EXPECT_EQ(found->row, row);
            EXPECT_EQ(found->column, column);
        }
    }
    EXPECT_FALSE(ray_under(map, beam, f.left - 1.0, f.top + 10.0));
    EXPECT_FALSE(ray_under(map, beam, f.left + 10.0, f.bottom() + 1.0));
}

TEST(FacetMapPanel, EachFacetsLabelSitsInItsSector) {
    const PreviewRun run = run_with([](PreviewOptions&) {});
    const FacetMapLayout map = facet_map_layout(run.setup, run.beam, PictureSize{}.panel(0));
    ASSERT_EQ(map.labels.size(), 4u);
    const double cx = map.frame.px(0.0);
    const double cy = map.frame.py(0.0);
    // Facet 1 on the +x side, 2 on +y (up in the picture), 3 on -x, 4 on -y.
    const double sides[4][2] = {{1, 0}, {0, -1}, {-1, 0}, {0, 1}};
    for (const FacetMapLayout::Label& l : map.labels) {
        const double dx = l.x - cx;
        const double dy = l.y - cy;
        const auto& side = sides[l.facet - 1];
        EXPECT_GT(dx * side[0] + dy * side[1], 0.8 * std::hypot(dx, dy)) << "facet " << l.facet;
    }
    EXPECT_EQ(map.ridges.size(), 4u);
    EXPECT_NE(legend_text(map.legend).find("facet 1: "), std::string::npos);
}

TEST(SpotDiagramPanel, LegendsCountAndPlaceTheSpots) {
    const PreviewRun one = run_with([](PreviewOptions& o) { o.beam.rays_across = 1; });
    const SpotDiagramLayout single = spot_diagram_layout(one.setup, one.beam, PictureSize{}.panel(2), 680.0);
    const std::string text = legend_text(single.legend);
    EXPECT_NE(text.find(": 1 ray, centroid"), std::string::npos) << text;
    EXPECT_EQ(text.find("1 rays"), std::string::npos) << text;

    // The default spots: each centroid's two coordinates with the same decimals.
    const PreviewRun run = run_with([](PreviewOptions&) {});
    const SpotDiagramLayout spots = spot_diagram_layout(run.setup, run.beam, PictureSize{}.panel(2), 680.0);
    for (const LegendEntry& e : spots.legend) {
        const std::size_t open = e.label.find("centroid (");
        if (open == std::string::npos) {
            continue;
        }
        const std::string inside = e.label.substr(open + 10, e.label.find(')') - open - 10);
        const std::string x = inside.substr(0, inside.find(','));
        const std::string y = inside.substr(inside.find(", ") + 2);
        EXPECT_EQ(x.size() - x.find('.'), y.size() - y.find('.')) << e.label;
    }
    EXPECT_EQ(spots.spots.size(), 4u);
    EXPECT_TRUE(spots.insets.empty());
    // A distant screen: the spots are too small to see and get an inset each.
    const PreviewRun far = run_with([](PreviewOptions& o) { o.screen_distance = 1000.0; });
    EXPECT_EQ(spot_diagram_layout(far.setup, far.beam, PictureSize{}.panel(2), 680.0).insets.size(), 4u);
}

}  // namespace
