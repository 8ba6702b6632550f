// Sag, TraceFlat and Trace: the host's ray against the pyramid, with one jittered retry.
//
// Inline, so that the call's preparation reaches the kernel from the caller's registers.
#pragma once

#include <cstddef>
#include <cstdint>

#include <tolix/host_records.h>

#include "optics/intersect.h"
#include "optics/trace_pyramid.h"
#include "surface/prepare_call.h"
#include "surface/record_fields.h"

namespace tolix::surface {

enum class TraceKind { full, flat };

// The 32-bit two's-complement negation: INT32_MIN comes back unchanged.
constexpr std::int32_t negate_code(std::int32_t code) noexcept {
    return static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(code));
}

// 0 on success; fail_code when neither attempt hits, or when an angle is not finite
// (RayData untouched either way); -fail_code on total internal reflection (hit, normal and
// path length written, direction unchanged).
[[gnu::always_inline]] inline std::int32_t trace_ray(RayData* ray, const SurfaceData* surface,
                                                     const CallPreparation& prepared, TraceKind kind) noexcept {
    const std::int32_t fail_code = load_int32(surface, offsetof(SurfaceData, fail_code));
    if (!prepared.pyramid.angles_finite) {
        return fail_code;  // as for a ray that meets no facet: nothing written
    }
    // The given ray first, the retry ray only when that finds no facet; the path length from
    // the given start also when the hit came from the retry ray; refract at the negated
    // normal of the facet hit.
    const optics::PyramidTrace t = optics::trace_pyramid(
        prepared.pyramid, prepared.start, prepared.retry_start, prepared.direction,
        load_double(surface, offsetof(SurfaceData, index_before)), load_double(surface, offsetof(SurfaceData, index_after)));
    if (t.outcome == optics::TraceOutcome::missed) {
        return fail_code;
    }
    store_double(ray, offsetof(RayData, path_length), t.path_length);
    store_double(ray, offsetof(RayData, pos_z), t.point.z);
    store_double(ray, offsetof(RayData, pos_x), t.point.x);
    store_double(ray, offsetof(RayData, pos_y), t.point.y);
    store_double(ray, offsetof(RayData, normal_x), t.normal.x);
    store_double(ray, offsetof(RayData, normal_y), t.normal.y);
    store_double(ray, offsetof(RayData, normal_z), t.normal.z);
    if (t.outcome == optics::TraceOutcome::totally_reflected) {
        return negate_code(fail_code);
    }
    store_double(ray, offsetof(RayData, dir_x), t.direction.x);
    store_double(ray, offsetof(RayData, dir_y), t.direction.y);
    store_double(ray, offsetof(RayData, dir_z), t.direction.z);
    if (kind == TraceKind::flat) {
        store_double(ray, offsetof(RayData, pos_z), 0.0);
    }
    return 0;
}

// Writes the z of the point found into both sag fields, or 0.0 when an angle is not
// finite. Never fails.
[[gnu::always_inline]] inline void answer_sag(RayData* ray, const CallPreparation& prepared) noexcept {
    store_double(ray, offsetof(RayData, sag_primary), 0.0);
    store_double(ray, offsetof(RayData, sag_secondary), 0.0);
    if (!prepared.pyramid.angles_finite) {
        return;  // as for a ray that meets no facet plane: the apex's 0
    }
    // On a double miss this is facet 1's plane hit of the retry ray, or the apex when the
    // retry ray does not meet that plane either.
    const double sag =
        optics::intersect_with_retry(prepared.pyramid, prepared.start, prepared.retry_start, prepared.direction).point.z;
    store_double(ray, offsetof(RayData, sag_primary), sag);
    store_double(ray, offsetof(RayData, sag_secondary), sag);
}

}  // namespace tolix::surface
