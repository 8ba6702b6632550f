// What every call makes before it looks at the request: the pyramid, the jitter, the ray.
#pragma once

#include "jitter/generator.h"
#include "optics/facet_model.h"
#include "optics/vector3.h"
#include "surface/host_records.h"

namespace tolix::surface {

struct CallPreparation {
    optics::Pyramid pyramid;
    optics::Vector3 start;        // the ray position on entry
    optics::Vector3 direction;    // the ray direction on entry
    optics::Vector3 retry_start;  // start moved by the jitter drawn for this call
};

// Reads the twelve angles, the ray position and direction; advances the generator by two
// to five draws whatever the request. Writes nothing.
CallPreparation prepare_call(const RayData* ray, const SurfaceData* surface,
                             jitter::Generator& generator) noexcept;

}  // namespace tolix::surface
