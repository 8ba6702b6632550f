// The pyramids a host thread used last, prepared, each kept under the exact bits of the
// twelve angles it was built from.
//
// A host traces the rays of one surface one after another, or goes ray by ray through the
// faces of a system of up to sixteen pyramids; their angles do not change from call to call,
// so their conversions, sines and cosines and ridges need not be formed again. The
// key is every value the preparation reads, compared as bits, never as doubles: -0 and +0
// are different keys, and so are two NaNs with different payloads, since each may give other
// answers. A kept pyramid is the one preparing the same bits gives now, so a hit changes no
// answer, and the host's change to a single bit of an angle is a miss.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "optics/facet_model.h"
#include "optics/prepared_pyramid.h"

namespace tolix::surface {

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
[[gnu::always_inline]] inline bool holds(const optics::PyramidAngles& key, AngleBytes angles) noexcept {
    using Pair = std::uint64_t __attribute__((vector_size(16)));
    const auto pair = [](const void* bytes) noexcept {
        Pair p;
        std::memcpy(&p, bytes, sizeof p);
        return p;
    };
    const auto* k = reinterpret_cast<const unsigned char*>(&key);
    const unsigned char* b = angles.base_angles;
    const unsigned char* o = angles.offsets_and_tilts;
    const Pair differ = ((pair(k) ^ pair(b)) | (pair(k + 16) ^ pair(b + 16))) |
                        ((pair(k + 32) ^ pair(o)) | (pair(k + 48) ^ pair(o + 16))) |
                        ((pair(k + 64) ^ pair(o + 32)) | (pair(k + 80) ^ pair(o + 48)));
    return (differ[0] | differ[1]) == 0;
}

// The byte a look-up of these angles starts from: a hash of all 96 bytes. Angles with equal
// tags are told apart by their keys.
std::uint8_t angle_tag(AngleBytes angles) noexcept;

// Enough for a system of sixteen pyramid faces traced ray by ray, in any order.
inline constexpr std::uint32_t cached_pyramids = 16;

// The pyramids a thread used last, up to sixteen, and the order it meets them in.
//
// A host tracing one surface meets the same pyramid call after call; one tracing a system
// of several faces ray by ray meets them in the same turn every time. Each kept pyramid
// remembers the one the call after it asked for, and a call first tries the pyramid that
// followed the last call's: for one surface, two alternating or sixteen cycled that is the
// one asked for, its key compared in full and nothing else looked up. Otherwise the call
// finds its pyramid by a tag of its angles' bits, a byte per kept pyramid, and compares the
// key of each whose tag matches; if none holds these angles, they are prepared into an empty
// place, or into the place the clock gives: a hand goes round the places, takes the first
// whose pyramid no call has found kept since the hand last passed it (never the last call's),
// and marks the ones it passes as passed. A pyramid used again before the hand comes round
// keeps its place, however many others pass.
//
// Holds no pointer: it may be copied, and its first state is a constant, as a thread's copy
// of it starts out.
class PyramidCache {
public:
    // The prepared pyramid of these angles' bits: the one kept, or prepared now and kept.
    // Valid until the next call of `prepared`.
    const optics::PreparedPyramid& prepared(AngleBytes angles) noexcept {
        const std::uint32_t i = next_;
        if (filled_ != 0 && holds(entries_[i].key, angles)) [[likely]] {
            previous_ = i;
            next_ = successor_[i];
            used_[i] = 1;
            return entries_[i].pyramid;
        }
        return look_up(angles);
    }

    // How many pyramids this cache has prepared since it was made: every call whose angles it
    // did not hold.
    std::uint64_t preparations() const noexcept { return preparations_; }

private:
    struct Entry {
        optics::PyramidAngles key;  // the bits the pyramid was prepared from
        optics::PreparedPyramid pyramid;
    };

    // The kept pyramids whose tag these angles' bits give (a hash of all 96 bytes), then the
    // preparation; out of line, so that the call the turn foretold stays small.
    const optics::PreparedPyramid& look_up(AngleBytes angles) noexcept;
    const optics::PreparedPyramid& prepare(AngleBytes angles, std::uint8_t tag) noexcept;
    std::uint32_t place_to_take() noexcept;
    const optics::PreparedPyramid& use(std::uint32_t i) noexcept;

    std::uint32_t filled_ = 0;    // places 0 to filled_ - 1 hold a pyramid
    std::uint32_t next_ = 0;      // the place the next call tries first
    std::uint32_t previous_ = 0;  // the place the last call used
    std::uint32_t hand_ = 0;      // the place the clock looks at first
    std::uint64_t preparations_ = 0;
    std::uint8_t tag_[cached_pyramids]{};        // of each place's key
    std::uint8_t successor_[cached_pyramids]{};  // the place the call after it asked for last
    std::uint8_t used_[cached_pyramids]{};       // 1: used since the hand last passed it
    Entry entries_[cached_pyramids]{};           // read only once prepared
};

}  // namespace tolix::surface
