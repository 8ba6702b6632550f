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

inline bool same_bits(const AngleBits& a, const AngleBits& b) noexcept {
    std::uint64_t differ = 0;
    for (std::size_t i = 0; i < 12; ++i) {
        differ |= a.bits[i] ^ b.bits[i];
    }
    return differ == 0;
}

// Enough for a system of four pyramid faces traced ray by ray, in any order.
inline constexpr std::uint32_t cached_pyramids = 4;

// On a miss the pyramid used longest ago makes room (an empty place first), so a host that
// returns to one surface between others keeps it. Holds no pointer: it may be copied, and
// its first state is a constant, as a thread's copy of it starts out.
class PyramidCache {
public:
    // The prepared pyramid of these bits: the one kept, or prepared now and kept. Valid until
    // the next call of `prepared`.
    const optics::PreparedPyramid& prepared(const AngleBits& key) noexcept {
        ++clock_;
        // The one the last call used first: a host tracing one surface hits it every time.
        if (filled_ != 0 && same_bits(entries_[latest_].key, key)) {
            entries_[latest_].last_use = clock_;
            return entries_[latest_].pyramid;
        }
        for (std::uint32_t i = 0; i < filled_; ++i) {
            if (same_bits(entries_[i].key, key)) {
                return use(i);
            }
        }
        return prepare(key);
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

    const optics::PreparedPyramid& prepare(const AngleBits& key) noexcept;

    Entry entries_[cached_pyramids]{};
    std::uint32_t filled_ = 0;  // entries 0 to filled_ - 1 hold a pyramid
    std::uint32_t latest_ = 0;  // the entry the last call used
    std::uint64_t clock_ = 0;   // calls of `prepared` so far (2^64 of them never come)
};

}  // namespace tolix::surface
