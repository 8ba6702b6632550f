// A ray that misses the pyramid by a hair, so that only the jittered retry can hit it.
#pragma once

#include "hostside/buffers/host_buffers.h"
#include "hostside/plain/plain_reference.h"
#include "optics/facet_model.h"

namespace tolix::testing {

struct NearMiss {
    optics::PyramidAngles angles;
    optics::Vector3 start;
    optics::Vector3 direction;
    optics::Pyramid pyramid;
};

// Base angles 60 and a ray leaning towards +x: facet 1's plane is never met, so starts on
// facet 1's side miss. The start sits `beyond` past the edge of the hit region along x.
inline NearMiss near_miss(double beyond) {
    NearMiss m{uniform_base_angles(60.0), {}, {0.6, 0.0, 0.8}, {}};
    m.pyramid = plain::build_pyramid(m.angles);
    auto hits = [&m](double x) {
        return plain::intersect_pyramid({x, 0.5, 0.0}, m.direction, m.pyramid).hit_facet != 0;
    };
    double hit_x = -1.0;
    double miss_x = 1.0;
    for (int i = 0; i < 100; ++i) {
        const double mid = 0.5 * (hit_x + miss_x);
        (hits(mid) ? hit_x : miss_x) = mid;
    }
    m.start = {miss_x + beyond, 0.5, 0.0};
    return m;
}

}  // namespace tolix::testing
