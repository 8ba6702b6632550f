#include "surface/table_requests.h"

#include <algorithm>
#include <cstdint>

#include "surface/record_fields.h"

namespace tolix::surface {

void answer_index(RayData* ray, const SurfaceData* surface) noexcept {
    store_double(ray, offsetof(RayData, refr_index), load_double(surface, offsetof(SurfaceData, index_after)));
    store_double(ray, offsetof(RayData, grad_x), 0.0);
    store_double(ray, offsetof(RayData, grad_y), 0.0);
    store_double(ray, offsetof(RayData, grad_z), 0.0);
}

void reset_defaults(SurfaceData* surface) noexcept {
    // 64-bit counters: a bound of INT32_MAX must end the loop, not overflow it.
    const std::int64_t param_last =
        std::min<std::int64_t>(load_int32(surface, offsetof(SurfaceData, param_last)), param_table_last);
    for (std::int64_t i = 0; i <= param_last; ++i) {
        store_double(surface, param_entry(static_cast<std::size_t>(i)), 0.0);
    }
    for (std::size_t k = 0; k < 4; ++k) {
        store_double(surface, param_entry(k), default_base_angle);
    }
    // The extra table is the host's own length; its bound is used as given.
    const std::int64_t extra_last = load_int32(surface, offsetof(SurfaceData, extra_last));
    auto* entry = reinterpret_cast<unsigned char*>(surface) + extra_entry(0);
    for (std::int64_t i = 0; i <= extra_last; ++i, entry += table_entry_size) {
        store_double(entry, 0, 0.0);
    }
}

}  // namespace tolix::surface
