// Snell's law in vector form, total internal reflection and the mirror.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "optics/refract.h"
#include "optics/vector3.h"
#include "support/seeded_uniform.h"

namespace tolix::optics {
namespace {

// Runs single rays through the vectorised refract and checks the bent direction and the
// total-reflection flag. The local refract fills both lanes with one ray, and each test judges the
// OneRay it returns. Where the order of arithmetic is the rule, tests rebuild mu * dir + g * N
// with g = mu * c - c2 and compare bit patterns; where only geometry matters they allow a
// tolerance. The normal is (0, 0, -1) throughout, so a ray heading for +z has a negative dot
// product with it and c is the absolute value. Comparing integers tells -0.0 from +0.0 and lets a
// NaN equal itself.
std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

// One ray through the one refract as the portable kernel runs it: the direction and the
// normal in both lanes of a two-lane vector, and both lanes the same bits.
struct OneRay {
    Vector3 direction;
    bool totally_reflected;
};

OneRay refract(double before, double after, Vector3 direction, Vector3 normal) {
    using L = lanes::Double2;
    const Refracted<L> r = optics::refract(index_ratio(before, after), lanes::every<L>(direction), lanes::every<L>(normal));
    const auto lane = [&](int i) { return Vector3{r.direction.x[i], r.direction.y[i], r.direction.z[i]}; };
    // One bit per lane: 0 means neither lane reflected, 3 means both, and 1 or 2 means the lanes
    // disagree.
    const unsigned reflected = lanes::bits<L>(r.totally_reflected);
    for (const auto& [a, b] : {std::pair{lane(0).x, lane(1).x}, std::pair{lane(0).y, lane(1).y}, std::pair{lane(0).z, lane(1).z}}) {
        EXPECT_EQ(bits(a), bits(b)) << "the two lanes differ";
    }
    EXPECT_TRUE(reflected == 0u || reflected == 3u) << "the two lanes differ";
    return {lane(0), (reflected & 1u) != 0};
}

constexpr bool refracted = false;
constexpr bool total_internal_reflection = true;
// Points against a ray travelling toward +z, so g * N adds -g to z.
constexpr Vector3 down{0, 0, -1};

// A negative `after` asks for a mirror, which counts as refracted: `reflects` is set only for
// total internal reflection.
struct RefractCase {
    const char* name;
    double before, after;
    Vector3 dir, normal;
    bool reflects;
    Vector3 expected;
};

class Refract : public ::testing::TestWithParam<RefractCase> {};

TEST_P(Refract, BendsOrReflects) {
    const RefractCase& c = GetParam();
    const OneRay r = refract(c.before, c.after, c.dir, c.normal);
    EXPECT_EQ(r.totally_reflected, c.reflects);
    const Vector3 d = r.direction;
    EXPECT_NEAR(d.x, c.expected.x, 1e-15);
    EXPECT_NEAR(d.y, c.expected.y, 1e-15);
    EXPECT_NEAR(d.z, c.expected.z, 1e-15);
}

// With 0.5 this makes a unit direction at 60 degrees to the normal. Going from 1.5 to 1.0, mu * mu
// * 0.75 = 1.6875 exceeds 1, so no refracted ray exists.
const double sqrt075 = std::sqrt(0.75);

// In the oblique case the sine falls from 0.6 to 0.6 / 1.5 = 0.4. In the mirror case mu = -1 and
// c2 = 0.8, so g = -0.8 - 0.8 = -1.6, giving y = -0.6 and z = -0.8 + 1.6 = 0.8: the reflected
// direction with its sign turned round.
INSTANTIATE_TEST_SUITE_P(
    Cases, Refract,
    ::testing::Values(
        RefractCase{"normal", 1, 1.5, {0, 0, 1}, {0, 0, -1}, refracted, {0, 0, 1}},
        RefractCase{"oblique", 1, 1.5, {0, 0.6, 0.8}, {0, 0, -1}, refracted, {0, 0.4, std::sqrt(1 - 0.16)}},
        // The direction comes back untouched.
        RefractCase{"tir", 1.5, 1.0, {0, sqrt075, 0.5}, {0, 0, -1}, total_internal_reflection, {0, sqrt075, 0.5}},
        RefractCase{"mirror", 1, -1, {0, 0.6, 0.8}, {0, 0, -1}, refracted, {0, -0.6, 0.8}},
        // m exactly 0 (mirror of a ray along the plane): not total internal reflection.
        RefractCase{"grazing", 1, -1, {0, 1, 0}, {0, 0, -1}, refracted, {0, -1, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Refract, EqualIndicesLeaveTheDirectionBitForBit) {
    // The NaN would spread through the dot product into x and y if any arithmetic were done, so
    // their exact bits show that the input is passed through.
    const OneRay r = refract(1.5, 1.5, {3.0, -0.0, std::numeric_limits<double>::quiet_NaN()}, down);
    EXPECT_EQ(r.totally_reflected, refracted);
    EXPECT_EQ(bits(r.direction.x), bits(3.0));
    EXPECT_EQ(bits(r.direction.y), bits(-0.0));
    EXPECT_TRUE(std::isnan(r.direction.z));
    // +0 equals -0.
    const OneRay zeros = refract(0.0, -0.0, {0.1, 0.0, 0.0}, down);
    EXPECT_EQ(zeros.totally_reflected, refracted);
    EXPECT_EQ(zeros.direction.x, 0.1);
}

TEST(Refract, SquaresMuBeforeMultiplying) {
    // (1 - k) * mu * mu rounds differently from (1 - k) * (mu * mu) for some rays.
    int differs = 0;
    for (int i = 1; i < 400; ++i) {
        const double before = 1.0 + i * 0.00173;
        const double after = 1.7 - i * 0.00091;
        const double c = 0.3 + i * 0.0017;
        const double s = std::sqrt(1 - c * c);
        const OneRay r = refract(before, after, {s, 0.0, c}, down);
        // A reflected ray keeps its incoming direction, so the formula below does not apply to it.
        if (r.totally_reflected) {
            continue;
        }
        const double x = r.direction.x;
        const double z = r.direction.z;
        const double mu = before / after;
        const double k = c * c;
        const double c2 = std::sqrt(1.0 - (1.0 - k) * (mu * mu));
        const double g = mu * c - c2;
        EXPECT_EQ(bits(x), bits(mu * s + g * 0.0));
        EXPECT_EQ(bits(z), bits(mu * c + g * -1.0));
        differs += bits(1.0 - (1.0 - k) * (mu * mu)) != bits(1.0 - (1.0 - k) * mu * mu);
    }
    // Without a ray on which the two orders disagree, the bit checks above could not tell them
    // apart.
    EXPECT_GT(differs, 0);
}

TEST(Refract, CosineAboveOneLimitsOnlyK) {
    // |dir·N| a little above 1: k = 1, so m = 1 and c2 = 1, but g uses the unlimited c1.
    const double c1 = 1.0000000000000002;
    const OneRay r = refract(1.0, 2.0, {0.0, 0.0, c1}, down);
    ASSERT_EQ(r.totally_reflected, refracted);
    const double mu = 0.5;
    const double g = mu * c1 - 1.0;
    EXPECT_EQ(bits(r.direction.z), bits(mu * c1 + g * -1.0));
}

// A NaN radicand is not below zero, so the ray counts as refracted and the NaN has to show in the
// direction.
TEST(Refract, NaNIsNotTotalInternalReflection) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const OneRay nan_index = refract(nan, 1.5, {0.0, 0.0, 1.0}, down);
    EXPECT_EQ(nan_index.totally_reflected, refracted);
    EXPECT_TRUE(std::isnan(nan_index.direction.x) && std::isnan(nan_index.direction.y) &&
                std::isnan(nan_index.direction.z));
    // Only x is NaN on the way in; it reaches z through the dot product and g.
    const OneRay nan_direction = refract(1.0, 1.5, {nan, 0.0, 1.0}, down);
    EXPECT_EQ(nan_direction.totally_reflected, refracted);
    EXPECT_TRUE(std::isnan(nan_direction.direction.z));
}

TEST(Refract, RefractedDirectionsStayUnitAndObeySnell) {
    tolix::testing::SeededUniform uniform(99);
    for (int i = 0; i < 1000; ++i) {
        const double n1 = uniform(1.0, 2.0);
        const double n2 = uniform(1.0, 2.0);
        // 1.4 radians stays short of a right angle, so the ray always heads for the surface.
        const double angle = uniform(0.0, 1.4);
        const OneRay r = refract(n1, n2, {std::sin(angle), 0.0, std::cos(angle)}, down);
        const Vector3 d = r.direction;
        if (r.totally_reflected == total_internal_reflection) {
            // Reflection is allowed only where Snell's law would need a sine above 1.
            EXPECT_GT(n1 * std::sin(angle), n2);
            continue;
        }
        EXPECT_NEAR(dot(d, d), 1.0, 1e-14);
        // The normal lies along z, so d.x is itself the sine of the refracted angle.
        EXPECT_NEAR(n1 * std::sin(angle), n2 * d.x, 1e-14);
        EXPECT_GT(d.z, 0.0);
    }
}

}  // namespace
}  // namespace tolix::optics
