// Many host threads calling at once: no data race (the test command runs this under
// ThreadSanitizer), and every thread gets exactly the answers a lone thread gets.
#include <gtest/gtest.h>

#include <barrier>
#include <cstdint>
#include <thread>
#include <vector>

#include "host_buffers.h"
#include "surface/surface_export.h"

namespace tolix::testing {
namespace {

struct CallRecord {
    std::int32_t result;
    std::vector<unsigned char> ray;
    std::vector<unsigned char> surface;
    bool operator==(const CallRecord&) const = default;
};

// A long mixed sequence of every request kind, rays that hit, miss, retry and reflect.
std::vector<CallRecord> run_mixed_sequence(int calls) {
    std::vector<CallRecord> records;
    records.reserve(static_cast<std::size_t>(calls));
    const optics::PyramidAngles steep = uniform_base_angles(60.0);
    for (int i = 0; i < calls; ++i) {
        const int request = i % 11 - 1;  // -1 and 0 to 9
        const double x = -1.0 + 0.013 * (i % 151);
        const double y = 0.7 - 0.011 * (i % 127);
        HostBuffers host = i % 3 == 0 ? host_with_ray({x, y, -2.0}, {0.6, 0.0, 0.8}, steep)
                                      : host_with_ray({x, y, -5.0}, {0.0, 0.0, 1.0});
        host.set_request(request, i % 10 - 1);
        host.set_fail_code(i);
        if (i % 7 == 0) {
            host.set_indices(1.5, 1.0);
        } else if (i % 7 == 1) {
            host.set_indices(1.0, -1.0);
        }
        const std::int32_t result = UserDefinedSurface3(host.ray_record(), host.surface_record());
        records.push_back({result, host.ray, host.surface});
    }
    return records;
}

constexpr int calls_per_thread = 3000;

TEST(Concurrency, EveryThreadGetsTheAnswersOfALoneThread) {
    // A fresh thread starts from the generator's fixed state, as a freshly loaded module.
    std::vector<CallRecord> reference;
    std::thread([&] { reference = run_mixed_sequence(calls_per_thread); }).join();

    constexpr int thread_count = 12;
    std::vector<std::vector<CallRecord>> answers(thread_count);
    std::barrier start(thread_count);
    std::vector<std::thread> threads;
    for (int t = 0; t < thread_count; ++t) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            answers[static_cast<std::size_t>(t)] = run_mixed_sequence(calls_per_thread);
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (int t = 0; t < thread_count; ++t) {
        const auto& got = answers[static_cast<std::size_t>(t)];
        ASSERT_EQ(got.size(), reference.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            ASSERT_TRUE(got[i] == reference[i]) << "thread " << t << ", call " << i;
        }
    }
}

}  // namespace
}  // namespace tolix::testing
