// The vector operations in their stated order, and the degree conversion with its own pi.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "optics/angles.h"
#include "optics/vector3.h"

namespace tolix::optics {
namespace {

// Holds the vector helpers, the degree conversion and the sign function to exact results, so that
// a rewrite equal in algebra but not in rounding fails. Inputs are picked where the order of
// operations shows in the last bits, and comparing bit patterns also makes the sign of a zero
// count.
std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

void expect_same(Vector3 got, Vector3 want) {
    EXPECT_EQ(bits(got.x), bits(want.x));
    EXPECT_EQ(bits(got.y), bits(want.y));
    EXPECT_EQ(bits(got.z), bits(want.z));
}

TEST(Vector3, CrossIsRightHandedAndAntisymmetric) {
    expect_same(cross(Vector3{1, 0, 0}, Vector3{0, 1, 0}), {0, 0, 1});
    const Vector3 a{0.3, -1.25, 2.5};
    const Vector3 b{-4.0, 0.5, 0.75};
    const Vector3 ab = cross(a, b);
    const Vector3 ba = cross(b, a);
    // No component of ab is zero here. A zero would fail, since equal products subtract to +0.0 in
    // both orders while the negation expects -0.0.
    expect_same(ba, {-ab.x, -ab.y, -ab.z});
    expect_same(cross(a, a), {0, 0, 0});
}

TEST(Vector3, DotAddsTheZProductLast) {
    EXPECT_EQ(dot(Vector3{1, 0, 0}, Vector3{0, 1, 0}), 0.0);
    EXPECT_EQ(dot(Vector3{3, 4, 12}, Vector3{3, 4, 12}), 169.0);
    // (1 + 1e16) + -1e16 is 0 in doubles; adding the y and z products first would give 1.
    EXPECT_EQ(dot(Vector3{1, 1e16, 1}, Vector3{1, 1, -1e16}), 0.0);
    // Doubles near 1e16 are 2 apart, so each 1 added alone is rounded away, while y + z first
    // would add a whole 2.
    EXPECT_EQ(dot(Vector3{1e16, 1, 1}, Vector3{1, 1, 1}), 1e16);  // not 1e16 + 2
}

TEST(Vector3, ScaleAndDifferenceAreComponentwise) {
    expect_same(scale(Vector3{1, -0.0, 0}, -1.0), {-1, 0.0, -0.0});
    expect_same(difference(Vector3{1, 2, 3}, Vector3{0.5, 2, -1}), {0.5, 0, 4});
}

TEST(DegToRad, UsesTenDecimalPiAndDividesFirst) {
    EXPECT_EQ(deg_to_rad(180.0), 3.141592654);
    EXPECT_NE(deg_to_rad(180.0), M_PI);
    EXPECT_EQ(deg_to_rad(90.0), 3.141592654 / 2);
    EXPECT_EQ(deg_to_rad(10.0), 0.17453292522222222);
    EXPECT_EQ(deg_to_rad(1e-9), 1.7453292522222226e-11);
    // The constant is about 4.1e-10 above pi; half of that carries the angle past the right angle,
    // hence a cosine near -2.05e-10.
    EXPECT_NEAR(std::cos(deg_to_rad(90.0)), -2.05e-10, 1e-12);
    // Multiplying first rounds differently for some angles; dividing first is the rule.
    int differs = 0;
    for (int i = 1; i < 2000; ++i) {
        const double degrees = i * 0.37;
        EXPECT_EQ(bits(deg_to_rad(degrees)), bits((degrees / 180.0) * 3.141592654));
        differs += bits(deg_to_rad(degrees)) != bits(degrees * 3.141592654 / 180.0);
    }
    // Shows that the range holds angles for which the order matters.
    EXPECT_GT(differs, 0);
}

TEST(SignOf, ZerosAreZeroAndNaNIsPositive) {
    EXPECT_EQ(sign_of(0.0), 0);
    EXPECT_EQ(sign_of(-0.0), 0);
    // Even the smallest subnormal has a sign: there is no tolerance around zero.
    EXPECT_EQ(sign_of(std::numeric_limits<double>::denorm_min()), 1);
    EXPECT_EQ(sign_of(-std::numeric_limits<double>::denorm_min()), -1);
    EXPECT_EQ(sign_of(std::numeric_limits<double>::quiet_NaN()), 1);
    EXPECT_EQ(sign_of(-std::numeric_limits<double>::infinity()), -1);
}

}  // namespace
}  // namespace tolix::optics
