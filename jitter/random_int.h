// A uniformly distributed integer in [0, n], drawn by rejection from any source of values
// in [0, 2^30 - 1] (anything with `std::uint32_t next()`).
#pragma once

#include <bit>
#include <cstdint>

#include "jitter/generator.h"

namespace tolix::jitter {

// ⌊r / bucket⌋ for every r below 2^30, as one multiplication and a shift: with
// s = 30 + bit_width(bucket) and m = ⌈2^s / bucket⌉, m·bucket = 2^s + e with 0 ≤ e < bucket,
// so r·m / 2^s = r / bucket + r·e / (bucket·2^s), and r·e < 2^30·2^bit_width(bucket) = 2^s
// keeps the second term below 1 / bucket: the floor is that of r / bucket. r·m < 2^61.
struct BucketDivision {
    std::uint64_t multiplier;
    int shift;
};

constexpr BucketDivision bucket_division(std::uint32_t bucket) noexcept {
    const int shift = 30 + std::bit_width(bucket);
    const std::uint64_t power = std::uint64_t{1} << shift;
    return {power / bucket + (power % bucket != 0 ? 1 : 0), shift};
}

constexpr std::uint32_t divide(std::uint32_t r, BucketDivision d) noexcept {
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(r) * d.multiplier) >> d.shift);
}

// What random_int(n) needs of n: the first value thrown away and the division by the bucket.
// Formed once where n is a constant (jitter/jitter.h), so that no call divides.
struct IntBound {
    std::uint32_t rejected_from;  // 2^30 - (2^30 mod (n + 1))
    BucketDivision division;      // by 2^30 / (n + 1)
};

constexpr IntBound int_bound(std::uint32_t n) noexcept {
    const std::uint32_t bucket = random_range / (n + 1);
    const std::uint32_t rest = random_range % (n + 1);
    return {random_range - rest, bucket_division(bucket)};
}

template <class Source>
constexpr std::uint32_t random_int(const IntBound& bound, Source& source) noexcept {
    std::uint32_t r = source.next();
    // The top `rest` values would favour the low results: throw them away.
    while (r >= bound.rejected_from) {
        r = source.next();
    }
    return divide(r, bound.division);  // r / bucket
}

// n must be at most 2^30 - 1, so that every result has a bucket of at least one value.
template <class Source>
constexpr std::uint32_t random_int(std::uint32_t n, Source& source) noexcept {
    return random_int(int_bound(n), source);
}

}  // namespace tolix::jitter
