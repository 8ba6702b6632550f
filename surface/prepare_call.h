// What every call makes before it looks at the request: the pyramid, the jitter, the ray.
#pragma once

#include "jitter/jitter.h"
#include "optics/prepared_pyramid.h"
#include "optics/vector3.h"
#include "surface/host_records.h"
#include "surface/thread_state.h"

namespace tolix::surface {

struct CallPreparation {
    const optics::PreparedPyramid& pyramid;  // the thread's, for the twelve angles' bits
    optics::Vector3 start;                   // the ray position on entry
    optics::Vector3 direction;               // the ray direction on entry
    optics::Vector3 retry_start;             // start moved by the jitter drawn for this call
};

// The start of the retry ray: the position moved in x and y by the jitter's multiples of
// jitter_step (each integer converted exactly, product and sum in double), z unchanged.
constexpr optics::Vector3 jittered_start(optics::Vector3 position, jitter::Jitter j) noexcept {
    return {position.x + static_cast<double>(j.jitter_x) * jitter::jitter_step,
            position.y + static_cast<double>(j.jitter_y) * jitter::jitter_step, position.z};
}

// The twelve angles' bits as the host's tables hold them.
AngleBits read_angle_bits(const SurfaceData* surface) noexcept;

// Reads the twelve angles, the ray position and direction; advances the thread's generator
// by two to five draws whatever the request, and takes the pyramid from the thread's
// pyramids (prepared now when they do not hold these angles' bits). Writes nothing into the
// records.
CallPreparation prepare_call(const RayData* ray, const SurfaceData* surface, ThreadState& thread) noexcept;

}  // namespace tolix::surface
