#include "surface/pyramid_cache.h"

#include <bit>
#include <cstring>

namespace tolix::surface {

namespace {

// The bits of angle k (0-3 the base angles, 4-11 the offsets and cross tilts).
std::uint64_t angle_word(AngleBytes angles, int k) noexcept {
    std::uint64_t word;
    std::memcpy(&word, k < 4 ? angles.base_angles + 8 * k : angles.offsets_and_tilts + 8 * (k - 4), sizeof word);
    return word;
}

}  // namespace

// Each word turned by a rotation of its own (so that two angles swapped give another sum),
// the words summed, the sum mixed by one multiplication and its top byte taken. Keys that
// differ in one angle differ in their sum.
std::uint8_t angle_tag(AngleBytes angles) noexcept {
    std::uint64_t sum = 0;
#pragma GCC unroll 12
    for (int k = 0; k < 12; ++k) {
        sum += std::rotl(angle_word(angles, k), 5 * k);
    }
    return static_cast<std::uint8_t>((sum * 0x9E3779B97F4A7C15) >> 56);
}

namespace {

// A byte for each place, side by side.
typedef std::uint8_t PlaceBytes __attribute__((vector_size(cached_pyramids)));
typedef std::int8_t PlaceMask __attribute__((vector_size(cached_pyramids)));  // what comparing PlaceBytes gives

PlaceBytes place_bytes(const std::uint8_t (&bytes)[cached_pyramids]) noexcept {
    PlaceBytes b;
    std::memcpy(&b, bytes, sizeof b);
    return b;
}

// Bit i set where lane i of the mask is.
std::uint32_t place_bits(PlaceMask mask) noexcept {
#if defined(__SSE2__)
    return static_cast<std::uint32_t>(__builtin_ia32_pmovmskb128(reinterpret_cast<char __attribute__((vector_size(16)))>(mask)));
#else
    std::uint32_t bits = 0;
    for (std::uint32_t i = 0; i < cached_pyramids; ++i) {
        bits |= static_cast<std::uint32_t>(mask[i] & 1) << i;
    }
    return bits;
#endif
}

}  // namespace

const optics::PreparedPyramid& PyramidCache::look_up(AngleBytes angles) noexcept {
    const std::uint8_t tag = angle_tag(angles);
    // Only the places that hold a pyramid; almost always none but the one sought.
    std::uint32_t candidates = place_bits(place_bytes(tag_) == tag) & ((std::uint32_t{1} << filled_) - 1);
    while (candidates != 0) {
        const auto i = static_cast<std::uint32_t>(__builtin_ctz(candidates));
        if (holds(entries_[i].key, angles)) {
            return use(i);
        }
        candidates &= candidates - 1;
    }
    return prepare(angles, tag);
}

// The clock: from the hand on, the first place not used since the hand last passed it,
// never the last call's; the places passed on the way are marked as passed, and after a
// whole turn the first after the hand that is not the last call's is taken. The hand then
// stands after the place taken.
std::uint32_t PyramidCache::place_to_take() noexcept {
    static_assert(cached_pyramids == 16);
    PlaceBytes used = place_bytes(used_);
    const std::uint32_t unused = place_bits(used == 0) & ~(std::uint32_t{1} << previous_);
    const std::uint32_t from_hand = ((unused >> hand_) | (unused << (16 - hand_))) & 0xFFFF;
    const auto passed = static_cast<std::uint32_t>(__builtin_ctz(from_hand | 0x10000));  // 16: a whole turn
    const std::uint32_t slot = passed < 16 ? (hand_ + passed) & 15 : (hand_ + (hand_ == previous_ ? 1 : 0)) & 15;
    constexpr PlaceBytes place = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    const PlaceBytes behind_hand = (place - static_cast<std::uint8_t>(hand_)) & 15;
    used &= ~reinterpret_cast<PlaceBytes>(behind_hand < static_cast<std::uint8_t>(passed));
    std::memcpy(used_, &used, sizeof used_);
    hand_ = (slot + 1) & 15;
    return slot;
}

const optics::PreparedPyramid& PyramidCache::prepare(AngleBytes angles, std::uint8_t tag) noexcept {
    const std::uint32_t slot = filled_ < cached_pyramids ? filled_++ : place_to_take();
    Entry& entry = entries_[slot];
    // Copied as the call's first look at them read them, 16 bytes at a time, and read so by
    // the preparation: no load waits for stores of another width.
    auto* key = reinterpret_cast<unsigned char*>(&entry.key);
    std::memcpy(key + offsetof(optics::PyramidAngles, base_angle), angles.base_angles, 4 * sizeof(double));
    std::memcpy(key + offsetof(optics::PyramidAngles, base_offset), angles.offsets_and_tilts, 8 * sizeof(double));
    optics::prepare_pyramid(entry.key, entry.pyramid);
    tag_[slot] = tag;
    successor_[slot] = static_cast<std::uint8_t>(slot);  // until a call after it says otherwise
    ++preparations_;
    const optics::PreparedPyramid& prepared = use(slot);
    // Not yet used by a call that found it kept: the first the hand takes.
    used_[slot] = 0;
    return prepared;
}

// The call after the last one asked for place i: the last call's place learns it.
const optics::PreparedPyramid& PyramidCache::use(std::uint32_t i) noexcept {
    successor_[previous_] = static_cast<std::uint8_t>(i);
    previous_ = i;
    next_ = successor_[i];
    used_[i] = 1;
    return entries_[i].pyramid;
}

}  // namespace tolix::surface
