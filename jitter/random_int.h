// A uniformly distributed integer in [0, n], drawn by rejection from any source of values
// in [0, 2^30 - 1] (anything with `std::uint32_t next()`).
#pragma once

#include <cstdint>

#include "jitter/generator.h"

namespace tolix::jitter {

// n must be at most 2^30 - 1, so that every result has a bucket of at least one value.
template <class Source>
constexpr std::uint32_t random_int(std::uint32_t n, Source& source) noexcept {
    const std::uint32_t bucket = random_range / (n + 1);
    const std::uint32_t rest = random_range % (n + 1);
    std::uint32_t r = source.next();
    // The top `rest` values would favour the low results: throw them away.
    while (r >= random_range - rest) {
        r = source.next();
    }
    return r / bucket;
}

}  // namespace tolix::jitter
