#include "tools/pupils/thin_lens.h"

namespace tolix::pupils {

double thin_lens_focal_length(const BenchModel& m, double pupil_px) {
    const double u = bench_layout(m).reduced_pupil_to_lens;
    const double image = pupil_px * m.detector.pixel;
    return u * image / (m.light.pupil_diameter + image);
}

}  // namespace tolix::pupils
