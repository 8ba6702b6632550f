/*
 * Builds the picture in two passes: pupil_picture_layout wraps the heading, gives each panel a box
 * and learns its height, then draw_pupil_picture writes the SVG from that layout. The split is
 * needed because the SVG's opening tag states the total height, which is known once the last panel
 * is laid out. pupil_panel_pictures follows the same order for one panel at a time, each in an SVG
 * of its own.
 */
#include "tools/pupil_view/pupil_picture.h"

#include <algorithm>

#include "tools/pupil_view/pupil_tables.h"

namespace tolix::pupil_view {

namespace {

constexpr double heading_line = 20.0;
constexpr double margin = 12.0;
// The heading is wrapped at these two sizes but drawn with the literal font sizes 18 and 13 in
// draw_pupil_picture. They must change together, or lines will no longer fit the width they were
// cut for.
constexpr double title_size = 18.0;
constexpr double fact_size = 13.0;

// A heading's line cut into lines that fit the picture's width at this font size (in DejaVu
// Sans, or its bold): at the options ("--name value" stays together) where it has them, else
// at its spaces.
std::vector<std::string> wrapped(const std::string& text, double width, double font_size, bool bold) {
    const bool options = text.find(" --") != std::string::npos;
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start < text.size()) {
        // Searching from start + 1 skips the space that begins the current piece; from start it
        // would find that space again and never advance. "a --b 1 --c 2" gives "a", " --b 1" and "
        // --c 2".
        std::size_t end = options ? text.find(" --", start + 1) : text.find(' ', start + 1);
        if (end == std::string::npos) {
            end = text.size();
        }
        pieces.push_back(text.substr(start, end - start));
        start = end;
    }
    std::vector<std::string> lines;
    std::string line;
    for (const std::string& piece : pieces) {
        // The test for an empty line lets a piece wider than the picture stand on a line of its
        // own, uncut, and without it an empty line would be pushed first.
        if (!line.empty() && text_width(line + piece, font_size, bold) > width) {
            lines.push_back(line);
            line = piece.substr(1);  // without the space it starts with
        } else {
            line += piece;
        }
    }
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}

bool shows(PupilPanels asked, PupilPanels panel) { return asked == PupilPanels::all || asked == panel; }

// Leaves the svg element open, so the caller has to close it after drawing. Size and view box use
// the same rounded numbers, which keeps one unit equal to one pixel.
std::string open_svg(SvgWriter& svg, double width, double height) {
    const long w = std::lround(width);
    const long h = std::lround(height);
    const std::string view_box = "0 0 " + std::to_string(w) + " " + std::to_string(h);
    svg.raw("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    svg.open("svg", {{"xmlns", "http://www.w3.org/2000/svg"}, {"width", w}, {"height", h},
                     {"viewBox", Trusted{view_box}}, {"font-family", "DejaVu Sans, Helvetica, Arial, sans-serif"},
                     {"font-size", "12"}})
        .line();
    return view_box;
}

void white_ground(SvgWriter& svg) { svg.leaf("rect", {{"width", "100%"}, {"height", "100%"}, {"fill", "white"}}).line(); }

}  // namespace

PupilPictureLayout pupil_picture_layout(const PupilRun& run) {
    PupilPictureLayout p{};
    const PupilPanels asked = run.options.panels;
    const bool alone = asked != PupilPanels::all;
    p.width = alone ? single_panel_width : 2.0 * pupil_panel_width;
    p.title = "tolix-preview pupils" + (run.changed.empty() ? std::string(" (the defaults)") : " " + run.changed);
    // The heading is drawn at x = 20, so this leaves 20 on either side.
    const double room = p.width - 40.0;
    p.titles = wrapped(p.title, room, title_size, true);
    for (const std::string& fact : pupil_tables(run).facts) {
        for (std::string& line : wrapped(fact, room, fact_size, false)) {
            p.heading.push_back(std::move(line));
        }
    }
    // One title line and three facts give 12 + 4 * 20 + 16 = 108. The drawing starts at 16 and
    // steps by the same heading_line, so its last baseline is at 96, clear of the panels.
    double top = margin + heading_line * static_cast<double>(p.titles.size() + p.heading.size()) + 16.0;

    // Two to a row: each row as high as its higher panel.
    double row_top = top;
    double row_height = 0.0;
    int in_row = 0;
    const auto place = [&](double width) {
        // A new row starts when two panels stand in this one, or when one does and the next is
        // wide. The row moves down by row_height, so grew must be called for each panel before the
        // next place, or rows would overlap.
        if (in_row == 2 || (in_row == 1 && width > pupil_panel_width)) {
            row_top += row_height;
            row_height = 0.0;
            in_row = 0;
        }
        const PanelBox box{in_row * pupil_panel_width, row_top, alone ? single_panel_width : width};
        ++in_row;
        if (width > pupil_panel_width) {
            // A wide panel counts as two, so anything placed after it starts a new row.
            in_row = 2;
        }
        return box;
    };
    const auto grew = [&](double height) { row_height = std::max(row_height, height); };
    if (shows(asked, PupilPanels::detector)) {
        p.detector = detector_panel_layout(run, place(pupil_panel_width));
        grew(p.detector->height);
    }
    if (shows(asked, PupilPanels::motion)) {
        p.motion = motion_panel_layout(run, place(pupil_panel_width));
        grew(p.motion->height);
    }
    if (shows(asked, PupilPanels::response)) {
        p.response = response_panel_layout(run, place(pupil_panel_width));
        grew(p.response->height);
    }
    // Without a Monte Carlo answer no place is taken, and in the full picture the response then
    // has its row to itself.
    if (shows(asked, PupilPanels::tolerance) && run.answer.tolerance) {
        p.tolerance = tolerance_panel_layout(run, place(pupil_panel_width));
        grew(p.tolerance->height);
    }
    if (shows(asked, PupilPanels::bench)) {
        p.bench = bench_panel_layout(run, place(2.0 * pupil_panel_width));
        grew(p.bench->height);
    }
    // row_top is moved only when a new row starts, so the last row's height is still to be added.
    p.height = row_top + row_height + margin;
    return p;
}

namespace {

void draw_panels(SvgWriter& svg, const PupilPictureLayout& p) {
    if (p.detector) {
        draw_detector_panel(svg, *p.detector);
    }
    if (p.motion) {
        draw_motion_panel(svg, *p.motion);
    }
    if (p.response) {
        draw_response_panel(svg, *p.response);
    }
    if (p.tolerance) {
        draw_tolerance_panel(svg, *p.tolerance);
    }
    if (p.bench) {
        draw_bench_panel(svg, *p.bench);
    }
}

}  // namespace

std::string draw_pupil_picture(const PupilRun&, const PupilPictureLayout& p) {
    SvgWriter svg;
    // The ground is drawn before the rest because SVG paints in document order and a later one
    // would cover the panels.
    open_svg(svg, p.width, p.height);
    svg.text("title", {}, p.title).line();
    white_ground(svg);
    svg.open("g", {{"class", "heading"}, {"fill", "#111"}}).line();
    double y = margin + 4.0;
    for (const std::string& line : p.titles) {
        y += heading_line;
        svg.text("text", {{"x", "20"}, {"y", Px{y}}, {"font-size", "18"}, {"font-weight", "bold"}}, line).line();
    }
    for (const std::string& line : p.heading) {
        y += heading_line;
        svg.text("text", {{"x", "20"}, {"y", Px{y}}, {"font-size", "13"}}, line).line();
    }
    svg.close("g").line();
    draw_panels(svg, p);
    svg.close("svg").line();
    return svg.take();
}

std::vector<PanelPicture> pupil_panel_pictures(const PupilRun& run) {
    std::vector<PanelPicture> pictures;
    const PanelBox box{0.0, 0.0, pupil_panel_width};
    // The height is passed in because open_svg needs it before draw runs. draw is called at once,
    // so the layouts that the lambdas capture by reference are still alive.
    const auto picture = [&pictures](const char* name, double height, const auto& draw) {
        SvgWriter svg;
        open_svg(svg, pupil_panel_width, height);
        white_ground(svg);
        draw(svg);
        svg.close("svg").line();
        pictures.push_back({name, svg.take()});
    };
    const DetectorPanelLayout detector = detector_panel_layout(run, box);
    picture("detector", detector.height, [&](SvgWriter& s) { draw_detector_panel(s, detector); });
    const MotionPanelLayout motion = motion_panel_layout(run, box);
    picture("motion", motion.height, [&](SvgWriter& s) { draw_motion_panel(s, motion); });
    const ResponsePanelLayout response = response_panel_layout(run, box);
    picture("response", response.height, [&](SvgWriter& s) { draw_response_panel(s, response); });
    if (run.answer.tolerance) {
        const TolerancePanelLayout tolerance = tolerance_panel_layout(run, box);
        picture("tolerance", tolerance.height, [&](SvgWriter& s) { draw_tolerance_panel(s, tolerance); });
    }
    // The bench gets 640 here, half its width in the full picture, so its layout has to be made
    // anew for this box.
    const BenchPanelLayout bench = bench_panel_layout(run, box);
    picture("bench", bench.height, [&](SvgWriter& s) { draw_bench_panel(s, bench); });
    return pictures;
}

}  // namespace tolix::pupil_view
