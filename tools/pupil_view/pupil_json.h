// The pupil view's answers as one JSON object: what `tolix-preview pupils --json` writes, and
// what the page shows its numbers from. Scripts rely on its field names:
//
//   options         every option of the bench as the run used it, by its name
//   module          the module's description; wavelengths_um, centre_wavelength_um
//   layout          where the pupil, the lens and the detector stand (z in mm)
//   pupils          one entry per wavelength and facet: facet, wavelength_um, missing,
//                   centre_mm and centre_px [x, y] (the centre ray), centroid_mm, centroid_px,
//                   diameter_mm, diameter_px, extent_mm, rays, lost {missed,
//                   totally_reflected, off_detector, other_facet}, outline_mm
//   separations     per wavelength 1-3, 2-4, 1-2, 2-3, 3-4, 4-1: facets, opposite,
//                   wavelength_um, centre_mm, centre_px, gap_mm, gap_px
//   band_motion_px  per facet
//   modulation      radius_lambda_over_d, radius_mm, wavelength_um, points, shares per
//                   facet, sweep as rows of [tip, Sx, Sy], slope_x, slope_y
//   simulator       the numbers to enter in a Fourier-optics pyramid simulator
//   solver          when a separation is asked for
//   tolerance       when the Monte Carlo is asked for
//   warnings        kind, facet, other_facet, wavelength_um, rays, gap_px, reason, text
//
// Detector coordinates from the detector's centre, x and y as the pyramid's (facet 1 on +x);
// a number that does not exist (a missing pupil's centre) is null.
#pragma once

#include <string>

#include "tools/pupil_view/pupil_run.h"

namespace tolix::pupil_view {

using namespace kit;

std::string pupil_json(const PupilRun& run);

}  // namespace tolix::pupil_view
