// Snell's law in vector form, total internal reflection and the mirror.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "optics/refract.h"
#include "optics/vector3.h"
#include "seeded_uniform.h"

namespace tolix::optics {
namespace {

// Exercises refract, which rewrites a direction in place and returns a code that tells refraction
// from total internal reflection. A table checks directions worked by hand to within 1e-15; the
// separate tests pin down exact bits, limits, NaN and Snell's law over seeded rays. Exact checks
// compare bit patterns, because == takes -0 for +0. The normal is (0, 0, -1) throughout, so x and
// y lie along the surface and z across it.
std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

struct RefractCase {
    const char* name;
    // Indices on the incoming and outgoing side; an outgoing index of the opposite sign makes a
    // mirror.
    double before, after;
    Vector3 dir, normal;
    int result;
    // For total internal reflection this is the incoming direction, which must come back
    // unchanged.
    Vector3 expected;
};

class Refract : public ::testing::TestWithParam<RefractCase> {};

TEST_P(Refract, BendsOrReflects) {
    const RefractCase& c = GetParam();
    Vector3 d = c.dir;
    EXPECT_EQ(refract(c.before, c.after, d.x, d.y, d.z, c.normal.x, c.normal.y, c.normal.z), c.result);
    EXPECT_NEAR(d.x, c.expected.x, 1e-15);
    EXPECT_NEAR(d.y, c.expected.y, 1e-15);
    EXPECT_NEAR(d.z, c.expected.z, 1e-15);
}

// With z = 0.5 this gives a unit vector. From index 1.5 to 1.0, m = 1 - 0.75 * 2.25 = -0.6875, and
// a negative m is total internal reflection.
const double sqrt075 = std::sqrt(0.75);

INSTANTIATE_TEST_SUITE_P(
    Cases, Refract,
    ::testing::Values(
        RefractCase{"normal", 1, 1.5, {0, 0, 1}, {0, 0, -1}, refracted, {0, 0, 1}},
        RefractCase{"oblique", 1, 1.5, {0, 0.6, 0.8}, {0, 0, -1}, refracted, {0, 0.4, std::sqrt(1 - 0.16)}},
        RefractCase{"tir", 1.5, 1.0, {0, sqrt075, 0.5}, {0, 0, -1}, total_internal_reflection, {0, sqrt075, 0.5}},
        RefractCase{"mirror", 1, -1, {0, 0.6, 0.8}, {0, 0, -1}, refracted, {0, -0.6, 0.8}},
        // m exactly 0 (mirror of a ray along the plane): not total internal reflection.
        RefractCase{"grazing", 1, -1, {0, 1, 0}, {0, 0, -1}, refracted, {0, -1, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// A direction that is not unit, a -0 and a NaN show that equal indices skip the arithmetic, which
// would disturb them.
TEST(Refract, EqualIndicesLeaveTheDirectionBitForBit) {
    double x = 3.0, y = -0.0, z = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(refract(1.5, 1.5, x, y, z, 0, 0, -1), refracted);
    EXPECT_EQ(bits(x), bits(3.0));
    EXPECT_EQ(bits(y), bits(-0.0));
    EXPECT_TRUE(std::isnan(z));
    // +0 equals -0.
    x = 0.1;
    // Dividing these indices would give NaN, so x keeps 0.1 only if equality is tested first.
    EXPECT_EQ(refract(0.0, -0.0, x, y, z, 0, 0, -1), refracted);
    EXPECT_EQ(x, 0.1);
}

TEST(Refract, SquaresMuBeforeMultiplying) {
    // (1 - k) * mu * mu rounds differently from (1 - k) * (mu * mu) for some rays.
    int differs = 0;
    for (int i = 1; i < 400; ++i) {
        const double before = 1.0 + i * 0.00173;
        const double after = 1.7 - i * 0.00091;
        const double c = 0.3 + i * 0.0017;
        const double s = std::sqrt(1 - c * c);
        double x = s, y = 0.0, z = c;
        if (refract(before, after, x, y, z, 0, 0, -1) != refracted) {
            continue;
        }
        const double mu = before / after;
        const double k = c * c;
        const double c2 = std::sqrt(1.0 - (1.0 - k) * (mu * mu));
        const double g = mu * c - c2;
        EXPECT_EQ(bits(x), bits(mu * s + g * 0.0));
        EXPECT_EQ(bits(z), bits(mu * c + g * -1.0));
        differs += bits(1.0 - (1.0 - k) * (mu * mu)) != bits(1.0 - (1.0 - k) * mu * mu);
    }
    // Without one ray where the two orders round apart, the exact checks above could not tell them
    // apart.
    EXPECT_GT(differs, 0);
}

TEST(Refract, CosineAboveOneLimitsOnlyK) {
    // |dir·N| a little above 1: k = 1, so m = 1 and c2 = 1, but g uses the unlimited c1.
    const double c1 = 1.0000000000000002;
    double x = 0.0, y = 0.0, z = c1;
    ASSERT_EQ(refract(1.0, 2.0, x, y, z, 0, 0, -1), refracted);
    const double mu = 0.5;
    const double g = mu * c1 - 1.0;
    EXPECT_EQ(bits(z), bits(mu * c1 + g * -1.0));
}

TEST(Refract, NaNIsNotTotalInternalReflection) {
    double x = 0.0, y = 0.0, z = 1.0;
    EXPECT_EQ(refract(std::numeric_limits<double>::quiet_NaN(), 1.5, x, y, z, 0, 0, -1), refracted);
    EXPECT_TRUE(std::isnan(x) && std::isnan(y) && std::isnan(z));
    // The NaN in x reaches z through the dot product, since NaN times the normal's 0 is still NaN.
    x = std::numeric_limits<double>::quiet_NaN(), y = 0.0, z = 1.0;
    EXPECT_EQ(refract(1.0, 1.5, x, y, z, 0, 0, -1), refracted);
    EXPECT_TRUE(std::isnan(z));
}

TEST(Refract, RefractedDirectionsStayUnitAndObeySnell) {
    tolix::testing::SeededUniform uniform(99);
    for (int i = 0; i < 1000; ++i) {
        const double n1 = uniform(1.0, 2.0);
        const double n2 = uniform(1.0, 2.0);
        // Radians, short of grazing at about 1.571, so the incoming z stays positive.
        const double angle = uniform(0.0, 1.4);
        Vector3 d{std::sin(angle), 0.0, std::cos(angle)};
        if (refract(n1, n2, d.x, d.y, d.z, 0, 0, -1) == total_internal_reflection) {
            EXPECT_GT(n1 * std::sin(angle), n2);
            continue;
        }
        EXPECT_NEAR(dot(d, d), 1.0, 1e-14);
        // The normal lies along z, so d.x is the sine of the refracted angle.
        EXPECT_NEAR(n1 * std::sin(angle), n2 * d.x, 1e-14);
        EXPECT_GT(d.z, 0.0);
    }
}

}  // namespace
}  // namespace tolix::optics
