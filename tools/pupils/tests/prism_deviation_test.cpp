// Each pupil's centre ray against the closed forms of a prism: a facet of tilt alpha with
// index n deviates a ray along the axis by the exact Snell deviation of a prism of angle
// alpha, and at the lens's back focal plane the ray lands f tan(deviation) from the axis,
// wherever the lens stands. Computed here by hand, in the plane of the deviation, and for a
// cross-tilted facet with the vector form of Snell's law on the facet's plane equation.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <ostream>

#include "bench_fixture.h"

namespace tolix::pupils {
namespace {

using namespace testing;

// In through the tilted facet from air, out through the flat face normal to the axis.
double apex_first_deviation(double alpha, double n) {
    return std::asin(n * std::sin(alpha - std::asin(std::sin(alpha) / n)));
}

// Already inside the glass, out through the tilted facet into air.
double flat_first_deviation(double alpha, double n) { return std::asin(n * std::sin(alpha)) - alpha; }

// A facet a thousand times finer than the default moves every focus to within 1e-9 of
// the apex: the centre rays then run along the axis to within 3e-12 radians. Flat first's
// beam comes through the entrance face, whose own aberration spreads it over some 1e-6 mm of
// the apex plane, so far each pupil's aim is moved clear of the ridges: a telecentric beam
// there, whose centre rays run along the axis wherever they are aimed. The pyramid unturned,
// facet k on its own axis, unless a turn is given.
PupilOptions prism_case(Preset preset, double alpha_deg, double n, double lens_distance) {
    PupilOptions o;
    o.layout = SensorLayout::axes;
    o.preset = preset;
    if (preset == Preset::flat_first) {
        o.pupil_distance = INFINITY;
    }
    o.glass_index = n;
    o.angles = equal_facets(alpha_deg);
    o.wavelength_um = 0.75;
    o.focus_offset = 1e-9;
    o.pupil_rays = 3;
    o.lens_distance = lens_distance;
    o.detector_distance = o.lens_focal_length;  // the back focal plane
    return o;
}

struct PrismCase {
    Preset preset;
    double alpha_deg;
    double n;
    double lens_distance;
};

void PrintTo(const PrismCase& c, std::ostream* os) {
    *os << preset_name(c.preset) << ", alpha " << c.alpha_deg << " deg, n " << c.n << ", L " << c.lens_distance;
}

class PrismDeviation : public ::testing::TestWithParam<PrismCase> {};

TEST_P(PrismDeviation, CentreRaysLandAtFTimesTanOfTheSnellDeviation) {
    const PrismCase c = GetParam();
    const PupilOptions o = prism_case(c.preset, c.alpha_deg, c.n, c.lens_distance);
    const PupilReport r = pupils_of(o);
    const double alpha = module_radians(c.alpha_deg);
    const bool apex_first = c.preset == Preset::apex_first;
    const double deviation = apex_first ? apex_first_deviation(alpha, c.n) : flat_first_deviation(alpha, c.n);
    // Into the glass the light bends towards each facet's thick side, across the axis; out
    // of it, away from the axis onto the facet's own side.
    const double landing = (apex_first ? -1.0 : 1.0) * o.lens_focal_length * std::tan(deviation);
    const double tolerance = 1e-9 * (1.0 + std::fabs(landing));
    const std::array<Point2, 4> expected = {{{landing, 0.0}, {0.0, landing}, {-landing, 0.0}, {0.0, -landing}}};
    for (int facet = 1; facet <= 4; ++facet) {
        SCOPED_TRACE(facet);
        const PupilImage& p = r.pupil(0, facet);
        ASSERT_EQ(p.missing, MissingReason::none);
        EXPECT_NEAR(p.centre_mm.x, expected[facet - 1].x, tolerance);
        EXPECT_NEAR(p.centre_mm.y, expected[facet - 1].y, tolerance);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Prisms, PrismDeviation,
    ::testing::Values(
        // The check case, both ways round, and with the lens near, at the default and far.
        PrismCase{Preset::apex_first, 3.7, 1.45, 100.0}, PrismCase{Preset::flat_first, 3.7, 1.45, 100.0},
        PrismCase{Preset::apex_first, 3.7, 1.45, 12.5}, PrismCase{Preset::flat_first, 3.7, 1.45, 640.0},
        PrismCase{Preset::apex_first, 0.5, 1.7847, 100.0}, PrismCase{Preset::flat_first, 20.0, 1.5168, 100.0},
        PrismCase{Preset::apex_first, 30.0, 1.5168, 50.0}));

// The same prisms turned about the axis: each centre ray lands where the unturned one's
// closed form puts it, turned by the pyramid's turn (x cos a - y sin a, x sin a + y cos a).
struct TurnedCase {
    const char* what;
    Preset preset;
    bool mirror;
    std::optional<double> turn_deg;  // none: the square layout's own
    double expected_turn_deg;
};

TEST(PrismDeviation, ATurnedPyramidLandsEachPupilWhereTheUnturnedOneDoesTurnedWithIt) {
    const TurnedCase cases[] = {
        {"apex first, the square", Preset::apex_first, false, std::nullopt, 45.0},
        {"flat first, the square", Preset::flat_first, false, std::nullopt, 45.0},
        {"a mirror, the square", Preset::apex_first, true, std::nullopt, 45.0},
        {"apex first, turned 30", Preset::apex_first, false, 30.0, 30.0},
        {"a mirror in glass, turned -90", Preset::flat_first, true, -90.0, -90.0},
    };
    const double alpha_deg = 3.7;
    const double n = 1.45;
    for (const TurnedCase& c : cases) {
        SCOPED_TRACE(c.what);
        PupilOptions o = prism_case(c.preset, alpha_deg, n, 100.0);
        o.layout = SensorLayout::square;
        o.turn_deg = c.turn_deg;
        o.mirror = c.mirror;
        const PupilReport r = pupils_of(o);
        const double alpha = module_radians(alpha_deg);
        // Unturned, facet k's pupil lands on facet k's axis at `landing`.
        double deviation = c.preset == Preset::apex_first ? -apex_first_deviation(alpha, n) : flat_first_deviation(alpha, n);
        if (c.mirror && c.preset == Preset::apex_first) {
            deviation = 2.0 * alpha;  // reflected in air, onto the facet's own side
        } else if (c.mirror) {
            // Reflected in the glass by 2 alpha, out through the flat face: Snell's law there.
            deviation = std::asin(n * std::sin(2.0 * alpha));
        }
        const double landing = o.lens_focal_length * std::tan(deviation);
        const double a = c.expected_turn_deg / 180.0 * std::numbers::pi;
        for (int facet = 1; facet <= 4; ++facet) {
            SCOPED_TRACE(facet);
            const double side = (facet - 1) * std::numbers::pi / 2.0;
            const double x = landing * std::cos(side);
            const double y = landing * std::sin(side);
            const Point2 expected{x * std::cos(a) - y * std::sin(a), x * std::sin(a) + y * std::cos(a)};
            const PupilImage& p = r.pupil(0, facet);
            ASSERT_EQ(p.missing, MissingReason::none);
            EXPECT_NEAR(p.centre_mm.x, expected.x, 1e-9 * (1.0 + std::fabs(landing)));
            EXPECT_NEAR(p.centre_mm.y, expected.y, 1e-9 * (1.0 + std::fabs(landing)));
        }
    }
}

TEST(PrismDeviation, SmallAnglesTendToNMinusOneTimesAlpha) {
    const double n = 1.45;
    for (Preset preset : {Preset::apex_first, Preset::flat_first}) {
        double previous_error = INFINITY;
        for (double alpha_deg : {4.0, 1.0, 0.25, 0.0625}) {
            const PupilOptions o = prism_case(preset, alpha_deg, n, 100.0);
            const double deviation = std::atan(std::fabs(pupils_of(o).pupil(0, 1).centre_mm.x) / o.lens_focal_length);
            const double thin = (n - 1.0) * module_radians(alpha_deg);
            const double error = std::fabs(deviation / thin - 1.0);
            EXPECT_LT(error, previous_error) << preset_name(preset) << " at " << alpha_deg << " degrees";
            previous_error = error;
        }
        EXPECT_LT(previous_error, 1e-5) << preset_name(preset);
    }
}

// Vector Snell's law: d refracted from index n1 into n2 at a plane of unit normal m
// facing the incoming ray (d . m < 0).
std::array<double, 3> snell(std::array<double, 3> d, std::array<double, 3> m, double n1, double n2) {
    const double cos_in = -(d[0] * m[0] + d[1] * m[1] + d[2] * m[2]);
    const double mu = n1 / n2;
    const double cos_out = std::sqrt(1.0 - mu * mu * (1.0 - cos_in * cos_in));
    std::array<double, 3> out{};
    for (int i = 0; i < 3; ++i) {
        out[i] = mu * d[i] + (mu * cos_in - cos_out) * m[i];
    }
    return out;
}

TEST(PrismDeviation, ACrossTiltMovesFacetOnesPupilSideways) {
    const double n = 1.5168;
    const double t_deg = 2.0;
    const double d_deg = 1.0;
    PupilOptions o = prism_case(Preset::apex_first, t_deg, n, 100.0);
    o.angles.cross_tilt[0] = d_deg;
    const PupilReport r = pupils_of(o);

    // Facet 1's plane: z = x tan t - y tan d / cos t. Its normal, turned against the ray.
    const double t = module_radians(t_deg);
    const double d = module_radians(d_deg);
    std::array<double, 3> m = {-std::tan(t), std::tan(d) / std::cos(t), 1.0};
    const double len = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
    for (double& c : m) {
        c = -c / len;
    }
    const auto inside = snell({0.0, 0.0, 1.0}, m, 1.0, n);
    const auto out = snell(inside, {0.0, 0.0, -1.0}, n, 1.0);
    const double f = o.lens_focal_length;
    const Point2 expected{f * out[0] / out[2], f * out[1] / out[2]};

    const PupilImage& p = r.pupil(0, 1);
    EXPECT_NEAR(p.centre_mm.x, expected.x, 1e-9);
    EXPECT_NEAR(p.centre_mm.y, expected.y, 1e-9);
    // Sideways, towards +y, by about f (n - 1) d; along x about where it was.
    EXPECT_GT(p.centre_mm.y, 0.9 * f * (n - 1.0) * d);
    const double untilted = -f * std::tan(apex_first_deviation(t, n));
    EXPECT_NEAR(p.centre_mm.x, untilted, 1e-3 * std::fabs(untilted));
}

TEST(PrismDeviation, AMirrorPyramidSendsItsPupilsToTheMinusZSide) {
    const double alpha_deg = 1.0;
    PupilOptions o = prism_case(Preset::apex_first, alpha_deg, 1.5, 100.0);
    o.mirror = true;
    o.glass_index.reset();
    const PupilReport r = pupils_of(o);
    EXPECT_DOUBLE_EQ(r.layout.lens_z, -o.lens_distance);
    EXPECT_DOUBLE_EQ(r.layout.detector_z, -(o.lens_distance + o.lens_focal_length));
    // Reflected by 2 alpha, each onto its facet's own side.
    const double landing = o.lens_focal_length * std::tan(2.0 * module_radians(alpha_deg));
    const std::array<Point2, 4> expected = {{{landing, 0.0}, {0.0, landing}, {-landing, 0.0}, {0.0, -landing}}};
    for (int facet = 1; facet <= 4; ++facet) {
        SCOPED_TRACE(facet);
        EXPECT_NEAR(r.pupil(0, facet).centre_mm.x, expected[facet - 1].x, 1e-9);
        EXPECT_NEAR(r.pupil(0, facet).centre_mm.y, expected[facet - 1].y, 1e-9);
    }
}

}  // namespace
}  // namespace tolix::pupils
