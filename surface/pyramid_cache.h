// The pyramids a host thread used last, prepared, each kept under the exact bits of the
// twelve angles it was built from.
//
// A host traces the rays of one surface one after another, or alternates ray by ray between
// the faces of a system with two to four pyramids; their angles do not change from call to
// call, so their conversions, sines and cosines and ridges need not be formed again. The
// key is every value the preparation reads, compared as bits, never as doubles: -0 and +0
// are different keys, and so are two NaNs with different payloads, since each may give other
// answers. A kept pyramid is the one preparing the same bits gives now, so a hit changes no
// answer, and the host's change to a single bit of an angle is a miss.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "optics/facet_model.h"
#include "optics/prepared_pyramid.h"

namespace tolix::surface {

// The twelve angles as the host's tables hold them: param[0..3], then extra[1..8], which
// is the order of PyramidAngles (base angles, offsets, cross tilts).
struct AngleBits {
    std::uint64_t bits[12];
};

static_assert(sizeof(AngleBits) == sizeof(optics::PyramidAngles));

inline optics::PyramidAngles angles_of(const AngleBits& key) noexcept {
    return std::bit_cast<optics::PyramidAngles>(key);
}

// Where a call's twelve angles lie: the four base angles (32 bytes, param[0..3]) and the
// eight offsets and cross tilts (64 bytes, extra[1..8]), at any alignment. Read in place, so
// that a call whose pyramid is kept copies none of them.
struct AngleBytes {
    const unsigned char* base_angles;
    const unsigned char* offsets_and_tilts;
};

// The bytes of a PyramidAngles, whose offsets and cross tilts lie one after the other.
static_assert(offsetof(optics::PyramidAngles, cross_tilt) ==
              offsetof(optics::PyramidAngles, base_offset) + 4 * sizeof(double));

inline AngleBytes bytes_of(const optics::PyramidAngles& angles) noexcept {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&angles);
    return {bytes + offsetof(optics::PyramidAngles, base_angle), bytes + offsetof(optics::PyramidAngles, base_offset)};
}

// The key holds exactly these bits: all 96 bytes compared, 16 at a time, no double compared
// as a double.
inline bool holds(const AngleBits& key, AngleBytes angles) noexcept {
    using Pair = std::uint64_t __attribute__((vector_size(16)));
    const auto pair = [](const void* bytes) noexcept {
        Pair p;
        std::memcpy(&p, bytes, sizeof p);
        return p;
    };
    const unsigned char* b = angles.base_angles;
    const unsigned char* o = angles.offsets_and_tilts;
    const Pair differ = ((pair(key.bits) ^ pair(b)) | (pair(key.bits + 2) ^ pair(b + 16))) |
                        ((pair(key.bits + 4) ^ pair(o)) | (pair(key.bits + 6) ^ pair(o + 16))) |
                        ((pair(key.bits + 8) ^ pair(o + 32)) | (pair(key.bits + 10) ^ pair(o + 48)));
    return (differ[0] | differ[1]) == 0;
}

// Enough for a system of four pyramid faces traced ray by ray, in any order.
inline constexpr std::uint32_t cached_pyramids = 4;

// On a miss the pyramid used longest ago makes room (an empty place first), so a host that
// returns to one surface between others keeps it. Holds no pointer: it may be copied, and
// its first state is a constant, as a thread's copy of it starts out.
class PyramidCache {
public:
    // The prepared pyramid of these angles' bits: the one kept, or prepared now and kept.
    // Valid until the next call of `prepared`.
    const optics::PreparedPyramid& prepared(AngleBytes angles) noexcept {
        ++clock_;
        // The one the last call used first: a host tracing one surface hits it every time.
        if (filled_ != 0 && holds(entries_[latest_].key, angles)) {
            entries_[latest_].last_use = clock_;
            return entries_[latest_].pyramid;
        }
        for (std::uint32_t i = 0; i < filled_; ++i) {
            if (i != latest_ && holds(entries_[i].key, angles)) {
                return use(i);
            }
        }
        return prepare(angles);
    }

private:
    struct Entry {
        AngleBits key;
        optics::PreparedPyramid pyramid;
        std::uint64_t last_use;  // the clock at the call that last used it
    };

    const optics::PreparedPyramid& use(std::uint32_t i) noexcept {
        latest_ = i;
        entries_[i].last_use = clock_;
        return entries_[i].pyramid;
    }

    const optics::PreparedPyramid& prepare(AngleBytes angles) noexcept;

    Entry entries_[cached_pyramids]{};
    std::uint32_t filled_ = 0;  // entries 0 to filled_ - 1 hold a pyramid
    std::uint32_t latest_ = 0;  // the entry the last call used
    std::uint64_t clock_ = 0;   // calls of `prepared` so far (2^64 of them never come)
};

}  // namespace tolix::surface
