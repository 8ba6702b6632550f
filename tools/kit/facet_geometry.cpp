#include "tools/kit/facet_geometry.h"

#include <cmath>
#include <cstddef>

namespace tolix::kit {

namespace {

// The surface converts degrees with this value of pi; matching it keeps the labels exact.
constexpr double surface_pi = 3.141592654;
constexpr double radians(double degrees) { return (degrees / 180.0) * surface_pi; }

// The surface never tilts a facet by less than 1e-9 degrees.
double floored_tilt(double base_angle, double base_offset) {
    const double floor = radians(1e-9);
    const double tilt = radians(base_angle) + radians(base_offset);
    if (tilt == 0.0) {
        return floor;
    }
    if (std::fabs(tilt) <= floor) {
        return std::copysign(floor, tilt);
    }
    return tilt;
}

}  // namespace

FacetGeometry facet_geometry(const SurfaceAngles& angles) {
    FacetGeometry g{};
    for (std::size_t k = 0; k < 4; ++k) {
        const double t = floored_tilt(angles.base_angle[k], angles.base_offset[k]);
        const double d = radians(angles.cross_tilt[k]);
        // Facet 1 rises towards +x; each next facet is the one before turned a quarter turn
        // counterclockwise about z.
        const Vec3 first{-(std::cos(d) * std::sin(t)), std::sin(d), std::cos(t) * std::cos(d)};
        Vec3 n = first;
        for (std::size_t turn = 0; turn < k; ++turn) {
            n = {-n.y, n.x, n.z};
        }
        g.normals[k] = n;
    }
    // The sectors lie on the facets' own sides when facet 1 rises towards +x; a falling
    // facet 1 mirrors all four through the apex.
    const double orient = g.normals[0].x <= 0.0 ? 1.0 : -1.0;
    for (std::size_t k = 0; k < 4; ++k) {
        g.ridges[k] = orient * cross(g.normals[k], g.normals[(k + 1) % 4]);
    }
    return g;
}

int facet_of_normal(const FacetGeometry& geometry, Vec3 reported_normal) {
    const Vec3 n = -reported_normal;
    int best = 1;
    double best_distance = INFINITY;
    for (std::size_t k = 0; k < 4; ++k) {
        // Squared distance, not a dot product: nearly level facets differ by 1e-11 in
        // x and y, which a dot product near 1 cannot resolve.
        const Vec3 e = n - geometry.normals[k];
        const double distance = dot(e, e);
        if (distance < best_distance) {
            best_distance = distance;
            best = static_cast<int>(k) + 1;
        }
    }
    return best;
}

}  // namespace tolix::kit
