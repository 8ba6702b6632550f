// The picture's panels by their layout, before any markup: what each one draws and where,
// checked against the geometry of the pyramid worked out here.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tools/beam_view/facet_map_panel.h"
#include "tools/beam_view/picture_style.h"
#include "tools/beam_view/preview_run.h"
#include "tools/beam_view/sag_map_panel.h"
#include "tools/beam_view/spot_diagram_panel.h"
#include "tools/beam_view/svg_picture.h"

namespace {

using namespace tolix::kit;
using namespace tolix::beam;
using namespace tolix::beam_view;

PreviewRun run_with(void (*change)(PreviewOptions&)) {
    HostSession host;
    PreviewOptions o = default_options(host.module_defaults());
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

TEST(FacetMapPanel, EachRidgeIsLabelledWithItsTwoFacets) {
    // The default pyramid's sectors are the quarters x >= |y| (facet 1), y >= |x| (2), and
    // so on: ridge 1|2 runs along x = y > 0, 2|3 along -x = y > 0, 3|4 along x = y < 0, 4|1
    // along x = -y > 0.
    const PreviewRun run = run_with([](PreviewOptions&) {});
    const FacetMapLayout map = facet_map_layout(run.setup, run.beam, PictureSize{}.panel(0));
    const double quadrants[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    ASSERT_EQ(map.ridge_labels.size(), 4u);
    for (std::size_t k = 0; k < 4; ++k) {
        const FacetMapLayout::RidgeLabel& l = map.ridge_labels[k];
        EXPECT_EQ(l.text, std::to_string(k + 1) + "|" + std::to_string((k + 1) % 4 + 1));
        const double x = map.frame.world_x(l.x);
        const double y = map.frame.world_y(l.y);
        EXPECT_NEAR(x, quadrants[k][0] * std::fabs(y), 1e-9) << l.text;
        EXPECT_GT(x * quadrants[k][0], 0.5) << l.text;  // near the plot's edge, inside it
        EXPECT_LT(x * quadrants[k][0], 1.0) << l.text;
    }
    // Angle B2 = -10: facet 2 falls towards +y, so its plane z = -y tan 10 meets facet 1's,
    // z = x tan 10, along x = -y: ridge 1|2 has swung over to the -x side, past ridge 2|3.
    const PreviewRun crossed = run_with([](PreviewOptions& o) { o.angles.base_angle[1] = -10.0; });
    const FacetMapLayout cross_map = facet_map_layout(crossed.setup, crossed.beam, PictureSize{}.panel(0));
    ASSERT_EQ(cross_map.ridge_labels.size(), 4u);
    const FacetMapLayout::RidgeLabel& l = cross_map.ridge_labels[0];
    EXPECT_EQ(l.text, "1|2");
    EXPECT_NEAR(cross_map.frame.world_x(l.x), -cross_map.frame.world_y(l.y), 1e-9);
    EXPECT_LT(cross_map.frame.world_x(l.x), -0.5);
}

TEST(FacetMapPanel, EveryRetryIsRingedOnARidgeAndACloseUpShowsIt) {
    // The default beam of 101 rays across: a few ridge rays fall into a crack between two
    // sectors by rounding and are taken by the retry. Each lies on a diagonal, |x| = |y|.
    const PreviewRun run = run_with([](PreviewOptions& o) { o.beam.rays_across = 101; });
    ASSERT_GT(run.beam.retried_hits, 0);
    const FacetMapLayout map = facet_map_layout(run.setup, run.beam, PictureSize{}.panel(0));
    ASSERT_EQ(map.retried.size(), static_cast<std::size_t>(run.beam.retried_hits));
    for (const FacetMapLayout::Ring& r : map.retried) {
        EXPECT_NEAR(std::fabs(map.frame.world_x(r.x)), std::fabs(map.frame.world_y(r.y)), 1e-9);
    }
    // A close-up about the first of them shows a tenth of the beam's width around it.
    const double x = map.frame.world_x(map.retried[0].x);
    const double y = map.frame.world_y(map.retried[0].y);
    const FacetMapLayout close = facet_map_layout(run.setup, run.beam, PictureSize{}.panel(0), MapView{10.0, x, y});
    EXPECT_NEAR(close.frame.span, map.frame.span / 10.0, 1e-12);
    EXPECT_NEAR(close.frame.world_x(close.retried[0].x), x, 1e-9);
    EXPECT_NEAR(close.frame.px(x), close.frame.left + 0.5 * close.frame.size, 1e-6);
    EXPECT_GT(close.ring_radius, map.ring_radius);
    EXPECT_NE(close.title.find("close-up"), std::string::npos) << close.title;
    for (const FacetMapLayout::Label& label : close.labels) {  // the facets' numbers stay in the plot
        EXPECT_GT(label.x, close.frame.left);
        EXPECT_LT(label.x, close.frame.right());
    }
}

TEST(PlotFrame, WrappedTextFitsAndKeepsItsParenthesesWhole) {
    const std::string text = "facet 1: 2597 rays, centroid (-0.4946, -0.0007), rms radius 0.4815";
    for (const double width : {600.0, 390.0, 200.0, 90.0}) {
        const std::vector<std::string> lines = wrap_text(text, width, 12.0, false, {", ", " "});
        std::string joined;
        for (const std::string& line : lines) {
            EXPECT_TRUE(text_width(line, 12.0, false) <= width || line.find(' ') == std::string::npos ||
                        line.front() == '(')
                << width << ": '" << line << "'";
            EXPECT_EQ(std::count(line.begin(), line.end(), '('), std::count(line.begin(), line.end(), ')')) << line;
            joined += line;
        }
        // Nothing lost but the separators where the lines break.
        std::string letters = text;
        std::erase_if(letters, [](char c) { return c == ' ' || c == ','; });
        std::erase_if(joined, [](char c) { return c == ' ' || c == ','; });
        EXPECT_EQ(joined, letters) << width;
        EXPECT_EQ(lines.size() == 1, width == 600.0) << width;
    }
}

// Every text a picture writes lies inside the picture and inside its own panel.
void expect_fits(const PictureLayout& p, const std::string& what) {
    const double width = p.size.width();
    for (const HeadingLine& h : p.heading) {
        EXPECT_LE(20.0 + text_width(h.text, h.font_px, h.bold), width - 20.0) << what << ": " << h.text;
    }
    for (std::size_t i = 0; i < p.panels.size(); ++i) {
        const PanelPlace place = p.size.panel(static_cast<int>(i));
        const double right = place.left + place.width;
        const PanelKind k = p.panels[i];
        const std::vector<LegendEntry>& legend = k == PanelKind::facet_map ? p.facet_map.legend
                                                 : k == PanelKind::sag_map ? p.sag_map.legend
                                                                           : p.spot_diagram.legend;
        const std::vector<std::string>& title = k == PanelKind::facet_map ? p.facet_map.title_lines
                                                : k == PanelKind::sag_map ? p.sag_map.title_lines
                                                                          : p.spot_diagram.title_lines;
        for (const LegendEntry& e : legend) {
            EXPECT_LE(e.x + 17.0 + text_width(e.label), right) << what << ": " << e.label;
            EXPECT_LE(e.y, p.height) << what << ": " << e.label;
        }
        for (const std::string& line : title) {
            EXPECT_LE(place.left + place.plot_left + text_width(line, panel_title_px, true), right) << what << ": " << line;
        }
        EXPECT_GE(place.plot_top - panel_title_line * static_cast<double>(title.size()), p.heading.back().y) << what;
    }
}

TEST(PictureLayout, EveryTextFitsThePictureItIsDrawnFor) {
    struct Case {
        const char* what;
        void (*change)(PreviewOptions&);
        double width;
    };
    const Case cases[] = {
        {"the default: three panels of 540", [](PreviewOptions&) {}, 1620.0},
        {"two panels of 480, a long title",
         [](PreviewOptions& o) {
             o.panels = {PanelKind::sag_map, PanelKind::spot_diagram};
             o.panel_width = 480;
             o.title = "Facet 1 cross-tilted by dT1 = +8\u00b0: it falls towards +y, and its image moves that way too";
             o.angles.cross_tilt[0] = 8.0;
         },
         960.0},
        {"one panel of 400, a close-up", [](PreviewOptions& o) {
             o.panels = {PanelKind::facet_map};
             o.panel_width = min_panel_width;
             o.map_zoom = 8.0;
             o.angles.base_angle = {12.25, -3.125, 10.5, 11.75};
             o.beam.tilt_x = -1.5;
             o.beam.tilt_y = 2.25;
         },
         400.0},
        {"the spot diagram alone, far away: its insets", [](PreviewOptions& o) {
             o.panels = {PanelKind::spot_diagram};
             o.panel_width = min_panel_width;
             o.screen_distance = 1000.0;
         },
         400.0},
    };
    for (const Case& c : cases) {
        const PreviewRun run = run_with(c.change);
        const PictureLayout p = picture_layout(run);
        EXPECT_EQ(p.size.width(), c.width) << c.what;
        EXPECT_EQ(p.panels.size(), run.options.panels.size()) << c.what;
        expect_fits(p, c.what);
        for (const SpotDiagramLayout::Inset& inset : p.spot_diagram.insets) {
            EXPECT_LE(inset.frame.right(), c.width) << c.what;
            EXPECT_LE(inset.frame.bottom(), p.height) << c.what;
        }
    }
}

}  // namespace
