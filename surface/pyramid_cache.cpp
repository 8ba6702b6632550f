#include "surface/pyramid_cache.h"

#include <cstring>

namespace tolix::surface {

const optics::PreparedPyramid& PyramidCache::prepare(AngleBytes angles) noexcept {
    std::uint32_t slot = filled_;
    if (filled_ < cached_pyramids) {
        ++filled_;
    } else {
        slot = 0;
        for (std::uint32_t i = 1; i < cached_pyramids; ++i) {
            if (entries_[i].last_use < entries_[slot].last_use) {
                slot = i;
            }
        }
    }
    AngleBits& key = entries_[slot].key;
    std::memcpy(key.bits, angles.base_angles, 4 * sizeof(double));
    std::memcpy(key.bits + 4, angles.offsets_and_tilts, 8 * sizeof(double));
    optics::prepare_pyramid(angles_of(key), entries_[slot].pyramid);
    return use(slot);
}

}  // namespace tolix::surface
