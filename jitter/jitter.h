// The offsets of the retry start: two small multipliers of jitter_step, drawn on every call.
#pragma once

#include <bit>
#include <cstdint>

#include "jitter/random_int.h"

namespace tolix::jitter {

// One unit in the last place below the double nearest 0.0001.
inline constexpr double jitter_step = 0x1.A36E2EB1C432Cp-14;
static_assert(std::bit_cast<std::uint64_t>(jitter_step) == 0x3F1A36E2EB1C432C);

struct Jitter {
    std::int32_t jitter_x;  // -9..-1 or 1..10, never 0
    std::int32_t jitter_y;  // -10..10
};

// The bound of every draw: random_int(19).
inline constexpr IntBound jitter_draw_bound = int_bound(19);

// Two to five draws of random_int(19) - 9, each in [-9, 10].
template <class Source>
constexpr Jitter draw_jitter(Source& source) noexcept {
    auto draw = [&source] { return static_cast<std::int32_t>(random_int(jitter_draw_bound, source)) - 9; };
    Jitter j{};
    j.jitter_x = draw();
    j.jitter_y = draw();
    if (j.jitter_x == 0) {
        j.jitter_x = draw();
    }
    if (j.jitter_y == 0) {
        j.jitter_y = draw();
    }
    if (j.jitter_x == 0) {
        j.jitter_x = 10;
    }
    if (j.jitter_y == 0) {
        j.jitter_y = -10;
    }
    // The redraw stands as drawn, even when it is 0 or equal again.
    if (j.jitter_x == j.jitter_y) {
        j.jitter_y = draw();
    }
    return j;
}

}  // namespace tolix::jitter
