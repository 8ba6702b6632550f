// One call of the module as a host could make it, in a fixed little-endian byte layout.
//
// The fuzzer reads its inputs in this layout and the seed corpus is written in it, so any
// byte string is a case: missing bytes read as zero, bytes past the layout are ignored.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "hostside/records/angle_entries.h"

namespace tolix::hostcheck {

// The largest extra_last a case asks for; the host's extra table ends right after it.
inline constexpr std::int32_t max_extra_last = 63;

struct SurfaceCase {
    std::uint8_t warm_up_calls = 0;  // calls made first on the same thread (0 to 15): moves the jitter
    std::uint8_t misalignment = 0;   // both records start this many bytes (0 to 7) into their block
    std::uint8_t fill = 0;           // every byte of the records that no field below sets
    std::int32_t request = 0;
    std::int32_t item_index = 0;
    std::int32_t fail_code = 0;
    std::int32_t param_last = 0;  // any value: the module clears at most up to param[200]
    std::int32_t extra_last = 0;  // at most max_extra_last, any negative value
    double index_before = 0.0;
    double index_after = 0.0;
    std::array<double, 3> position{};
    std::array<double, 3> direction{};
    std::array<double, 4> base_angle{};   // param[0..3]
    std::array<double, 8> extra_angle{};  // extra[1..8]: four offsets, then four cross tilts
};

// The case's twelve angles in the module's order, and a case with other angles.
inline angle_entries::TwelveAngles twelve_angles(const SurfaceCase& c) {
    angle_entries::TwelveAngles a{};
    std::copy(c.base_angle.begin(), c.base_angle.end(), a.begin());
    std::copy(c.extra_angle.begin(), c.extra_angle.end(), a.begin() + c.base_angle.size());
    return a;
}
inline void set_twelve_angles(SurfaceCase& c, const angle_entries::TwelveAngles& a) {
    std::copy(a.begin(), a.begin() + c.base_angle.size(), c.base_angle.begin());
    std::copy(a.begin() + c.base_angle.size(), a.end(), c.extra_angle.begin());
}

// 3 bytes, five 32-bit integers, twenty doubles.
inline constexpr std::size_t case_bytes = 3 + 5 * 4 + 20 * 8;

std::vector<unsigned char> encode_case(const SurfaceCase& c);

// Any bytes: the counts are reduced to their ranges and an extra_last above
// max_extra_last is taken modulo max_extra_last + 1.
SurfaceCase decode_case(const unsigned char* data, std::size_t size);

}  // namespace tolix::hostcheck
