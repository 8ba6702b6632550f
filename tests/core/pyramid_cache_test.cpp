// The pyramids a thread keeps: which bits make a key, and which pyramid makes room.
//
// A pyramid found kept is the one at the same place as before; one prepared anew must hold
// what preparing its angles gives, compared byte for byte with a pyramid prepared apart.
#include <gtest/gtest.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "optics/prepared_pyramid.h"
#include "surface/pyramid_cache.h"

namespace tolix::testing {
namespace {

using optics::PyramidAngles;
using surface::PyramidCache;

PyramidAngles angles_with(double base_angle) {
    return {{base_angle, 12.0, 13.0, 14.0}, {0.5, -0.5, 0.25, 0.0}, {2.0, -3.0, 4.0, 0.0}};
}

// Every row byte for byte, and the same answer to whether the angles are finite.
bool same_bytes(const optics::PreparedPyramid& a, const optics::PreparedPyramid& b) {
    return std::memcmp(&a, &b, offsetof(optics::PreparedPyramid, angles_finite)) == 0 &&
           a.angles_finite == b.angles_finite;
}

double with_bits(std::uint64_t bits) { return std::bit_cast<double>(bits); }

// Angle i in the order of the host's tables: base angles, offsets, cross tilts.
double& angle(PyramidAngles& a, std::size_t i) {
    return i < 4 ? a.base_angle[i] : i < 8 ? a.base_offset[i - 4] : a.cross_tilt[i - 8];
}

TEST(PyramidCache, ASystemOfFourFacesTracedRayByRayNeverPreparesAgain) {
    PyramidCache cache;
    std::vector<PyramidAngles> faces;
    std::vector<const optics::PreparedPyramid*> kept;
    for (int i = 0; i < 4; ++i) {
        faces.push_back(angles_with(10.0 + i));
        kept.push_back(&cache.prepared(surface::bytes_of(faces.back())));
        EXPECT_TRUE(same_bytes(*kept.back(), optics::prepare_pyramid(faces.back())));
    }
    for (int round = 0; round < 3; ++round) {
        for (int i : {2, 0, 3, 1}) {
            const optics::PreparedPyramid& p = cache.prepared(surface::bytes_of(faces[i]));
            ASSERT_EQ(&p, kept[i]) << "face " << i;
            ASSERT_TRUE(same_bytes(p, optics::prepare_pyramid(faces[i])));
        }
    }
}

TEST(PyramidCache, AFifthPyramidTakesThePlaceOfTheOneUsedLongestAgo) {
    PyramidCache cache;
    const PyramidAngles a = angles_with(10), b = angles_with(11), c = angles_with(12), d = angles_with(13),
                        e = angles_with(14);
    const auto* place_of_a = &cache.prepared(surface::bytes_of(a));
    const auto* place_of_b = &cache.prepared(surface::bytes_of(b));
    const auto* place_of_c = &cache.prepared(surface::bytes_of(c));
    const auto* place_of_d = &cache.prepared(surface::bytes_of(d));
    cache.prepared(surface::bytes_of(a));  // a used again: b is now the oldest
    const optics::PreparedPyramid& fifth = cache.prepared(surface::bytes_of(e));
    EXPECT_EQ(&fifth, place_of_b);
    EXPECT_TRUE(same_bytes(fifth, optics::prepare_pyramid(e)));
    EXPECT_EQ(&cache.prepared(surface::bytes_of(a)), place_of_a);
    EXPECT_EQ(&cache.prepared(surface::bytes_of(c)), place_of_c);
    EXPECT_EQ(&cache.prepared(surface::bytes_of(d)), place_of_d);
    // b comes back in the place of e, now the one used longest ago.
    const optics::PreparedPyramid& again = cache.prepared(surface::bytes_of(b));
    EXPECT_EQ(&again, place_of_b);
    EXPECT_TRUE(same_bytes(again, optics::prepare_pyramid(b)));
}

// Angles that compare equal as doubles, or differ in a bit no comparison sees, are other
// keys: each gets the pyramid its own bits give.
TEST(PyramidCache, EveryBitOfEveryAngleIsPartOfTheKey) {
    const double nan_a = with_bits(0x7FF8000000000001);
    const double nan_b = with_bits(0x7FF8000000000002);
    struct Change {
        const char* what;
        std::size_t angle;  // 0-3 base angles, 4-7 offsets, 8-11 cross tilts
        double from;
        double to;
    };
    const Change changes[] = {
        {"+0 and -0 cross tilt", 11, 0.0, -0.0},
        {"NaN payloads of a base angle", 0, nan_a, nan_b},
        {"NaN payloads of a cross tilt", 9, nan_a, nan_b},
        {"one bit of an offset", 5, 0.5, with_bits(std::bit_cast<std::uint64_t>(0.5) ^ (std::uint64_t{1} << 40))},
        {"a subnormal cross tilt and +0", 8, 0.0, with_bits(0x0008000000000000)},
    };
    for (const Change& change : changes) {
        PyramidAngles first = angles_with(10);
        PyramidAngles second = first;
        angle(first, change.angle) = change.from;
        angle(second, change.angle) = change.to;
        const optics::PreparedPyramid want_first = optics::prepare_pyramid(first);
        const optics::PreparedPyramid want_second = optics::prepare_pyramid(second);
        // A change that gave the same pyramid could not show a key that ignored it.
        ASSERT_FALSE(same_bytes(want_first, want_second)) << change.what;
        PyramidCache cache;
        EXPECT_TRUE(same_bytes(cache.prepared(surface::bytes_of(first)), want_first)) << change.what;
        EXPECT_TRUE(same_bytes(cache.prepared(surface::bytes_of(second)), want_second)) << change.what;
        EXPECT_TRUE(same_bytes(cache.prepared(surface::bytes_of(first)), want_first)) << change.what;
    }
}

}  // namespace
}  // namespace tolix::testing
