// The module's fast pyramid, intersection and call against the plain transcription in
// hostside/plain/plain_reference.cpp, bit for bit, on a large seeded set of pyramids and
// rays: ordinary values, equal and zero angles (where the fast code reuses or skips a sine),
// the angle floor, ridges and the cracks beside them, NaN, infinities, signed zeros,
// subnormals.
//
// NaN results are compared as "both NaN": when two NaNs meet in a sum or product, IEEE 754
// leaves open which payload comes out, and a compiler may put the operands of a commutative
// operation either way round, so the payload is not part of the stated arithmetic. Every
// other double is compared by its bit pattern (-0 is not +0).
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "hostside/buffers/host_buffers.h"
#include "hostside/plain/plain_reference.h"
#include "optics/facet_model.h"
#include "optics/intersect.h"
#include "optics/kernel_variants.h"
#include "optics/refract.h"
#include "optics/trace_pyramid.h"
#include "surface/dispatch.h"
#include "surface/thread_state.h"

namespace tolix::optics {
// The variant's name in a failing test's message.
void PrintTo(const KernelVariant& v, std::ostream* os) { *os << v.name; }
}  // namespace tolix::optics

namespace tolix::testing {
namespace {

using optics::Vector3;

bool same(double a, double b) { return (std::isnan(a) && std::isnan(b)) || bits(a) == bits(b); }

bool same(Vector3 a, Vector3 b) { return same(a.x, b.x) && same(a.y, b.y) && same(a.z, b.z); }

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Draws the inputs: mostly ordinary values, often a value from a small pool (so that angles
// repeat and zeros are common), sometimes a special value.
class Inputs {
public:
    explicit Inputs(std::uint64_t seed) : engine_(seed) {}

    double uniform(double lo, double hi) { return lo + (hi - lo) * (static_cast<double>(engine_() >> 11) * 0x1p-53); }
    std::uint64_t below(std::uint64_t n) { return engine_() % n; }

    double special() {
        static const double values[] = {0.0, -0.0, nan, -nan, inf, -inf, 1e-9, -1e-9, 1e-10, -5e-10, 2e-9,
                                        90.0, -90.0, 180.0, 360.0, 1e300, -1e300,
                                        std::numeric_limits<double>::denorm_min(),
                                        -std::numeric_limits<double>::min(),
                                        std::numeric_limits<double>::max(),
                                        std::bit_cast<double>(std::uint64_t{0x7FF0000000000123}),  // signalling
                                        std::bit_cast<double>(std::uint64_t{0xFFF8000000000ABC})};
        return values[below(std::size(values))];
    }

    double angle() {
        const std::uint64_t kind = below(20);
        if (kind < 2) {
            return special();
        }
        if (kind < 8) {
            return pool_[below(std::size(pool_))];
        }
        return kind < 17 ? uniform(-60.0, 60.0) : uniform(-720.0, 720.0);
    }

    optics::PyramidAngles angles() {
        optics::PyramidAngles a{};
        const std::uint64_t shape = below(4);
        for (std::size_t k = 0; k < 4; ++k) {
            a.base_angle[k] = angle();
            a.base_offset[k] = shape == 0 ? 0.0 : angle();
            a.cross_tilt[k] = shape == 1 ? 0.0 : angle();
        }
        if (shape == 2) {  // one angle for every facet, as most hosts use
            a.base_angle = {a.base_angle[0], a.base_angle[0], a.base_angle[0], a.base_angle[0]};
            a.cross_tilt = {a.cross_tilt[0], a.cross_tilt[0], a.cross_tilt[0], a.cross_tilt[0]};
        }
        return a;
    }

    double coordinate() {
        const std::uint64_t kind = below(20);
        if (kind == 0) {
            return special();
        }
        if (kind < 3) {
            return below(2) == 0 ? 0.0 : -0.0;
        }
        return uniform(-2.0, 2.0);
    }

    Vector3 start() { return {coordinate(), coordinate(), coordinate()}; }

    Vector3 direction() {
        const std::uint64_t kind = below(10);
        if (kind == 0) {
            return {coordinate(), coordinate(), coordinate()};
        }
        if (kind == 1) {
            return {below(2) == 0 ? 0.0 : -0.0, below(2) == 0 ? 0.0 : -0.0, below(2) == 0 ? 1.0 : -1.0};
        }
        const Vector3 d{uniform(-0.5, 0.5), uniform(-0.5, 0.5), uniform(-1.0, 1.0)};
        const double length = std::sqrt(optics::dot(d, d));
        // Now and then so short that dot(D, N) falls around the plane tolerance.
        const double s = kind == 2 ? 0x1p-126 * uniform(0.5, 4.0) / length : 1.0 / length;
        return optics::scale(d, s);
    }

private:
    std::mt19937_64 engine_;
    double pool_[6] = {10.0, -10.0, 0.0, 1e-9, 45.0, 7.5};
};

struct TestRay {
    Vector3 start;
    Vector3 direction;
};

double nudged(double v, int ulps) {
    for (int i = 0; i < std::abs(ulps); ++i) {
        v = std::nextafter(v, ulps > 0 ? inf : -inf);
    }
    return v;
}

// Starts along +z through a ridge, nudged by a few units in the last place: where the two
// facets that share the ridge decide by their last bits, and where rounding leaves cracks.
TestRay ridge_ray(const optics::Pyramid& p, Inputs& in) {
    const std::size_t k = in.below(4);
    const Vector3 ridge = optics::scale(
        optics::cross(p.facets[k].normal, p.facets[(k + 1) % 4].normal), p.orient_sign);
    const double s = in.uniform(0.01, 3.0);
    return {{nudged(ridge.x * s, static_cast<int>(in.below(7)) - 3),
             nudged(ridge.y * s, static_cast<int>(in.below(7)) - 3), in.uniform(-2.0, 2.0)},
            {0.0, 0.0, 1.0}};
}

TestRay any_ray(const optics::Pyramid& p, Inputs& in) {
    return in.below(3) == 0 ? ridge_ray(p, in) : TestRay{in.start(), in.direction()};
}

TEST(FastCore, BuildPyramidMatchesThePlainOne) {
    Inputs in(0x6275696C64);
    for (int i = 0; i < 200000; ++i) {
        const optics::PyramidAngles a = in.angles();
        const optics::Pyramid fast = optics::build_pyramid(a);
        const optics::Pyramid plain = plain::build_pyramid(a);
        for (std::size_t k = 0; k < 4; ++k) {
            ASSERT_TRUE(same(fast.facets[k].normal, plain.facets[k].normal)) << "pyramid " << i << ", facet " << k + 1;
        }
        ASSERT_EQ(bits(fast.orient_sign), bits(plain.orient_sign)) << "pyramid " << i;
    }
}

// Every variant of the kernel this build has, each checked on its own.
std::vector<optics::KernelVariant> kernel_variants() {
    const auto v = optics::kernel_variants();
    return {v.begin(), v.end()};
}

class FastKernel : public ::testing::TestWithParam<optics::KernelVariant> {
protected:
    void SetUp() override {
        if (!GetParam().available()) {
            GTEST_SKIP() << "this processor cannot run the " << GetParam().name << " kernel";
        }
    }
};

TEST_P(FastKernel, IntersectionMatchesThePlainOne) {
    Inputs in(0x696E74657273);
    int facet_count[5] = {};
    for (int i = 0; i < 40000; ++i) {
        const optics::Pyramid p = optics::build_pyramid(in.angles());
        for (int r = 0; r < 12; ++r) {
            const TestRay ray = any_ray(p, in);
            // The retry from the same start is the single attempt once more.
            const optics::PyramidHit fast = GetParam().intersect(optics::prepare_pyramid(p), ray.start, ray.start, ray.direction);
            const optics::PyramidHit plain = plain::intersect_pyramid(ray.start, ray.direction, p);
            ASSERT_EQ(fast.hit_facet, plain.hit_facet) << "pyramid " << i << ", ray " << r;
            ASSERT_TRUE(same(fast.point, plain.point)) << "pyramid " << i << ", ray " << r;
            ++facet_count[plain.hit_facet];
        }
    }
    // The set reaches every outcome (no facet, facets 1 to 4) thousands of times.
    for (int k = 0; k <= 4; ++k) {
        EXPECT_GT(facet_count[k], 10000) << "outcome " << k;
    }
}

// The trace of one ray: the attempts, the path length from the given start, the refraction
// at the negated normal of the facet hit, as the plain steps give them.
TEST_P(FastKernel, TraceMatchesThePlainSteps) {
    Inputs in(0x7472616365);
    const double indices[][2] = {{1.0, 1.5}, {1.5, 1.0}, {1.0, -1.0}, {1.5, 1.5}, {1.0, 0.0},
                                 {0.0, -0.0}, {nan, 1.0}, {1.0, inf}, {-1.5, 1.0}, {2.0, 1.0}};
    int reflected = 0;
    int retried = 0;
    for (int i = 0; i < 100000; ++i) {
        const optics::Pyramid p = optics::build_pyramid(in.angles());
        const TestRay ray = any_ray(p, in);
        const Vector3 retry_start =
            in.below(2) == 0 ? Vector3{nudged(ray.start.x, 3), nudged(ray.start.y, -2), ray.start.z} : in.start();
        const auto& ix = indices[in.below(std::size(indices))];

        optics::PyramidHit hit = plain::intersect_pyramid(ray.start, ray.direction, p);
        if (hit.hit_facet == 0) {
            hit = plain::intersect_pyramid(retry_start, ray.direction, p);
            retried += hit.hit_facet != 0;
        }
        const optics::PreparedPyramid prepared = optics::prepare_pyramid(p);
        const optics::PyramidHit fast_hit = GetParam().intersect(prepared, ray.start, retry_start, ray.direction);
        ASSERT_EQ(fast_hit.hit_facet, hit.hit_facet) << "ray " << i;
        ASSERT_TRUE(same(fast_hit.point, hit.point)) << "ray " << i;
        const optics::PyramidTrace fast = GetParam().trace(prepared, ray.start, retry_start, ray.direction, ix[0], ix[1]);
        ASSERT_EQ(fast.hit_facet, hit.hit_facet) << "ray " << i;
        ASSERT_TRUE(same(fast.point, hit.point)) << "ray " << i;
        if (hit.hit_facet == 0) {
            ASSERT_EQ(fast.outcome, optics::TraceOutcome::missed) << "ray " << i;
            continue;
        }
        const double dz = ray.start.z - hit.point.z;
        const double dx = ray.start.x - hit.point.x;
        const double dy = ray.start.y - hit.point.y;
        ASSERT_TRUE(same(fast.path_length, std::sqrt((dz * dz + dx * dx) + dy * dy))) << "ray " << i;
        const Vector3 n = p.facets[static_cast<std::size_t>(hit.hit_facet - 1)].normal;
        ASSERT_TRUE(same(fast.normal, {-n.x, -n.y, -n.z})) << "ray " << i;
        Vector3 d = ray.direction;
        const int result = plain::refract(ix[0], ix[1], d.x, d.y, d.z, -n.x, -n.y, -n.z);
        ASSERT_EQ(fast.outcome,
                  result == 0 ? optics::TraceOutcome::refracted : optics::TraceOutcome::totally_reflected)
            << "ray " << i;
        if (result == 0) {
            ASSERT_TRUE(same(fast.direction, d)) << "ray " << i;
        }
        reflected += result != 0;
    }
    EXPECT_GT(reflected, 1000) << "total internal reflection is reached";
    EXPECT_GT(retried, 1000) << "the retry hits";
}

INSTANTIATE_TEST_SUITE_P(Variants, FastKernel, ::testing::ValuesIn(kernel_variants()),
                         [](const ::testing::TestParamInfo<optics::KernelVariant>& info) {
                             return std::string(info.param.name);
                         });

// The module's queries take the widest variant this processor runs.
TEST(KernelChoice, TheQueriesTakeTheWidestVariantThisProcessorRuns) {
    const optics::KernelVariant* widest = nullptr;
    for (const optics::KernelVariant& v : optics::kernel_variants()) {
        if (v.available()) {
            widest = &v;
        }
    }
    ASSERT_NE(widest, nullptr);
    EXPECT_STREQ(optics::chosen_kernel().name, widest->name);
}

TEST(FastCore, RefractMatchesThePlainOne) {
    Inputs in(0x72656672);
    for (int i = 0; i < 200000; ++i) {
        const double before = in.below(8) == 0 ? in.special() : in.uniform(-2.0, 2.0);
        const double after = in.below(4) == 0 ? -before : (in.below(8) == 0 ? in.special() : in.uniform(-2.0, 2.0));
        // Two rays side by side, as the portable kernel holds two facets: each lane its own.
        using L = optics::lanes::Double2;
        const Vector3 d[2] = {in.direction(), in.direction()};
        const Vector3 n[2] = {in.direction(), in.direction()};
        const auto pair = [](Vector3 a, Vector3 b) { return optics::Vec3<L>{L{a.x, b.x}, L{a.y, b.y}, L{a.z, b.z}}; };
        const optics::Refracted<L> fast = optics::refract(optics::index_ratio(before, after), pair(d[0], d[1]), pair(n[0], n[1]));
        for (int lane = 0; lane < 2; ++lane) {
            Vector3 plain = d[lane];
            const int plain_result = plain::refract(before, after, plain.x, plain.y, plain.z, n[lane].x, n[lane].y, n[lane].z);
            const Vector3 got{fast.direction.x[lane], fast.direction.y[lane], fast.direction.z[lane]};
            ASSERT_EQ((optics::lanes::bits<L>(fast.totally_reflected) >> lane & 1u) != 0, plain_result != 0)
                << "case " << i << ", lane " << lane;
            ASSERT_TRUE(same(got, plain)) << "case " << i << ", lane " << lane;
        }
    }
}

// The whole call, as a host makes it: records in, records and result out, and the
// generator moved alike.
TEST(FastCore, RayRequestsMatchThePlainCall) {
    Inputs in(0x63616C6C);
    const double indices[][2] = {{1.0, 1.5}, {1.5, 1.0}, {1.0, -1.0}, {1.5, 1.5}, {1.0, 0.0},
                                 {0.0, -0.0}, {nan, 1.0}, {1.0, inf}, {-1.5, 1.0}};
    surface::ThreadState fast_thread;
    jitter::Generator plain_generator;
    for (int i = 0; i < 60000; ++i) {
        const optics::PyramidAngles angles = in.angles();
        const TestRay ray = any_ray(optics::build_pyramid(angles), in);
        HostBuffers fast = host_with_ray(ray.start, ray.direction, angles);
        const std::int32_t request = in.below(3) == 0 ? Sag : (in.below(2) == 0 ? Trace : TraceFlat);
        fast.set_request(request);
        fast.set_fail_code(static_cast<std::int32_t>(in.below(2000)) - 1000);
        const auto& ix = indices[in.below(std::size(indices))];
        fast.set_indices(ix[0], ix[1]);
        HostBuffers plain = fast;

        const std::int32_t fast_result = surface::handle_request(fast.ray_record(), fast.surface_record(), fast_thread);
        const std::int32_t plain_result = plain::ray_request(plain.ray_record(), plain.surface_record(), plain_generator);
        ASSERT_EQ(fast_result, plain_result) << "call " << i;
        for (std::size_t offset = 0; offset < offsetof(RayData, text); offset += 8) {
            ASSERT_TRUE(same(fast.ray_field(offset), plain.ray_field(offset))) << "call " << i << ", offset " << offset;
        }
        ASSERT_TRUE(std::equal(fast.ray.begin() + offsetof(RayData, unused_128), fast.ray.end(),
                               plain.ray.begin() + offsetof(RayData, unused_128)))
            << "call " << i;
        ASSERT_EQ(fast.surface, plain.surface) << "call " << i;
    }
    ASSERT_EQ(fast_thread.generator.next(), plain_generator.next());
}

}  // namespace
}  // namespace tolix::testing
