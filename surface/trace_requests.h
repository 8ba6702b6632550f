// Sag, TraceFlat and Trace: the host's ray against the pyramid, with one jittered retry.
#pragma once

#include <cstdint>

#include "surface/host_records.h"
#include "surface/prepare_call.h"

namespace tolix::surface {

enum class TraceKind { full, flat };

// 0 on success; fail_code when neither attempt hits, or when an angle is not finite
// (RayData untouched either way); -fail_code on total internal reflection (hit, normal and
// path length written, direction unchanged).
std::int32_t trace_ray(RayData* ray, const SurfaceData* surface, const CallPreparation& prepared,
                       TraceKind kind) noexcept;

// Writes the z of the point found into both sag fields, or 0.0 when an angle is not
// finite. Never fails.
void answer_sag(RayData* ray, const CallPreparation& prepared) noexcept;

// The 32-bit two's-complement negation: INT32_MIN comes back unchanged.
constexpr std::int32_t negate_code(std::int32_t code) noexcept {
    return static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(code));
}

}  // namespace tolix::surface
