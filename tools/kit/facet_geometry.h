// Which facet a traced ray hit, and where the ridges run: the tools' own picture of the
// pyramid, computed from the twelve angles for labelling and drawing only.
//
// The module reports the negated normal of the facet it hit, not the facet's number. The
// tools compute the four facet normals from the angles the way the surface defines
// them and labels a hit with the facet whose normal is nearest to the reported one (the
// lower number when two facets share a normal: they are then one and the same plane).
#pragma once

#include <array>

#include "tools/kit/geometry.h"

namespace tolix::kit {

// The twelve angles in degrees, index 0 for facet 1, as the host's tables hold them.
struct SurfaceAngles {
    std::array<double, 4> base_angle;   // param[0..3]
    std::array<double, 4> base_offset;  // extra[1..4]
    std::array<double, 4> cross_tilt;   // extra[5..8]
};

struct FacetGeometry {
    std::array<Vec3, 4> normals;  // facets 1..4, each pointing towards +z for angles inside ±90°
    std::array<Vec3, 4> ridges;   // ridges[k] is shared by facets k+1 and k+2 (the last by 4 and 1),
                                  // pointing from the apex along the edge of their sectors
};

FacetGeometry facet_geometry(const SurfaceAngles& angles);

// 1..4: the facet whose normal is nearest to -reported_normal.
int facet_of_normal(const FacetGeometry& geometry, Vec3 reported_normal);

}  // namespace tolix::kit
