// The jitter of the retry depends on how many calls came before, of any kind.
//
// A new host thread starts from the generator's fixed state, like a freshly loaded module.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <thread>

#include <tolix/surface_export.h>

#include "hostside/buffers/host_buffers.h"
#include "hostside/plain/plain_reference.h"
#include "jitter/jitter.h"
#include "support/retry_fixture.h"

namespace tolix::testing {
namespace {

// Compares traces through the exported UserDefinedSurface3 with a prediction from the plain
// reference, to show which jitter the retry used. One side replays a jitter::Generator of its own
// up to the wanted call; the other runs the real calls on a new thread, whose generator is at its
// fixed start. Both give a result and a position, compared bit for bit, so being one draw out
// shows up as a different hit point.
struct TraceOutcome {
    std::int32_t result;
    optics::Vector3 position;
};

// What a trace of the near-miss ray gives with the jitter of the n-th call (0 = first).
TraceOutcome predicted(const NearMiss& m, int calls_before) {
    jitter::Generator g;
    jitter::Jitter j{};
    // Each earlier call takes one draw and the trace takes its own, so the loop runs calls_before
    // + 1 times: 0 gives the first jitter, 1 the second.
    for (int i = 0; i <= calls_before; ++i) {
        j = jitter::draw_jitter(g);
    }
    const optics::PyramidHit h =
        plain::intersect_pyramid(plain::jittered_start(m.start, j), m.direction, m.pyramid);
    // A miss keeps the given start as the position, and 9 is the fail code that
    // trace_in_new_thread sets.
    return {h.hit_facet == 0 ? 9 : 0, h.hit_facet == 0 ? m.start : h.point};
}

// In a new thread: one call of `earlier` (if any), then the trace.
TraceOutcome trace_in_new_thread(const NearMiss& m, std::optional<std::int32_t> earlier) {
    TraceOutcome out{};
    // The thread exists for its fresh generator. Joining it before `out` is read makes the plain
    // writes to the captured variable visible.
    std::thread([&] {
        HostBuffers host = host_with_ray(m.start, m.direction, m.angles);
        host.set_fail_code(9);
        if (earlier) {
            host.set_request(*earlier, 0);
            UserDefinedSurface3(host.ray_record(), host.surface_record());
            // The earlier request worked on these same records, so the inputs are set again; the
            // generator position should be all that it leaves behind.
            host.set_ray(m.start, m.direction);
            host.set_angles(m.angles);
            host.set_bounds(3, 8);
        }
        host.set_request(Trace);
        out.result = UserDefinedSurface3(host.ray_record(), host.surface_record());
        out.position = host.ray_vector(offsetof(RayData, pos_x));
    }).join();
    return out;
}

void expect_same(const TraceOutcome& got, const TraceOutcome& want) {
    EXPECT_EQ(got.result, want.result);
    EXPECT_EQ(bits(got.position.x), bits(want.position.x));
    EXPECT_EQ(bits(got.position.y), bits(want.position.y));
    EXPECT_EQ(bits(got.position.z), bits(want.position.z));
}

TEST(Generator, FirstCallAfterLoadingUsesTheFirstJitter) {
    const NearMiss m = near_miss(1e-6);
    // The given ray has to miss, or the trace would be settled without the jitter.
    ASSERT_EQ(plain::intersect_pyramid(m.start, m.direction, m.pyramid).hit_facet, 0);
    const TraceOutcome first = predicted(m, 0);
    const TraceOutcome second = predicted(m, 1);
    // -1.0 stands for a miss, so a hit and a miss count as different but two misses do not.
    ASSERT_NE(first.result == 0 ? first.position.y : -1.0, second.result == 0 ? second.position.y : -1.0)
        << "the fixture must tell the first two jitters apart";
    // Every new thread starts afresh: no thread takes another's generator values.
    for (int thread = 0; thread < 3; ++thread) {
        expect_same(trace_in_new_thread(m, std::nullopt), first);
    }
}

class GeneratorAdvancesOn : public ::testing::TestWithParam<std::int32_t> {};

TEST_P(GeneratorAdvancesOn, EveryRequestKind) {
    const NearMiss m = near_miss(1e-6);
    // One call of any kind comes first, so the trace must use the second jitter.
    expect_same(trace_in_new_thread(m, GetParam()), predicted(m, 1));
}

// Range leaves out its end, so the requests run from -1 to 10.
INSTANTIATE_TEST_SUITE_P(Kinds, GeneratorAdvancesOn, ::testing::Range(-1, 11));

TEST(Retry, HitIsOnTheJitteredRayAndPathFromTheGivenStart) {
    const NearMiss m = near_miss(1e-6);
    const TraceOutcome first = predicted(m, 0);
    // After a miss there would be no hit point or path to check.
    ASSERT_EQ(first.result, 0) << "the fixture's first jitter must reach the hit region";
    TraceOutcome got{};
    double path = 0.0;
    std::thread([&] {
        HostBuffers host = host_with_ray(m.start, m.direction, m.angles);
        host.set_request(Trace);
        got.result = UserDefinedSurface3(host.ray_record(), host.surface_record());
        got.position = host.ray_vector(offsetof(RayData, pos_x));
        path = host.ray_field(offsetof(RayData, path_length));
    }).join();
    expect_same(got, first);
    // Measured from the given start, not the jittered one that the hit was found from.
    const double dx = m.start.x - got.position.x;
    const double dy = m.start.y - got.position.y;
    const double dz = m.start.z - got.position.z;
    // The squares are added as z, x, then y; another order may round differently and fail the bit
    // comparison.
    EXPECT_EQ(bits(path), bits(std::sqrt((dz * dz + dx * dx) + dy * dy)));
    // The small factor leaves room for rounding at the limit of ten steps.
    EXPECT_LE(std::fabs(got.position.y - m.start.y), 10 * jitter::jitter_step * 1.0000001);
}

}  // namespace
}  // namespace tolix::testing
