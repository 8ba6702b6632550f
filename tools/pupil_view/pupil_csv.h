// The pupil view's answers as CSV, one number a line: what `tolix-preview pupils --csv`
// writes. Columns: section,facet,other_facet,wavelength_um,index,quantity,value; a field that
// does not apply is empty, and so is a value that does not exist (a missing pupil's centre).
//
// Sections: pupil (per facet and wavelength), separation (facet, other_facet, wavelength),
// band_motion (facet), share (facet), sweep (index: the row of the response curve; tip, sx,
// sy), modulation, simulator, solver, tolerance (facet), tolerance_separation (facet,
// other_facet), draw (facet, index: the draw; offset_x_px, offset_y_px), warning (its kind
// as the quantity, its sentence as the value).
#pragma once

#include <string>

#include "tools/pupil_view/pupil_run.h"

namespace tolix::pupil_view {

using namespace kit;

inline constexpr const char* pupil_csv_header = "section,facet,other_facet,wavelength_um,index,quantity,value\n";

std::string pupil_csv(const PupilRun& run);

}  // namespace tolix::pupil_view
