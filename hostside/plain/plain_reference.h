// The module's arithmetic written out the plain way, as the reference the fast code must
// match bit for bit: every angle converted and its sine and cosine taken on its own, the
// ridges formed on every intersection, every facet's plane met in turn, the whole call
// read from and written to the records field by field.
//
// This file and plain_reference.cpp share nothing with the module but the records' layout,
// its value types (Vector3, Pyramid, PyramidHit as plain records) and the draw of the jitter
// (which has no fast form). The tests of the module's entry point predict with this alone.
#pragma once

#include <cstdint>

#include <tolix/host_records.h>

#include "jitter/generator.h"
#include "jitter/jitter.h"
#include "optics/facet_model.h"
#include "optics/intersect.h"
#include "optics/vector3.h"

namespace tolix::plain {

// An angle in radians, with the surface's ten-decimal pi; a facet's tilt, floored.
double deg_to_rad(double degrees);
double effective_tilt(double base_angle, double base_offset);

optics::Pyramid build_pyramid(const optics::PyramidAngles& angles);

// One facet plane: the hit X + λ·D, and whether the plane is met at all.
struct PlaneHit {
    optics::Vector3 point;  // the plane's point (the apex) when the plane is not met
    bool met;
};

PlaneHit intersect_plane(optics::Vector3 start, optics::Vector3 direction, optics::Vector3 plane_point,
                         optics::Vector3 plane_normal);

// One attempt: facet 1 to 4 in turn, no retry.
optics::PyramidHit intersect_pyramid(optics::Vector3 start, optics::Vector3 direction,
                                     const optics::Pyramid& pyramid);

// The start of the retry ray.
optics::Vector3 jittered_start(optics::Vector3 position, jitter::Jitter j);

int refract(double index_before, double index_after, double& dir_x, double& dir_y, double& dir_z,
            double normal_x, double normal_y, double normal_z);

// One call for a Sag, TraceFlat or Trace request; any other request only advances the
// generator, as the module's own call does before it answers.
std::int32_t ray_request(RayData* ray, SurfaceData* surface, jitter::Generator& generator);

}  // namespace tolix::plain
