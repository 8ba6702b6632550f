// Index and Defaults: the refractive index answer, and the reset of the host's tables.
#pragma once

#include <tolix/host_records.h>

namespace tolix::surface {

inline constexpr double default_base_angle = 10.0;

// The last param entry Defaults may clear: entry 201 would be extra[0].
inline constexpr int param_table_last = TOLIX_PARAM_ENTRIES - 1;

void answer_index(RayData* ray, const SurfaceData* surface) noexcept;

// Clears param[0..param_last] (at most up to entry 200), sets the four base angles to 10,
// then clears extra[0..extra_last]. Negative bounds clear nothing.
void reset_defaults(SurfaceData* surface) noexcept;

}  // namespace tolix::surface
