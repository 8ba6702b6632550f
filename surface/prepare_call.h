// What every call makes before it looks at the request: the pyramid, the jitter, the ray.
#pragma once

#include <cstddef>

#include <tolix/host_records.h>

#include "jitter/generator.h"
#include "jitter/jitter.h"
#include "optics/prepared_pyramid.h"
#include "optics/vector3.h"
#include "surface/pyramid_cache.h"
#include "surface/record_fields.h"

namespace tolix::surface {

struct CallPreparation {
    const optics::PreparedPyramid& pyramid;  // kept for the twelve angles' bits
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

// Where the host's tables hold the twelve angles: param[0..3] and extra[1..8] each lie in
// one piece, the four base angles, then the four offsets and the four cross tilts.
inline AngleBytes angle_bytes(const SurfaceData* surface) noexcept {
    const auto* bytes = reinterpret_cast<const unsigned char*>(surface);
    return {bytes + param_entry(0), bytes + extra_entry(1)};
}

// One field of the ray on its own. Left to itself, the compiler reads x and y of a vector in
// one 16-byte load; a host that wrote them with two stores of 8 (as most do, field by field)
// then stalls that load until both stores reach the cache, some 10 ns a call for the start
// and again for the direction. Loads of 8 bytes are served from the host's stores whatever
// their width, so each field is read alone: the empty statement takes the value in a
// register of its own, which keeps the compiler from pairing the loads.
inline double load_ray_field(const RayData* ray, std::size_t offset) noexcept {
    double value = load_double(ray, offset);
#if (defined(__x86_64__) || defined(__i386__)) && defined(__SSE2__) && defined(__GNUC__)
    asm("" : "+x"(value));
#endif
    return value;
}

inline optics::Vector3 read_vector(const RayData* ray, std::size_t offset) noexcept {
    return {load_ray_field(ray, offset), load_ray_field(ray, offset + sizeof(double)),
            load_ray_field(ray, offset + 2 * sizeof(double))};
}

// Reads the twelve angles, the ray position and direction; advances the generator by two to
// five draws whatever the request, and takes the pyramid from `pyramids` (prepared now when
// they do not hold these angles' bits). Writes nothing into the
// records. Inline, so that what it makes stays in the caller's registers.
[[gnu::always_inline]] inline CallPreparation prepare_call(const RayData* ray, const SurfaceData* surface,
                                                           jitter::Generator& generator,
                                                           PyramidCache& pyramids) noexcept {
    // The pyramid and the ray first, the jitter after them: nothing depends on the order, and
    // a trace's first attempt, which needs no jitter, can then start while it is drawn.
    const optics::PreparedPyramid& pyramid = pyramids.prepared(angle_bytes(surface));
    const optics::Vector3 start = read_vector(ray, offsetof(RayData, pos_x));
    const optics::Vector3 direction = read_vector(ray, offsetof(RayData, dir_x));
    const jitter::Jitter j = jitter::draw_jitter(generator);
    return {pyramid, start, direction, jittered_start(start, j)};
}

}  // namespace tolix::surface
