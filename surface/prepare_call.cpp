#include "surface/prepare_call.h"

#include <cstring>

#include "jitter/jitter.h"
#include "surface/record_fields.h"

namespace tolix::surface {

namespace {

optics::Vector3 read_vector(const RayData* ray, std::size_t offset) noexcept {
    return {load_double(ray, offset), load_double(ray, offset + sizeof(double)),
            load_double(ray, offset + 2 * sizeof(double))};
}

}  // namespace

AngleBits read_angle_bits(const SurfaceData* surface) noexcept {
    // param[0..3] and extra[1..8] each lie in one piece: the four base angles, then the four
    // offsets and the four cross tilts.
    AngleBits key;
    const auto* bytes = reinterpret_cast<const unsigned char*>(surface);
    std::memcpy(key.bits, bytes + param_entry(0), 4 * table_entry_size);
    std::memcpy(key.bits + 4, bytes + extra_entry(1), 8 * table_entry_size);
    return key;
}

CallPreparation prepare_call(const RayData* ray, const SurfaceData* surface, ThreadState& thread) noexcept {
    const jitter::Jitter j = jitter::draw_jitter(thread.generator);
    const optics::Vector3 start = read_vector(ray, offsetof(RayData, pos_x));
    const optics::Vector3 direction = read_vector(ray, offsetof(RayData, dir_x));
    return {thread.pyramids.prepared(read_angle_bits(surface)), start, direction, surface::jittered_start(start, j)};
}

}  // namespace tolix::surface
