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

// Sixteen faces of one system, each differing from the others in its base angle, in more
// than one bit: no change of one bit turns one into another.
std::vector<PyramidAngles> sixteen_faces() {
    std::vector<PyramidAngles> faces;
    for (int i = 0; i < 16; ++i) {
        faces.push_back(angles_with(10.0 + 0.37 * i));
    }
    return faces;
}

TEST(PyramidCache, ASystemOfSixteenFacesTracedRayByRayNeverPreparesAgain) {
    PyramidCache cache;
    const std::vector<PyramidAngles> faces = sixteen_faces();
    std::vector<const optics::PreparedPyramid*> kept;
    for (const PyramidAngles& face : faces) {
        kept.push_back(&cache.prepared(surface::bytes_of(face)));
        EXPECT_TRUE(same_bytes(*kept.back(), optics::prepare_pyramid(face)));
    }
    ASSERT_EQ(cache.preparations(), 16u);
    // In turn, backwards, by twos, and in an order of no pattern: each from its place.
    std::vector<int> order;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 16; ++i) {
            order.push_back(i);
        }
    }
    for (int i = 15; i >= 0; --i) {
        order.push_back(i);
    }
    for (int i = 0; i < 32; ++i) {
        order.push_back((2 * i) % 16);
    }
    std::uint32_t seed = 12345;
    for (int i = 0; i < 200; ++i) {
        seed = seed * 1103515245u + 12345u;
        order.push_back(static_cast<int>((seed >> 16) % 16));
    }
    for (const int i : order) {
        const optics::PreparedPyramid& p = cache.prepared(surface::bytes_of(faces[i]));
        ASSERT_EQ(&p, kept[i]) << "face " << i;
        ASSERT_TRUE(same_bytes(p, optics::prepare_pyramid(faces[i])));
    }
    EXPECT_EQ(cache.preparations(), 16u);
}

// The one pyramid a host keeps returning to stays, however many others pass between; one more
// than the places never takes the place of the pyramid the call before used.
TEST(PyramidCache, APyramidUsedBetweenOthersKeepsItsPlace) {
    for (const int every : {2, 5, 8}) {
        PyramidCache cache;
        const PyramidAngles nominal = angles_with(20.0);
        const optics::PreparedPyramid* place = &cache.prepared(surface::bytes_of(nominal));
        for (int i = 0; i < 400; ++i) {
            if (i % every == 0) {
                ASSERT_EQ(&cache.prepared(surface::bytes_of(nominal)), place) << "every " << every << ", call " << i;
            } else {
                // A tolerance run: the nominal pyramid's cross tilt moved a little, call by call.
                PyramidAngles moved = nominal;
                moved.cross_tilt[1] += 1e-3 * (i + 1);
                const optics::PreparedPyramid& p = cache.prepared(surface::bytes_of(moved));
                ASSERT_NE(&p, place);
                ASSERT_TRUE(same_bytes(p, optics::prepare_pyramid(moved)));
            }
        }
        ASSERT_TRUE(same_bytes(*place, optics::prepare_pyramid(nominal)));
        EXPECT_EQ(cache.preparations(), 1u + 400u - (400u + every - 1) / every) << "every " << every;
    }
    // Seventeen faces in turn: each call's place is not the last call's.
    PyramidCache cache;
    std::vector<PyramidAngles> faces = sixteen_faces();
    faces.push_back(angles_with(30.0));
    const optics::PreparedPyramid* last = nullptr;
    for (int i = 0; i < 17 * 5; ++i) {
        const optics::PreparedPyramid& p = cache.prepared(surface::bytes_of(faces[i % 17]));
        ASSERT_NE(&p, last) << "call " << i;
        ASSERT_TRUE(same_bytes(p, optics::prepare_pyramid(faces[i % 17])));
        last = &p;
    }
}

// A change of any one bit of any key byte, at any of the sixteen places, is a call whose
// pyramid must be prepared: never the one kept for the old bits, neither when the calls'
// turn foretells that place nor when it foretells another.
TEST(PyramidCache, ABitChangedInAnyKeyByteAtAnyPlaceIsPreparedAnew) {
    const std::vector<PyramidAngles> faces = sixteen_faces();
    for (std::size_t place = 0; place < 16; ++place) {
        for (std::size_t byte = 0; byte < sizeof(PyramidAngles); ++byte) {
            PyramidAngles changed = faces[place];
            reinterpret_cast<unsigned char*>(&changed)[byte] ^= static_cast<unsigned char>(1u << ((byte + place) % 8));
            for (const PyramidAngles& face : faces) {
                ASSERT_NE(std::memcmp(&face, &changed, sizeof changed), 0) << "place " << place << ", byte " << byte;
            }
            const optics::PreparedPyramid want = optics::prepare_pyramid(changed);
            for (const bool foretold : {true, false}) {
                PyramidCache cache;
                for (const PyramidAngles& face : faces) {
                    cache.prepared(surface::bytes_of(face));
                }
                // The face before the changed one, so that the turn foretells its place; or the
                // changed one itself, so that it foretells the place after.
                cache.prepared(surface::bytes_of(faces[place]));
                cache.prepared(surface::bytes_of(faces[foretold ? (place + 15) % 16 : place]));
                ASSERT_EQ(cache.preparations(), 16u);
                const optics::PreparedPyramid& got = cache.prepared(surface::bytes_of(changed));
                ASSERT_EQ(cache.preparations(), 17u)
                    << "place " << place << ", byte " << byte << (foretold ? ", foretold" : "") << ": served as kept";
                ASSERT_TRUE(same_bytes(got, want)) << "place " << place << ", byte " << byte;
                // The old bits are still answered with their own pyramid, kept or prepared again.
                ASSERT_TRUE(same_bytes(cache.prepared(surface::bytes_of(faces[place])), optics::prepare_pyramid(faces[place])));
            }
        }
    }
}

// Angles whose tags agree are told apart by their keys: the second is prepared, and each is
// answered with its own pyramid, whichever place the turn foretells.
TEST(PyramidCache, AnglesOfTheSameTagAreToldApartByTheirKeys) {
    const PyramidAngles first = angles_with(10.0);
    const std::uint8_t tag = surface::angle_tag(surface::bytes_of(first));
    PyramidAngles second = first;
    int tries = 0;
    do {
        second.cross_tilt[2] += 0.125;
        ASSERT_LT(++tries, 100'000) << "no angles of the same tag found";
    } while (surface::angle_tag(surface::bytes_of(second)) != tag);
    const PyramidAngles other = angles_with(12.0);
    for (const bool first_foretold : {true, false}) {
        PyramidCache cache;
        cache.prepared(surface::bytes_of(first));
        cache.prepared(surface::bytes_of(other));
        if (first_foretold) {
            cache.prepared(surface::bytes_of(first));  // the turn now foretells `other`, then `first`
            cache.prepared(surface::bytes_of(other));
        }
        const optics::PreparedPyramid& p = cache.prepared(surface::bytes_of(second));
        EXPECT_EQ(cache.preparations(), 3u);
        EXPECT_TRUE(same_bytes(p, optics::prepare_pyramid(second)));
        EXPECT_TRUE(same_bytes(cache.prepared(surface::bytes_of(first)), optics::prepare_pyramid(first)));
        EXPECT_TRUE(same_bytes(cache.prepared(surface::bytes_of(second)), optics::prepare_pyramid(second)));
        EXPECT_EQ(cache.preparations(), 3u);
    }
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
