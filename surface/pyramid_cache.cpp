#include "surface/pyramid_cache.h"

namespace tolix::surface {

const optics::PreparedPyramid& PyramidCache::prepare(const AngleBits& key) noexcept {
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
    entries_[slot].key = key;
    entries_[slot].pyramid = optics::prepare_pyramid(angles_of(key));
    return use(slot);
}

}  // namespace tolix::surface
