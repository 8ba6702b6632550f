// The module's arithmetic written out the plain way, as the reference the fast code must
// match bit for bit: every angle converted and its sine and cosine taken on its own, the
// ridges formed on every intersection, every facet's plane met in turn, the whole call
// read from and written to the records field by field.
//
// This file and plain_reference.cpp share nothing with the module but the records' layout,
// the constants and the jitter (which has no fast form).
#pragma once

#include <cstdint>

#include "jitter/generator.h"
#include "optics/facet_model.h"
#include "optics/intersect.h"
#include "optics/vector3.h"
#include "surface/host_records.h"

namespace tolix::plain {

optics::Pyramid build_pyramid(const optics::PyramidAngles& angles);

optics::PyramidHit intersect_pyramid(optics::Vector3 start, optics::Vector3 direction,
                                     const optics::Pyramid& pyramid);

int refract(double index_before, double index_after, double& dir_x, double& dir_y, double& dir_z,
            double normal_x, double normal_y, double normal_z);

// One call for a Sag, TraceFlat or Trace request; any other request only advances the
// generator, as the module's own call does before it answers.
std::int32_t ray_request(RayData* ray, SurfaceData* surface, jitter::Generator& generator);

}  // namespace tolix::plain
