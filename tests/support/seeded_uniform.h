// A small seeded source of uniform doubles for property sweeps: the same cases every run.
#pragma once

#include <cstdint>

namespace tolix::testing {

class SeededUniform {
public:
    explicit SeededUniform(std::uint64_t seed) : state_(seed) {}

    double operator()(double lo, double hi) {
        state_ = state_ * 6364136223846793005u + 1442695040888963407u;
        return lo + (hi - lo) * static_cast<double>(state_ >> 11) * 0x1p-53;
    }

private:
    std::uint64_t state_;
};

}  // namespace tolix::testing
