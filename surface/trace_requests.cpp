/*
 * Intersects the prepared ray with the pyramid, tries once more from the jittered start when no
 * facet is hit, and writes the outcome into the host's ray record. A trace writes in stages, so
 * the record shows how far it came: nothing on a miss, then path length, hit point and normal once
 * a facet is hit, and the direction only after refraction succeeds. The sag answer makes the same
 * two attempts but keeps only the height of the point and reports no failure.
 */
#include "surface/trace_requests.h"

#include <cmath>

#include "optics/intersect.h"
#include "optics/refract.h"
#include "surface/record_fields.h"

namespace tolix::surface {

namespace {

// The given ray first; the jittered start only when that finds no facet.
optics::PyramidHit intersect_with_retry(const CallPreparation& prepared) noexcept {
    const optics::PyramidHit hit =
        optics::intersect_pyramid(prepared.start, prepared.direction, prepared.pyramid);
    if (hit.hit_facet != optics::no_facet) {
        return hit;
    }
    return optics::intersect_pyramid(prepared.retry_start, prepared.direction, prepared.pyramid);
}

}  // namespace

std::int32_t trace_ray(RayData* ray, const SurfaceData* surface, const CallPreparation& prepared,
                       TraceKind kind) noexcept {
    const std::int32_t fail_code = load_int32(surface, offsetof(SurfaceData, fail_code));
    const optics::PyramidHit hit = intersect_with_retry(prepared);
    if (hit.hit_facet == optics::no_facet) {
        return fail_code;
    }
    const optics::Vector3 h = hit.point;
    const optics::Vector3 s = prepared.start;  // also when the hit came from the retry ray
    const double dz = s.z - h.z;
    const double dx = s.x - h.x;
    const double dy = s.y - h.y;
    // Floating-point addition is not associative, so the grouping z, x, then y settles the last
    // bits of the result.
    store_double(ray, offsetof(RayData, path_length), std::sqrt((dz * dz + dx * dx) + dy * dy));
    store_double(ray, offsetof(RayData, pos_z), h.z);
    store_double(ray, offsetof(RayData, pos_x), h.x);
    store_double(ray, offsetof(RayData, pos_y), h.y);

    // Facets are numbered from 1, so facet 3 is facets[2]. The return on a miss above keeps
    // no_facet from reaching this index.
    const optics::Vector3 n = prepared.pyramid.facets[static_cast<std::size_t>(hit.hit_facet - 1)].normal;
    const double normal_x = -n.x;
    const double normal_y = -n.y;
    const double normal_z = -n.z;
    store_double(ray, offsetof(RayData, normal_x), normal_x);
    store_double(ray, offsetof(RayData, normal_y), normal_y);
    store_double(ray, offsetof(RayData, normal_z), normal_z);

    // Working copies for refract to update. The record receives them only on success, so total
    // internal reflection leaves the host's direction as it was.
    double dir_x = prepared.direction.x;
    double dir_y = prepared.direction.y;
    double dir_z = prepared.direction.z;
    const int refraction =
        optics::refract(load_double(surface, offsetof(SurfaceData, index_before)),
                        load_double(surface, offsetof(SurfaceData, index_after)), dir_x, dir_y,
                        dir_z, normal_x, normal_y, normal_z);
    if (refraction != optics::refracted) {
        return negate_code(fail_code);
    }
    store_double(ray, offsetof(RayData, dir_x), dir_x);
    store_double(ray, offsetof(RayData, dir_y), dir_y);
    store_double(ray, offsetof(RayData, dir_z), dir_z);
    // Only the reported z is flattened: path_length was measured to the real hit point.
    if (kind == TraceKind::flat) {
        store_double(ray, offsetof(RayData, pos_z), 0.0);
    }
    return 0;
}

void answer_sag(RayData* ray, const CallPreparation& prepared) noexcept {
    store_double(ray, offsetof(RayData, sag_primary), 0.0);
    store_double(ray, offsetof(RayData, sag_secondary), 0.0);
    // On a double miss this is facet 1's plane hit of the retry ray, or the apex when the
    // retry ray does not meet that plane either.
    const double sag = intersect_with_retry(prepared).point.z;
    store_double(ray, offsetof(RayData, sag_primary), sag);
    store_double(ray, offsetof(RayData, sag_secondary), sag);
}

}  // namespace tolix::surface
