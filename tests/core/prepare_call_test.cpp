// The per-call preparation: which entries it reads, and how far it moves the generator.
#include <gtest/gtest.h>

#include <limits>

#include "hostside/buffers/host_buffers.h"
#include "hostside/plain/plain_reference.h"
#include "jitter/jitter.h"
#include "optics/intersect.h"
#include "support/retry_fixture.h"
#include "surface/dispatch.h"
#include "surface/prepare_call.h"
#include "surface/thread_state.h"

namespace tolix::testing {
namespace {

TEST(PrepareCall, ReadsTheTwelveAnglesAndTheRayOnly) {
    optics::PyramidAngles angles{{11, 12, 13, 14}, {0.5, -0.5, 1.5, -1.5}, {2, -3, 4, -5}};
    HostBuffers host = host_with_ray({1, 2, 3}, {0.1, 0.2, 0.9}, angles);
    // NaN goes into extra entry 0 and every parameter from 4 up, so a value read from there and
    // used in the arithmetic would turn a result NaN and fail the bit comparisons below.
    host.set_extra(0, std::numeric_limits<double>::quiet_NaN());
    for (std::size_t i = 4; i < TOLIX_PARAM_ENTRIES; ++i) {
        host.set_param(i, std::numeric_limits<double>::quiet_NaN());
    }
    surface::ThreadState thread;
    // The copy has to be taken before the call: it replays the same draws that prepare_call takes
    // from the thread's own generator.
    jitter::Generator predict = thread.generator;
    const surface::CallPreparation p = surface::prepare_call(host.ray_record(), host.surface_record(), thread.generator, thread.pyramids);

    const optics::Pyramid built = optics::build_pyramid(angles);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(bits(p.pyramid.normal.at(k).x), bits(built.facets[k].normal.x));
        EXPECT_EQ(bits(p.pyramid.normal.at(k).y), bits(built.facets[k].normal.y));
        EXPECT_EQ(bits(p.pyramid.normal.at(k).z), bits(built.facets[k].normal.z));
    }
    EXPECT_EQ(p.start.z, 3.0);
    EXPECT_EQ(p.direction.y, 0.2);
    const optics::Vector3 retry = surface::jittered_start({1, 2, 3}, jitter::draw_jitter(predict));
    EXPECT_EQ(bits(p.retry_start.x), bits(retry.x));
    EXPECT_EQ(bits(p.retry_start.y), bits(retry.y));
    EXPECT_EQ(bits(p.retry_start.z), bits(retry.z));
    // One draw takes a varying number of generator values (two for 0, 19 but five for 9, 9, 12,
    // 12, 12), so the position is checked by comparing the values that follow, not by a count.
    for (int i = 0; i < 8; ++i) {
        ASSERT_EQ(thread.generator.next(), predict.next()) << "the generator moved by exactly one draw_jitter";
    }
}

// With the jitter {3, -2}, x goes from 1 to about 1.0003 and y from 2 to about 1.9998, while z
// stays exactly 3.
TEST(JitteredStart, MovesXAndYByMultiplesOfTheStep) {
    const optics::Vector3 start = surface::jittered_start({1.0, 2.0, 3.0}, {3, -2});
    EXPECT_EQ(start.x, 1.0 + 3.0 * jitter::jitter_step);
    EXPECT_EQ(start.y, 2.0 + -2.0 * jitter::jitter_step);
    EXPECT_EQ(start.z, 3.0);
}

TEST(HandleRequest, RetryUsesTheInjectedGenerator) {
    // Each jitter of a generator's first calls puts the near-miss ray's retry somewhere else.
    const NearMiss m = near_miss(1e-6);
    // One thread state serves all 40 calls, so each call starts where the last left the generator.
    surface::ThreadState thread;
    jitter::Generator predict = thread.generator;
    for (int call = 0; call < 40; ++call) {
        HostBuffers host = host_with_ray(m.start, m.direction, m.angles);
        host.set_fail_code(-4);
        host.set_request(call % 2 == 0 ? Trace : Sag);
        const std::int32_t result = surface::handle_request(host.ray_record(), host.surface_record(), thread);
        // Drawn on every pass, Sag calls and misses included; skipping one would put all later
        // predictions out of step.
        const optics::Vector3 retry = surface::jittered_start(m.start, jitter::draw_jitter(predict));
        const optics::PyramidHit h = plain::intersect_pyramid(retry, m.direction, m.pyramid);
        if (call % 2 == 1) {
            // A Sag call is expected to return 0 even when the retry misses, with the z of the
            // plain result either way.
            EXPECT_EQ(result, 0);
            EXPECT_EQ(bits(host.ray_field(offsetof(RayData, sag_primary))), bits(h.point.z));
        } else if (h.hit_facet == 0) {
            // A Trace whose retry also misses hands back the host's own fail code.
            EXPECT_EQ(result, -4);
        } else {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(bits(host.ray_field(offsetof(RayData, pos_y))), bits(retry.y));
            EXPECT_EQ(bits(host.ray_field(offsetof(RayData, pos_x))), bits(h.point.x));
        }
    }
}

}  // namespace
}  // namespace tolix::testing
