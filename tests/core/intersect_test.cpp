// Plane test, wedge coefficients and facet choice on the default and degenerate pyramids.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "hostside/plain/plain_reference.h"
#include "optics/facet_model.h"
#include "optics/intersect.h"
#include "support/seeded_uniform.h"

namespace tolix::optics {
namespace {

std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

PyramidAngles base_angles(double b1, double b2, double b3, double b4) {
    return {{b1, b2, b3, b4}, {0, 0, 0, 0}, {0, 0, 0, 0}};
}

const Pyramid default_pyramid = build_pyramid(base_angles(10, 10, 10, 10));

// One attempt of the module's own intersection: the retry from the same start is that
// attempt once more.
PyramidHit intersect_pyramid(Vector3 start, Vector3 direction, const Pyramid& pyramid) {
    return intersect_with_retry(prepare_pyramid(pyramid), start, start, direction);
}

constexpr Vector3 up{0, 0, 1};
constexpr double rise = 0.1763269807;  // tan 10 degrees, to ten digits

struct FacetCase {
    Vector3 start;
    int facet;
    Vector3 hit;
};

class DefaultPyramidHits : public ::testing::TestWithParam<FacetCase> {};

TEST_P(DefaultPyramidHits, ChoosesTheFacetOnItsOwnSide) {
    const FacetCase c = GetParam();
    const PyramidHit h = intersect_pyramid(c.start, up, default_pyramid);
    EXPECT_EQ(h.hit_facet, c.facet);
    EXPECT_EQ(h.point.x, c.hit.x);
    EXPECT_EQ(h.point.y, c.hit.y);
    EXPECT_NEAR(h.point.z, c.hit.z, 1e-10);
}

INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, DefaultPyramidHits,
    ::testing::Values(FacetCase{{1, 0.5, 0}, 1, {1, 0.5, rise}}, FacetCase{{0.5, 1, 0}, 2, {0.5, 1, rise}},
                      FacetCase{{-1, 0.5, 0}, 3, {-1, 0.5, rise}}, FacetCase{{0.5, -1, 0}, 4, {0.5, -1, rise}},
                      // Behind the start: the ray is a whole line.
                      FacetCase{{1, 0.5, 1}, 1, {1, 0.5, rise}},
                      // The apex: every coefficient is 0 and facet 1 is tested first.
                      FacetCase{{0, 0, 0}, 1, {0, 0, 0}},
                      // On ridge_12 both 1 and 2 pass; on ridge_41, 1 and 4: facet 1 wins.
                      FacetCase{{1, 1, 0}, 1, {1, 1, rise}}, FacetCase{{1, -1, 0}, 1, {1, -1, rise}},
                      FacetCase{{-1, 1, 0}, 2, {-1, 1, rise}}));

TEST(IntersectPyramid, MeetsAPlaneOnlyAlongItsNormalFromTheTolerance) {
    // All angles zero: every normal's z is exactly 1 and its x and y are 0 or ±angle_floor, so
    // along (0, 0, δ) every dot(D, N) is exactly δ. From (-1, -0.5, 0) facet 3 is hit where
    // its plane is met; where no plane is met the point is the apex, and a NaN δ goes on
    // past the plane test to a NaN hit.
    const Pyramid flat = build_pyramid(base_angles(0, 0, 0, 0));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct {
        double delta;
        int facet;
    } cases[] = {{0.0, 0}, {-0.0, 0}, {-1.0, 0}, {1e-40, 0}, {std::nextafter(hit_tolerance, 0.0), 0},
                 {hit_tolerance, 3}, {1.0, 3}};
    for (const auto& c : cases) {
        const PyramidHit h = intersect_pyramid({-1, -0.5, 0}, {0, 0, c.delta}, flat);
        EXPECT_EQ(h.hit_facet, c.facet) << "delta " << c.delta;
        if (c.facet == 0) {
            EXPECT_EQ(bits(h.point.z), bits(0.0)) << "delta " << c.delta;
        }
    }
    const PyramidHit h = intersect_pyramid({-1, -0.5, 0}, {0, 0, nan}, flat);
    EXPECT_EQ(h.hit_facet, 0);
    EXPECT_TRUE(std::isnan(h.point.z));
    EXPECT_EQ(bits(hit_tolerance), 0x3810000000000000u);
}

TEST(IntersectWithRetry, TriesTheRetryStartOnlyAfterAMiss) {
    // A hit from the start stands whatever the retry start; a miss from it takes the retry's.
    const PyramidHit first = intersect_with_retry(prepare_pyramid(default_pyramid), {1, 0.5, 0}, {0.5, 1, 0}, up);
    EXPECT_EQ(first.hit_facet, 1);
    const PyramidHit retried = intersect_with_retry(prepare_pyramid(default_pyramid), {0.3, 0.2, 0}, {0.5, 1, 0}, {0, 0, -1});
    EXPECT_EQ(retried.hit_facet, 0);
    const Pyramid steep = build_pyramid(base_angles(60, 60, 60, 60));
    const Vector3 lean{-0.6, 0.0, 0.8};
    const PyramidHit second = intersect_with_retry(prepare_pyramid(steep), {-0.5, 0.0, 0.0}, {0.5, 0.0, 0.0}, lean);
    EXPECT_EQ(second.hit_facet, 1);
    EXPECT_EQ(bits(second.point.x), bits(intersect_pyramid({0.5, 0.0, 0.0}, lean, steep).point.x));
}

TEST(IntersectPyramid, MissesAgainstTheNormals) {
    const PyramidHit h = intersect_pyramid({0.3, 0.2, 0}, {0, 0, -1}, default_pyramid);
    EXPECT_EQ(h.hit_facet, 0);
}

TEST(IntersectPyramid, MissReturnsFacetOnesPlaneHit) {
    // Base angles 60 and a ray leaning towards -x: facet 3's plane is not met, so a start on
    // facet 3's side hits no facet, and the result is where the ray met facet 1's plane.
    const Pyramid steep = build_pyramid(base_angles(60, 60, 60, 60));
    const Vector3 start{-0.5, 0.0, 0.0};
    const Vector3 dir{-0.6, 0.0, 0.8};
    const PyramidHit miss = intersect_pyramid(start, dir, steep);
    EXPECT_EQ(miss.hit_facet, 0);
    const plain::PlaneHit on_facet_1 = plain::intersect_plane(start, dir, apex, steep.facets[0].normal);
    ASSERT_TRUE(on_facet_1.met);
    EXPECT_EQ(bits(miss.point.x), bits(on_facet_1.point.x));
    EXPECT_EQ(bits(miss.point.z), bits(on_facet_1.point.z));

    // Leaning towards +x, facet 1's plane itself is not met: the point is the apex.
    const PyramidHit far = intersect_pyramid({0.5, 0.0, 0.0}, {0.6, 0.0, 0.8}, steep);
    EXPECT_EQ(far.hit_facet, 0);
    EXPECT_EQ(bits(far.point.z), bits(0.0));

    const PyramidHit nan_ray =
        intersect_pyramid({std::numeric_limits<double>::quiet_NaN(), 0, 0}, up, default_pyramid);
    EXPECT_EQ(nan_ray.hit_facet, 0);
    EXPECT_TRUE(std::isnan(nan_ray.point.z));
}

TEST(IntersectPyramid, WedgeToleranceIsAbsoluteAndInclusive) {
    // All angles zero: every ridge is about 2.47e-11 long, coefficients are tiny.
    const Pyramid flat = build_pyramid(base_angles(0, 0, 0, 0));
    EXPECT_EQ(intersect_pyramid({-1, -0.5, 0}, up, flat).hit_facet, 3);
    // Close to the apex every coefficient is below 2^-126 in magnitude: facet 1 wins.
    EXPECT_EQ(intersect_pyramid({-1e-7, -5e-8, 0}, up, flat).hit_facet, 1);
}

TEST(IntersectPyramid, DegenerateWedgesPassEverywhere) {
    // Facets 1 and 3 share a normal, so facets 2 and 4 have exactly zero coefficients.
    const Pyramid p = build_pyramid(base_angles(10, 10, -10, 10));
    const PyramidHit h = intersect_pyramid({-0.5, 0.2, 0}, up, p);
    EXPECT_EQ(h.hit_facet, 2);
    EXPECT_NEAR(h.point.z, 0.03526539615, 1e-10);
    for (double x = -1; x <= 1; x += 0.125) {
        for (double y = -1; y <= 1; y += 0.125) {
            const int facet = intersect_pyramid({x, y, 0}, up, p).hit_facet;
            EXPECT_TRUE(facet == 1 || facet == 2) << x << ", " << y;
        }
    }
}

TEST(IntersectPyramid, HitLiesOnItsPlaneAndTheReportedFacetFacesTheRay) {
    // A seeded sweep of tilted pyramids and rays.
    tolix::testing::SeededUniform uniform(12345);
    for (int i = 0; i < 2000; ++i) {
        PyramidAngles a{};
        for (int k = 0; k < 4; ++k) {
            a.base_angle[k] = uniform(2, 40);
            a.base_offset[k] = uniform(-1, 1);
            a.cross_tilt[k] = uniform(-10, 10);
        }
        const Pyramid p = build_pyramid(a);
        const Vector3 start{uniform(-2, 2), uniform(-2, 2), uniform(-5, 5)};
        const Vector3 dir{uniform(-0.2, 0.2), uniform(-0.2, 0.2), 1.0};
        const PyramidHit h = intersect_pyramid(start, dir, p);
        if (h.hit_facet == 0) {
            continue;
        }
        const Vector3 n = p.facets[h.hit_facet - 1].normal;
        EXPECT_NEAR(dot(h.point, n), 0.0, 1e-12);
        EXPECT_GE(dot(dir, n), hit_tolerance);
    }
}

}  // namespace
}  // namespace tolix::optics
