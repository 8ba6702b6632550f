// The pupil view's picture: one self-contained SVG with a heading (what was asked, the
// bench) and its panels, each laid out first (detector_panel.h, motion_panel.h,
// response_panel.h, tolerance_panel.h, bench_panel.h) and then drawn from its layout.
//
//   <g id="detector">   the pupils on the detector, coloured by wavelength
//   <g id="motion">     each pupil's movement across the band
//   <g id="response">   the modulated response to a tip
//   <g id="tolerance">  the Monte Carlo's misregistration, when it was run
//   <g id="bench">      the bench from the side
//
// All of them two to a row (the bench across the whole width), or one alone, 960 pixels
// wide. The page shows the panels as pictures of their own, side by side where there is
// room.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/pupil_view/bench_panel.h"
#include "tools/pupil_view/detector_panel.h"
#include "tools/pupil_view/motion_panel.h"
#include "tools/pupil_view/pupil_run.h"
#include "tools/pupil_view/response_panel.h"
#include "tools/pupil_view/tolerance_panel.h"

namespace tolix::pupil_view {

using namespace kit;

inline constexpr double pupil_panel_width = 640.0;  // two to a row, and each of the page's panels
inline constexpr double single_panel_width = 960.0;  // a picture of one panel

struct PupilPictureLayout {
    double width;
    double height;
    std::string title;                 // what was asked: the options that differ from the defaults
    std::vector<std::string> titles;   // the title in lines that fit the width
    std::vector<std::string> heading;  // the bench, in lines below it
    std::optional<DetectorPanelLayout> detector;
    std::optional<MotionPanelLayout> motion;
    std::optional<ResponsePanelLayout> response;
    std::optional<TolerancePanelLayout> tolerance;
    std::optional<BenchPanelLayout> bench;
};

PupilPictureLayout pupil_picture_layout(const PupilRun& run);
std::string draw_pupil_picture(const PupilRun& run, const PupilPictureLayout& layout);

inline std::string pupil_picture(const PupilRun& run) { return draw_pupil_picture(run, pupil_picture_layout(run)); }

// Each panel of the picture as an SVG of its own, pupil_panel_width wide, with no heading:
// the page's panels.
struct PanelPicture {
    std::string name;  // as the panel's id
    std::string svg;
};
std::vector<PanelPicture> pupil_panel_pictures(const PupilRun& run);

}  // namespace tolix::pupil_view
