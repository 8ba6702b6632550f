#include "tools/pupils/thin_lens.h"

namespace tolix::pupils {

double thin_lens_focal_length(const BenchModel& m, double pupil_px) {
    const double image = pupil_px * m.detector.pixel;
    if (telecentric(m.light)) {
        return image * m.light.f_number;  // the pupil at infinity: f/N across in the focal plane
    }
    const double u = bench_layout(m).reduced_pupil_to_lens;
    return u * image / (m.light.pupil_diameter + image);
}

}  // namespace tolix::pupils
