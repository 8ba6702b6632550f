// What every call makes before it looks at the request: the pyramid, the jitter, the ray.
#pragma once

#include "jitter/generator.h"
#include "jitter/jitter.h"
#include "optics/facet_model.h"
#include "optics/vector3.h"
#include "surface/host_records.h"

namespace tolix::surface {

struct CallPreparation {
    optics::Pyramid pyramid;
    optics::Vector3 start;        // the ray position on entry
    optics::Vector3 direction;    // the ray direction on entry
    optics::Vector3 retry_start;  // start moved by the jitter drawn for this call
    bool angles_finite;           // false: no pyramid, so every ray misses it
};

// The start of the retry ray: the position moved in x and y by the jitter's multiples of
// jitter_step (each integer converted exactly, product and sum in double), z unchanged.
constexpr optics::Vector3 jittered_start(optics::Vector3 position, jitter::Jitter j) noexcept {
    return {position.x + static_cast<double>(j.jitter_x) * jitter::jitter_step,
            position.y + static_cast<double>(j.jitter_y) * jitter::jitter_step, position.z};
}

// Reads the twelve angles, the ray position and direction; advances the generator by two
// to five draws whatever the request. Writes nothing.
CallPreparation prepare_call(const RayData* ray, const SurfaceData* surface,
                             jitter::Generator& generator) noexcept;

}  // namespace tolix::surface
