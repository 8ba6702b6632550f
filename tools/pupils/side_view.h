// The bench seen from the side, for its picture: the rays of the pupils of facets 1 and 3
// (the two facets the plane y = 0 cuts) from the pupil through the stack and the lens to the
// detector, at the centre wavelength: each pupil's centre ray and the two rays from the
// pupil's edge in that plane.
#pragma once

#include <vector>

#include "tools/pupils/stack_tracer.h"

namespace tolix::pupils {

struct SideRay {
    int facet;
    double pupil_x;          // where it leaves the pupil, along x
    RayLoss loss;
    std::vector<Vec3> path;  // the points it passes, as far as it gets
};

std::vector<SideRay> side_view_rays(const BenchModel& model);

}  // namespace tolix::pupils
