/*
 * Builds the picture in two stages: picture_layout places the three panels and settles the total
 * height, then draw_picture writes the SVG from that layout. The run is still needed in the second
 * stage for the texts of the heading. The panels are drawn into a writer of their own, whose
 * markup is put into the document after the definitions, background and heading.
 */
#include "tools/preview/svg_picture.h"

#include "tools/preview/number_text.h"
#include "tools/preview/summary_table.h"

namespace tolix::preview {

namespace {

std::string list_of(const std::array<double, 4>& values) {
    return number_text::general(values[0]) + ", " + number_text::general(values[1]) + ", " +
           number_text::general(values[2]) + ", " + number_text::general(values[3]);
}

}  // namespace

PictureLayout picture_layout(const PreviewRun& run, const PictureSize& size) {
    // The height starts at 0 because it depends on the spot diagram's insets, which are known only
    // once this initialiser has finished. The next line then adds the inset row only if there are
    // any. Layout and run must belong together when both go to draw_picture.
    PictureLayout p{size,
                    facet_map_layout(run.setup, run.beam, size.panel(0)),
                    sag_map_layout(run.sag, run.setup.geometry, size.panel(1)),
                    spot_diagram_layout(run.setup, run.beam, size.panel(2), size.height()),
                    0.0};
    p.height = size.height() + (p.spot_diagram.insets.empty() ? 0.0 : size.inset_row_height());
    return p;
}

std::string draw_picture(const PreviewRun& run, const PictureLayout& layout) {
    SvgWriter body;
    draw_facet_map(body, layout.facet_map);
    draw_sag_map(body, layout.sag_map);
    draw_spot_diagram(body, layout.spot_diagram);
    const double height = layout.height;
    const PictureSize& size = layout.size;

    const PreviewOptions& o = run.options;
    const BeamLayout& beam = run.setup.beam;
    // Empty for ordinary refraction, in which case the title ends after the two indices without
    // brackets.
    const std::string kind = index_kind(o);
    const std::string title = "tolix-preview: " + run.answers.description + ", index " +
                              number_text::general(o.index_before) + " \u2192 " + number_text::general(o.index_after) +
                              (kind.empty() ? "" : " (" + kind + ")");
    const std::string angles = "angles in degrees: B1..B4 = " + list_of(o.angles.base_angle) +
                               " \u00b7 dB1..dB4 = " + list_of(o.angles.base_offset) +
                               " \u00b7 dT1..dT4 = " + list_of(o.angles.cross_tilt);
    const std::string beam_text =
        std::string(beam.shape == BeamShape::square ? "square" : "round") + " beam, width " +
        number_text::general(beam.width) + ", " + std::to_string(beam.rays_across) + " \u00d7 " +
        std::to_string(beam.rays_across) + " grid, " + number_text::count(run.beam.rays, "ray") + " traced, tilt " +
        number_text::general(beam.tilt_x) + "\u00b0 in x, " + number_text::general(beam.tilt_y) +
        "\u00b0 in y; screen at z = " + number_text::general(screen_z(run.setup));

    // Casting drops any fraction, so a height of 700.5 becomes 700. The same whole numbers go into
    // the size and the viewBox, which keeps one drawing unit equal to one pixel.
    const long width = static_cast<long>(size.width);
    const long height_px = static_cast<long>(height);
    const std::string view_box = "0 0 " + std::to_string(width) + " " + std::to_string(height_px);
    SvgWriter svg;
    svg.raw("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    svg.open("svg", {{"xmlns", "http://www.w3.org/2000/svg"}, {"width", width}, {"height", height_px},
                     {"viewBox", Trusted{view_box}}, {"font-family", "DejaVu Sans, Helvetica, Arial, sans-serif"},
                     {"font-size", "12"}})
        .line();
    svg.text("title", {}, title + "; " + angles).line();
    // A 6 by 6 tile turned by 45 degrees, so that its upright line becomes slanted hatching. The
    // line is 2 wide but centred on the tile's edge, so only the inner half shows. The tile is
    // measured in user space and keeps its size whatever shape it fills.
    svg.open("defs").open("pattern", {{"id", "hatch-tir"}, {"width", "6"}, {"height", "6"},
                                      {"patternUnits", "userSpaceOnUse"}, {"patternTransform", "rotate(45)"}});
    svg.leaf("rect", {{"width", "6"}, {"height", "6"}, {"fill", "#000"}, {"fill-opacity", "0.15"}});
    svg.leaf("line", {{"x1", "0"}, {"y1", "0"}, {"x2", "0"}, {"y2", "6"}, {"stroke", "#000"}, {"stroke-width", "2"}});
    svg.close("pattern").close("defs").line();
    // SVG paints in document order, so the background has to come before the heading and the
    // panels or it would cover them.
    svg.leaf("rect", {{"width", "100%"}, {"height", "100%"}, {"fill", "white"}}).line();
    svg.open("g", {{"class", "heading"}, {"fill", "#111"}}).line();
    svg.text("text", {{"x", "20"}, {"y", "34"}, {"font-size", "20"}, {"font-weight", "bold"}}, title).line();
    svg.text("text", {{"x", "20"}, {"y", "60"}, {"font-size", "14"}}, angles).line();
    svg.text("text", {{"x", "20"}, {"y", "82"}, {"font-size", "14"}}, beam_text).line();
    svg.close("g").line();
    // Goes in as it is, being finished markup already; written as text, its tags would have to
    // appear as characters.
    svg.raw(body.markup());
    svg.close("svg").line();
    return svg.take();
}

}  // namespace tolix::preview
