#include "surface/prepare_call.h"

#include "jitter/jitter.h"
#include "surface/record_fields.h"

namespace tolix::surface {

namespace {

optics::PyramidAngles read_angles(const SurfaceData* surface) noexcept {
    optics::PyramidAngles angles{};
    for (std::size_t k = 0; k < 4; ++k) {
        angles.base_angle[k] = load_double(surface, param_entry(k));
        angles.base_offset[k] = load_double(surface, extra_entry(1 + k));
        angles.cross_tilt[k] = load_double(surface, extra_entry(5 + k));
    }
    return angles;
}

}  // namespace

CallPreparation prepare_call(const RayData* ray, const SurfaceData* surface,
                             jitter::Generator& generator) noexcept {
    CallPreparation prepared{};
    prepared.pyramid = optics::build_pyramid(read_angles(surface));
    const jitter::Jitter j = jitter::draw_jitter(generator);
    prepared.start = {load_double(ray, offsetof(RayData, pos_x)),
                      load_double(ray, offsetof(RayData, pos_y)),
                      load_double(ray, offsetof(RayData, pos_z))};
    prepared.direction = {load_double(ray, offsetof(RayData, dir_x)),
                          load_double(ray, offsetof(RayData, dir_y)),
                          load_double(ray, offsetof(RayData, dir_z))};
    prepared.retry_start = jitter::jittered_start(prepared.start, j);
    return prepared;
}

}  // namespace tolix::surface
