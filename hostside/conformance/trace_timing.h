// A simple timer around many Trace calls: the figure is reported beside the tests, never
// checked (speed is measured by the benchmarks).
#pragma once

#include <algorithm>
#include <chrono>
#include <cstring>

#include "hostside/buffers/host_buffers.h"

namespace tolix::conformance {

// The best of a few rounds, in nanoseconds per call, of tracing the ray from (1, 0, -5)
// through the default pyramid, the host refilling the ray before every call.
template <class Entry>
double nanoseconds_per_trace(Entry&& entry) {
    testing::HostBuffers host = testing::host_with_ray({1.0, 0.0, -5.0}, {0.0, 0.0, 1.0});
    host.set_request(Trace);
    const testing::HostBuffers fresh = host;
    constexpr int calls_per_round = 200'000;
    double best = 1e300;
    for (int round = 0; round < 5; ++round) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < calls_per_round; ++i) {
            std::memcpy(host.ray.data(), fresh.ray.data(), 48);
            entry(host.ray_record(), host.surface_record());
        }
        const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
        best = std::min(best, elapsed.count() / calls_per_round);
    }
    return best;
}

}  // namespace tolix::conformance
