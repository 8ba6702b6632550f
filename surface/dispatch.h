// One call of the module: the preparation, then the request the host asked for.
#pragma once

#include <cstdint>

#include <tolix/host_records.h>

#include "jitter/generator.h"
#include "surface/pyramid_cache.h"
#include "surface/thread_state.h"

namespace tolix::surface {

// Answers the request in surface->request; returns the host's result value. Draws the call's
// jitter from `generator` and takes the pyramid from `pyramids`, as a host thread's own.
std::int32_t handle_request(RayData* ray, SurfaceData* surface, jitter::Generator& generator,
                            PyramidCache& pyramids) noexcept;

// The same with a host thread's state, as the export calls it.
inline std::int32_t handle_request(RayData* ray, SurfaceData* surface, ThreadState& thread) noexcept {
    return handle_request(ray, surface, thread.generator, thread.pyramids);
}

}  // namespace tolix::surface
