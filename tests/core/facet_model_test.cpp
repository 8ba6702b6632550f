// Twelve angles to four facet normals: the angle floor, the signs of zero, orient_sign.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "optics/angles.h"
#include "optics/facet_model.h"

namespace tolix::optics {
namespace {

// Compares doubles by bit pattern, because == takes +0 and -0 as equal and a NaN as unequal to
// itself.
std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

// Offsets and cross tilts stay at zero, so each facet's tilt comes from its base angle alone.
PyramidAngles base_angles(double b1, double b2, double b3, double b4) {
    return {{b1, b2, b3, b4}, {0, 0, 0, 0}, {0, 0, 0, 0}};
}

TEST(FacetModel, DefaultPyramidNormals) {
    const Pyramid p = build_pyramid(base_angles(10, 10, 10, 10));
    // The literal below is what 10 degrees converts to here, slightly above the exact
    // 0.174532925199. With the same radians the expected normals can be compared bit for bit, not
    // just within a tolerance.
    const double s = std::sin(0.17453292522222222);
    const double c = std::cos(0.17453292522222222);
    EXPECT_NEAR(s, 0.1736481777, 1e-10);
    EXPECT_NEAR(c, 0.9848077530, 1e-10);
    // The facets lean towards -x, -y, +x and +y in turn. The signs of the zeros are part of the
    // expectation.
    const Vector3 want[4] = {{-s, 0.0, c}, {-0.0, -s, c}, {s, -0.0, c}, {0.0, s, c}};
    for (int k = 0; k < 4; ++k) {
        const Vector3 n = p.facets[k].normal;
        EXPECT_EQ(bits(n.x), bits(want[k].x)) << "facet " << k + 1;
        EXPECT_EQ(bits(n.y), bits(want[k].y)) << "facet " << k + 1;
        EXPECT_EQ(bits(n.z), bits(want[k].z)) << "facet " << k + 1;
    }
    EXPECT_EQ(p.orient_sign, 1.0);
    // The OR of the three patterns is zero only when each is +0; a single -0 would leave its sign
    // bit set.
    EXPECT_EQ(bits(apex.x) | bits(apex.y) | bits(apex.z), 0u) << "every plane passes through (+0, +0, +0)";
}

TEST(FacetModel, AllZeroAnglesGiveFourDistinctFlooredFacets) {
    const Pyramid p = build_pyramid(base_angles(0, 0, 0, 0));
    const double f = angle_floor;
    // At this size the sine rounds to the angle itself and the cosine to exactly 1, so the
    // expected normals can be written with f. Without the floor all four facets would lie in the
    // same flat plane.
    EXPECT_EQ(std::sin(f), f);
    EXPECT_EQ(std::cos(f), 1.0);
    const Vector3 want[4] = {{-f, 0.0, 1}, {-0.0, -f, 1}, {f, -0.0, 1}, {0.0, f, 1}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(bits(p.facets[k].normal.x), bits(want[k].x)) << "facet " << k + 1;
        EXPECT_EQ(bits(p.facets[k].normal.y), bits(want[k].y)) << "facet " << k + 1;
        EXPECT_EQ(bits(p.facets[k].normal.z), bits(want[k].z)) << "facet " << k + 1;
    }
    EXPECT_EQ(p.orient_sign, 1.0);
}

struct TiltCase {
    double base_angle;
    double base_offset;
    double expected;  // in radians
};

class EffectiveTilt : public ::testing::TestWithParam<TiltCase> {};

// A tilt smaller than the floor is replaced by the floor with the tilt's own sign, so -1e-10
// degrees gives -angle_floor. A zero of either sign, or a sum that cancels such as 5 and -5, gives
// the positive floor. At 1e-9 degrees the floor still applies; 2e-9 passes through unchanged.
TEST_P(EffectiveTilt, KeepsAwayFromZeroByTheFloor) {
    const TiltCase c = GetParam();
    EXPECT_EQ(bits(effective_tilt(c.base_angle, c.base_offset)), bits(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Floor, EffectiveTilt,
    ::testing::Values(TiltCase{0.0, 0.0, angle_floor}, TiltCase{-0.0, -0.0, angle_floor},
                      TiltCase{5.0, -5.0, angle_floor}, TiltCase{-1e-10, 0.0, -angle_floor},
                      TiltCase{5e-10, 0.0, angle_floor}, TiltCase{-1e-9, 0.0, -angle_floor},
                      TiltCase{1e-9, 0.0, angle_floor}, TiltCase{2e-9, 0.0, deg_to_rad(2e-9)},
                      TiltCase{std::numeric_limits<double>::denorm_min(), 0.0, angle_floor},
                      // Converted separately, then added: never (10 + 2.5) degrees at once.
                      TiltCase{10.0, 2.5, deg_to_rad(10.0) + deg_to_rad(2.5)},
                      TiltCase{0.1, 0.2, deg_to_rad(0.1) + deg_to_rad(0.2)}));

// The second case adds infinity and minus infinity, which is NaN. The floor must not turn either
// one into an ordinary small angle.
TEST(EffectiveTilt, NaNStaysNaN) {
    EXPECT_TRUE(std::isnan(effective_tilt(std::numeric_limits<double>::quiet_NaN(), 0.0)));
    EXPECT_TRUE(std::isnan(effective_tilt(std::numeric_limits<double>::infinity(),
                                          -std::numeric_limits<double>::infinity())));
}

// Only an exponent of all ones (an infinity or a NaN of either sign, quiet or signalling)
// makes the angles not finite, in whichever of the twelve cells it stands.
TEST(AnglesFinite, OnlyInfinitiesAndNaNs) {
    struct Value {
        std::uint64_t bits;
        bool finite;
    };
    // Values are held as integers so that an exact NaN pattern can be named. The largest finite
    // double and the smallest subnormal stand at the two ends of what must still count as finite.
    const Value values[] = {{bits(std::numeric_limits<double>::max()), true},
                            {bits(-std::numeric_limits<double>::max()), true},
                            {bits(std::numeric_limits<double>::denorm_min()), true},
                            {bits(-0.0), true},
                            {bits(1e300), true},
                            {bits(std::numeric_limits<double>::infinity()), false},
                            {bits(-std::numeric_limits<double>::infinity()), false},
                            {bits(std::numeric_limits<double>::quiet_NaN()), false},
                            {0x7FF0000000000001, false},  // signalling
                            {0xFFF8000000000ABC, false}};
    for (int cell = 0; cell < 12; ++cell) {
        for (const Value& v : values) {
            // Cells 0 to 3 are base angles, 4 to 7 offsets and 8 to 11 cross tilts, so cell 6 is
            // base_offset[2]. The other eleven cells stay finite, which shows that one bad cell is
            // enough.
            PyramidAngles a = base_angles(10, 10, 10, 10);
            (cell < 4 ? a.base_angle : cell < 8 ? a.base_offset : a.cross_tilt)[cell % 4] =
                std::bit_cast<double>(v.bits);
            EXPECT_EQ(angles_finite(a), v.finite) << "cell " << cell << ", bits " << std::hex << v.bits;
        }
    }
}

TEST(FacetModel, SeparateConversionDiffersFromConvertingTheSum) {
    // 0.1 + 0.2 degrees: converting the sum would give another last bit.
    EXPECT_NE(bits(deg_to_rad(0.1) + deg_to_rad(0.2)), bits(deg_to_rad(0.1 + 0.2)));
}

TEST(FacetModel, OrientSignIsDecidedByFacetOneAlone) {
    // The sign is 1 when facet 1's normal leans towards -x, as with base angle 10, and -1 when it
    // leans towards +x, as with -10. The other three facets do not change it. A NaN angle in facet
    // 1 gives -1, so the sign itself does not become NaN.
    EXPECT_EQ(build_pyramid(base_angles(-10, -10, -10, -10)).orient_sign, -1.0);
    EXPECT_EQ(build_pyramid(base_angles(10, -10, -10, -10)).orient_sign, 1.0);
    const Pyramid negative = build_pyramid(base_angles(-10, -10, -10, -10));
    EXPECT_NEAR(negative.facets[0].normal.x, 0.1736481777, 1e-10);
    EXPECT_EQ(build_pyramid(base_angles(std::numeric_limits<double>::quiet_NaN(), 10, 10, 10)).orient_sign,
              -1.0);
}

TEST(FacetModel, CrossTilts) {
    PyramidAngles a = base_angles(10, 10, 10, 10);
    a.cross_tilt = {5, 5, 5, 5};
    const Pyramid p = build_pyramid(a);
    // With base angle 10 and cross tilt 5, x is -sin 10 * cos 5 = -0.17365 * 0.99619 = -0.17299, y
    // is sin 5 and z is cos 10 * cos 5. Facet 3 has the same x and y with opposite signs.
    EXPECT_NEAR(p.facets[0].normal.x, -0.1729873939, 1e-10);
    EXPECT_NEAR(p.facets[0].normal.y, 0.0871557428, 1e-10);
    EXPECT_NEAR(p.facets[0].normal.z, 0.9810602622, 1e-10);
    EXPECT_NEAR(p.facets[2].normal.x, 0.1729873939, 1e-10);
    EXPECT_NEAR(p.facets[2].normal.y, -0.0871557428, 1e-10);
    // The cross tilt must keep the normals at unit length.
    for (const Facet& f : p.facets) {
        EXPECT_NEAR(std::sqrt(f.normal.x * f.normal.x + f.normal.y * f.normal.y + f.normal.z * f.normal.z),
                    1.0, 1e-15);
    }

    // 90 degrees converts to a little more than pi/2, so cos is slightly negative.
    PyramidAngles right = base_angles(10, 10, 10, 10);
    right.cross_tilt[0] = 90.0;
    const Pyramid q = build_pyramid(right);
    // The converted angle exceeds pi/2 by about 2.05e-10, so x is -0.17365 * -2.05e-10 = 3.56e-11.
    // That tiny positive x is enough to turn orient_sign to -1 although the base angle is
    // positive.
    EXPECT_NEAR(q.facets[0].normal.x, 3.56e-11, 1e-12);
    EXPECT_EQ(q.orient_sign, -1.0);
}

TEST(FacetModel, ZeroCrossTiltStaysExactlyZero) {
    const Pyramid p = build_pyramid(base_angles(10, 10, 10, 10));
    // Opposite facets carry opposite signs even at zero: facet 3's y is facet 1's negated, so +0
    // becomes -0. A plain comparison of the doubles would accept either zero.
    EXPECT_EQ(bits(p.facets[0].normal.y), bits(0.0));
    EXPECT_EQ(bits(p.facets[1].normal.x), bits(-0.0));
    EXPECT_EQ(bits(p.facets[2].normal.y), bits(-0.0));
    EXPECT_EQ(bits(p.facets[3].normal.x), bits(0.0));
}

}  // namespace
}  // namespace tolix::optics
