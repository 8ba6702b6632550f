// The bench seen from the side, for its picture: the rays of the pupils of facets 1 and 3
// from the pupil through the stack and the lens to the detector, at the centre wavelength:
// each pupil's centre ray and the two rays from the pupil's edge in the plane that cuts
// those two facets through their middles, the plane through the axis at the pyramid's turn
// (y = 0 unturned; in the square, the diagonal through pupils 1 and 3, where both pupils'
// rays lie whole).
#pragma once

#include <vector>

#include "tools/pupils/stack_tracer.h"

namespace tolix::pupils {

struct SideRay {
    int facet;
    double pupil_x;          // where it leaves the pupil, along the plane
    RayLoss loss;
    std::vector<Vec3> path;  // the points it passes, as far as it gets, in the plane's frame:
                             // x along the plane (towards facet 1), y across it, z along the axis
};

std::vector<SideRay> side_view_rays(const BenchModel& model);

}  // namespace tolix::pupils
