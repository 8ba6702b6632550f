// The pupil bench's answer as Python objects: dicts with the field names of
// `tolix-preview pupils --json` (tools/pupil_view/pupil_json.h), their numbers in numpy arrays
// indexed by wavelength and facet. Every number is the bench's double as it is; a number that
// does not exist (a missing pupil's centre) is NaN, where the JSON writes null.
#pragma once

#include <pybind11/pybind11.h>

#include <string>

#include "tools/pupil_view/pupil_view_options.h"
#include "tools/pupils/pupil_bench.h"

namespace tolix::python::pupils {

// W wavelengths, 4 facets, 6 pairs, D draws:
//   module, options (by option name), wavelengths_um (W,), centre_wavelength_um,
//   focus_from_apex_mm (W,)
//   stack [{kind, z_mm, before, after, mirror}], layout {...}
//   pupils {facet, wavelength_um, missing (W, 4); centre_mm, centre_px, centroid_mm,
//           centroid_px, extent_mm (W, 4, 2); diameter_mm, diameter_px, rays (W, 4);
//           lost {missed, totally_reflected, off_detector, other_facet} (W, 4);
//           outline_mm: W lists of 4 arrays (K, 2)}
//   separations {facets (W, 6, 2); opposite, wavelength_um, centre_mm, centre_px, gap_mm, gap_px (W, 6)}
//   band_motion_px (4,)
//   modulation {radius_lambda_over_d, radius_mm, wavelength_um, points, shares (4,),
//               sweep (T, 3) of [tip, Sx, Sy], slope_x, slope_y}
//   simulator {wavelength_um, pupil_diameter_px, separation_px, modulation_lambda_over_d}
//   solver None or {separation_px, base_angle None or {...}, glass_pair None or {...}, target,
//          target_px, pupil_px, focal_length None or {...}, rounds, angles_focal_length_mm, solved
//          {option: value}, applied, fit None or {fits, pupil_px, gap_px, span_px (2,)}}
//   tolerance None or {draws, draws_done, stopped, seed, sigma_*, pupils {facet, nominal_px
//             (4, 2), rms_px, p95_px, missing_draws (4,)}, separations {facets (6, 2),
//             nominal_px, mean_px, sd_px, min_px, max_px (6,)}, offsets_px (4, D, 2)}
//   warnings [{kind, facet, other_facet, wavelength_um, rays, gap_px, reason, text, pupil_px,
//             span_px (2,), detector_px (2,)}]
pybind11::dict answer_object(const std::string& description, const pupil_view::PupilViewOptions& options,
                             const tolix::pupils::BenchAnswer& answer);

}  // namespace tolix::python::pupils
