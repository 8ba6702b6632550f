// One call of the module: the preparation, then the request the host asked for.
#pragma once

#include <cstdint>

#include "surface/host_records.h"
#include "surface/thread_state.h"

namespace tolix::surface {

// Answers the request in surface->request; returns the host's result value.
std::int32_t handle_request(RayData* ray, SurfaceData* surface, ThreadState& thread) noexcept;

}  // namespace tolix::surface
