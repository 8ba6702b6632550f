// The arithmetic no call can avoid: the twelve angles read from the host's table, each
// converted to radians by its division and multiplication, and the sine and cosine of the
// four tilts and the four cross tilts from the C library.
#pragma once

#include <tolix/host_records.h>

namespace tolix::bench {

struct FloorValues {
    double sin_t[4];
    double cos_t[4];
    double sin_d[4];
    double cos_d[4];
};

// Compiled apart from the benchmark loop, with the module's own flags, so that nothing of
// it is folded into the loop or hoisted out of it.
void arithmetic_floor(const SurfaceData* surface, FloorValues& out) noexcept;

}  // namespace tolix::bench
