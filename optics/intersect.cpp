#include "optics/intersect.h"

#include <array>

namespace tolix::optics {

PlaneHit intersect_plane(Vector3 start, Vector3 direction, Vector3 plane_point,
                         Vector3 plane_normal) noexcept {
    const double delta = dot(direction, plane_normal);
    // Parallel rays and rays crossing against the normal miss; a NaN delta goes on.
    if (delta < hit_tolerance) {
        return {plane_point, PlaneResult::missed};
    }
    const double lambda = dot(difference(plane_point, start), plane_normal) / delta;
    const Vector3 point{lambda * direction.x + start.x, lambda * direction.y + start.y,
                        lambda * direction.z + start.z};
    return {point, PlaneResult::met};
}

PyramidHit intersect_pyramid(Vector3 start, Vector3 direction, const Pyramid& pyramid) noexcept {
    const auto& f = pyramid.facets;
    const double s = pyramid.orient_sign;
    // ridge[k] is shared by facet k and the facet after it: ridge_12, ridge_23, ridge_34,
    // ridge_41. The facet first in the cycle 4, 1, 2, 3 stands on the left of the cross.
    const std::array<Vector3, 4> ridge{
        scale(cross(f[0].normal, f[1].normal), s),
        scale(cross(f[1].normal, f[2].normal), s),
        scale(cross(f[2].normal, f[3].normal), s),
        scale(cross(f[3].normal, f[0].normal), s),
    };

    PlaneHit first_plane{};
    for (int k = 0; k < 4; ++k) {
        const PlaneHit hit = intersect_plane(start, direction, f[k].point, f[k].normal);
        if (k == 0) {
            first_plane = hit;
        }
        if (hit.plane_missed != PlaneResult::met) {
            continue;
        }
        const Vector3 a = ridge[(k + 3) % 4];  // shared with the facet before
        const Vector3 b = ridge[k];            // shared with the facet after
        const Vector3 w = difference(hit.point, f[k].point);
        const double wa = dot(w, a);
        const double wb = dot(w, b);
        const double ab = dot(a, b);
        const double wedge_a = wa * dot(b, b) - wb * ab;
        const double wedge_b = wb * dot(a, a) - wa * ab;
        // A NaN coefficient fails, so a NaN ray never hits.
        if (wedge_a >= -hit_tolerance && wedge_b >= -hit_tolerance) {
            return {hit.point, k + 1};
        }
    }
    return {first_plane.point, no_facet};
}

}  // namespace tolix::optics
