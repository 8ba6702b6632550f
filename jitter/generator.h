// The module's source of uniformly distributed integers in [0, 2^30 - 1].
//
// A splitmix64 sequence from a fixed state, never seeded: every generator starts at the
// same place, so a host that makes the same calls in the same order gets the same jitter.
#pragma once

#include <cstdint>

namespace tolix::jitter {

inline constexpr std::uint32_t random_range = std::uint32_t{1} << 30;

class Generator {
public:
    static constexpr std::uint64_t initial_state = 0x746F6C69785F7631;  // fixed, never seeded

    constexpr std::uint32_t next() noexcept {
        state_ += 0x9E3779B97F4A7C15;
        std::uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
        // The sequence's last step, z ^= z >> 31, changes no bit of the top 30 (those take
        // bits 65 and above of z >> 31, which are zero), so the value is taken before it.
        return static_cast<std::uint32_t>(z >> 34);  // the top 30 bits
    }

private:
    std::uint64_t state_ = initial_state;
};

}  // namespace tolix::jitter
