#include "surface/prepare_call.h"

#include "jitter/jitter.h"
#include "surface/record_fields.h"

namespace tolix::surface {

namespace {

optics::PyramidAngles read_angles(const SurfaceData* surface) noexcept {
    // Every entry is assigned, so nothing is cleared first.
    optics::PyramidAngles angles;
    for (std::size_t k = 0; k < 4; ++k) {
        angles.base_angle[k] = load_double(surface, param_entry(k));
        angles.base_offset[k] = load_double(surface, extra_entry(1 + k));
        angles.cross_tilt[k] = load_double(surface, extra_entry(5 + k));
    }
    return angles;
}

optics::Vector3 read_vector(const RayData* ray, std::size_t offset) noexcept {
    return {load_double(ray, offset), load_double(ray, offset + sizeof(double)),
            load_double(ray, offset + 2 * sizeof(double))};
}

}  // namespace

CallPreparation prepare_call(const RayData* ray, const SurfaceData* surface,
                             jitter::Generator& generator) noexcept {
    // The jitter and the ray do not depend on the pyramid, nor it on them: drawn and read
    // first, their integer work runs while the processor is still busy with the sines.
    const jitter::Jitter j = jitter::draw_jitter(generator);
    const optics::Vector3 start = read_vector(ray, offsetof(RayData, pos_x));
    const optics::Vector3 direction = read_vector(ray, offsetof(RayData, dir_x));
    const optics::PyramidAngles angles = read_angles(surface);
    return {optics::build_pyramid(angles), start, direction, surface::jittered_start(start, j),
            optics::angles_finite(angles)};
}

}  // namespace tolix::surface
