// The modulated response against plain geometry: for the perfect pyramid the ridges are the
// diagonals, so a circle of points centred a tip t (in radii) along +x has its share of
// each facet in closed form, and Sx = (2 / pi) asin(t / sqrt 2) up to t = sqrt 2.
#include <gtest/gtest.h>

#include <array>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <tuple>

#include "bench_fixture.h"

namespace tolix::pupils {
namespace {

using namespace testing;

constexpr double pi = std::numbers::pi;

// The fraction of the unit circle about (t, 0) inside each quarter: facet 1 holds x >= |y|,
// facet 2 y >= |x|, facet 3 -x >= |y|, facet 4 -y >= |x|. The line y = x meets the circle
// where t + cos a = sin a, at a = pi/4 + asin(t / sqrt 2) and 5 pi/4 - asin(t / sqrt 2);
// y = -x at the mirror images. While the apex lies inside the circle (|t| < 1) each of the
// four ridges crosses it once; beyond, both crossings lie on facet 1's two ridges (t > 0),
// and past sqrt 2 none.
std::array<double, 4> quarter_fractions(double t) {
    if (t < 0.0) {
        const auto f = quarter_fractions(-t);
        return {f[2], f[1], f[0], f[3]};
    }
    const double a = std::asin(std::min(t / std::sqrt(2.0), 1.0));
    const double one = t <= 1.0 ? (pi / 2.0 + 2.0 * a) / (2.0 * pi) : 4.0 * a / (2.0 * pi);
    const double three = t <= 1.0 ? (pi / 2.0 - 2.0 * a) / (2.0 * pi) : 0.0;
    const double side = 0.5 * (1.0 - one - three);
    return {one, side, three, side};
}

// The same points the bench takes, counted into the quarters by hand: a point whose angle
// about the apex lies on a diagonal (to within rounding) half to each quarter beside it.
std::array<double, 4> quarter_counts(double t, int points) {
    std::array<double, 4> count{};
    for (int i = 0; i < points; ++i) {
        const double a = (i + 0.5) * (2.0 * pi / points);
        const double x = t + std::cos(a);
        const double y = std::sin(a);
        // Facet k holds quarter turns [k - 1, k) of this measure, the diagonals at its whole numbers.
        const double q = std::fmod(std::atan2(y, x) / (pi / 2.0) + 4.5, 4.0);
        const double diagonal = std::round(q);
        if (std::fabs(q - diagonal) < 1e-10) {
            count[static_cast<std::size_t>(diagonal + 3.0) % 4] += 0.5 / points;
            count[static_cast<std::size_t>(diagonal) % 4] += 0.5 / points;
        } else {
            count[static_cast<std::size_t>(q)] += 1.0 / points;
        }
    }
    return count;
}

StackTracer perfect_pyramid() {
    PupilOptions o;
    o.wavelength_um = 0.75;
    return StackTracer(bench_model(o));
}

TEST(Modulation, APerfectPyramidSharesTheCircleEquallyWithoutATip) {
    StackTracer tracer = perfect_pyramid();
    const ModulationResponse m = modulation_response(tracer, 3.0, 360, 41);
    for (double share : m.shares) {
        EXPECT_EQ(share, 0.25);
    }
    EXPECT_DOUBLE_EQ(m.radius_mm, 3.0 * 0.75e-3 * 40.0);  // 3 lambda N
}

TEST(Modulation, EachFacetsShareIsThePartOfTheCircleInItsQuarter) {
    StackTracer tracer = perfect_pyramid();
    const double rho = 3.0 * 0.75e-3 * 40.0;
    for (double t : {-1.7, -0.9, -0.3, 0.05, 0.4, 1.0, 1.3, 2.0}) {
        SCOPED_TRACE(t);
        const CircleSplit points = split_circle(tracer, {t * rho, 0.0}, rho, 360, ArcEnds::sampled);
        const CircleSplit halved = split_circle(tracer, {t * rho, 0.0}, rho, 360, ArcEnds::halved);
        const auto counted = quarter_counts(t, 360);
        const auto exact = quarter_fractions(t);
        for (std::size_t k = 0; k < 4; ++k) {
            EXPECT_NEAR(points.shares[k], counted[k], 1e-12) << "facet " << k + 1;
            EXPECT_NEAR(halved.exact_shares[k], exact[k], 1e-9) << "facet " << k + 1;
        }
    }
}

TEST(Modulation, TheSweepFollowsTheGeometricResponseAndItsSlope) {
    StackTracer tracer = perfect_pyramid();
    const int points = 360;
    const ModulationResponse m = modulation_response(tracer, 3.0, points, 41);
    ASSERT_EQ(m.sweep.size(), 41u);
    EXPECT_EQ(m.sweep.front().tip, -2.0);
    EXPECT_EQ(m.sweep[20].tip, 0.0);
    EXPECT_EQ(m.sweep.back().tip, 2.0);
    for (const SweepRow& row : m.sweep) {
        const auto exact = quarter_fractions(row.tip);
        // Each share is its points' count: within a point of the arc's exact length.
        EXPECT_NEAR(row.sx, exact[0] - exact[2], 2.0 / points) << row.tip;
        EXPECT_EQ(row.sy, 0.0) << row.tip;
    }
    // Sx = (2 / pi) asin(t / sqrt 2): sqrt 2 / pi at zero.
    EXPECT_NEAR(m.slope_x, std::sqrt(2.0) / pi, 1e-6);
    EXPECT_NEAR(m.slope_y, std::sqrt(2.0) / pi, 1e-6);
}

// Counts that put points on the ridges (four more than a multiple of eight) and counts that
// do not: the shares, the sweep and the slope are the same closed forms for each. At the
// smaller radius the module meets no facet at a point on a ridge; at the larger it gives one.
class ModulationPoints : public ::testing::TestWithParam<std::tuple<int, double>> {};

TEST_P(ModulationPoints, APerfectPyramidGivesEqualSharesNoSignalWithoutATipAndTheCirclesSlope) {
    const auto [points, radius] = GetParam();
    StackTracer tracer = perfect_pyramid();
    const ModulationResponse m = modulation_response(tracer, radius, points, 41);
    for (double share : m.shares) {
        EXPECT_EQ(share, 0.25);
    }
    for (const SweepRow& row : m.sweep) {
        SCOPED_TRACE(row.tip);
        const auto counted = quarter_counts(row.tip, points);
        EXPECT_NEAR(row.sx, counted[0] - counted[2], 1e-12);
        EXPECT_NEAR(row.sy, counted[1] - counted[3], 1e-12);
    }
    EXPECT_EQ(m.sweep[20].sx, 0.0);
    EXPECT_EQ(m.sweep[20].sy, 0.0);
    // The central difference of Sx = (2 / pi) asin(t / sqrt 2) over +-1e-3 radii, about sqrt 2 / pi.
    const double h = 1e-3;
    const double difference = (2.0 / pi) * (std::asin(h / std::sqrt(2.0)) - std::asin(-h / std::sqrt(2.0))) / (2.0 * h);
    EXPECT_NEAR(m.slope_x, difference, 1e-9);
    EXPECT_NEAR(m.slope_y, difference, 1e-9);
    EXPECT_NEAR(difference, std::sqrt(2.0) / pi, 1e-7);

    // The arcs' ends halved from these points alone: a facet whose stretch lies between two
    // points of other facets (facet 3 for 4 points and a tip) is found all the same.
    const double rho = m.radius_mm;
    for (double t : {0.0, 0.4, -0.9}) {
        SCOPED_TRACE(t);
        const CircleSplit halved = split_circle(tracer, {t * rho, 0.0}, rho, points, ArcEnds::halved);
        const auto exact = quarter_fractions(t);
        const auto counted = quarter_counts(t, points);
        for (std::size_t k = 0; k < 4; ++k) {
            EXPECT_NEAR(halved.exact_shares[k], exact[k], 1e-9) << "facet " << k + 1;
            EXPECT_NEAR(halved.shares[k], counted[k], 1e-12) << "facet " << k + 1;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Counts, ModulationPoints,
                         ::testing::Combine(::testing::Values(4, 12, 20, 36, 48, 360, 1004), ::testing::Values(3.0, 0.1)));

TEST(Modulation, ASteeperFacetTakesMoreOfTheCircle) {
    PupilOptions o;
    o.wavelength_um = 0.75;
    o.angles.base_offset[0] = 0.5;
    StackTracer tracer(bench_model(o));
    const ModulationResponse m = modulation_response(tracer, 3.0, 360, 1);
    EXPECT_GT(m.shares[0], 0.25);
    EXPECT_EQ(m.shares[1], m.shares[3]);
    EXPECT_GT(m.sweep[0].sx, 0.0);  // a signal with no tip at all: the defect's offset
}

}  // namespace
}  // namespace tolix::pupils
