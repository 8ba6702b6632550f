// The Monte Carlo: reproducible from its seed, nothing without errors, and each error's
// spread of misregistration as the closed forms give it at the lens's back focal plane,
// where a pupil's centre ray lands f tan(deviation) from the axis.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

#include "bench_fixture.h"

namespace tolix::pupils {
namespace {

using namespace testing;

constexpr double arcsec = std::numbers::pi / (180.0 * 3600.0);

double apex_first_deviation(double alpha, double n) {
    return std::asin(n * std::sin(alpha - std::asin(std::sin(alpha) / n)));
}

PupilOptions back_focal_plane() {
    PupilOptions o;
    o.glass_index = 1.5;
    o.wavelength_um = 0.75;
    o.detector_distance = o.lens_focal_length;
    return o;
}

ToleranceDraws only(int draws, double base_arcsec, double cross_arcsec, double focus_um) {
    return {draws, 11, base_arcsec, cross_arcsec, focus_um};
}

bool same_bits(const ToleranceReport& a, const ToleranceReport& b) {
    for (std::size_t k = 0; k < 4; ++k) {
        const auto& x = a.offsets_px[k];
        const auto& y = b.offsets_px[k];
        if (x.size() != y.size() || std::memcmp(x.data(), y.data(), x.size() * sizeof(Point2)) != 0) {
            return false;
        }
    }
    return true;
}

TEST(Tolerance, TheSameSeedGivesTheSameDrawsAndAnotherSeedOthers) {
    const BenchModel m = bench_model(PupilOptions{});
    ToleranceDraws asked{200, 5, 30.0, 30.0, 1.0};
    const ToleranceReport first = run_tolerance(m, asked, {});
    const ToleranceReport again = run_tolerance(m, asked, {});
    EXPECT_TRUE(same_bits(first, again));
    EXPECT_EQ(first.pupils[0].rms_px, again.pupils[0].rms_px);
    asked.seed = 6;
    EXPECT_FALSE(same_bits(first, run_tolerance(m, asked, {})));
    EXPECT_EQ(first.draws_done, 200);
    EXPECT_EQ(first.offsets_px[2].size(), 200u);
}

TEST(Tolerance, APerfectPolishAndAlignmentMovesNothing) {
    const ToleranceReport r = run_tolerance(bench_model(PupilOptions{}), only(50, 0.0, 0.0, 0.0), {});
    for (const PupilTolerance& p : r.pupils) {
        EXPECT_EQ(p.rms_px, 0.0);
        EXPECT_EQ(p.p95_px, 0.0);
        EXPECT_EQ(p.missing_draws, 0);
    }
    for (const SeparationSpread& s : r.separations) {
        EXPECT_EQ(s.sd_px, 0.0);
        EXPECT_EQ(s.min_px, s.nominal_px);
    }
}

TEST(Tolerance, BaseAngleErrorsMoveEachPupilByItsFacetsDeviation) {
    // Each facet's tilt off by a normal error of sigma: its pupil moves f sec^2(delta)
    // d delta / d alpha times that, along its axis; |N(0, 1)| has rms 1 and 95th percentile 1.96.
    const PupilOptions o = back_focal_plane();
    const double sigma = 30.0;
    const ToleranceReport r = run_tolerance(bench_model(o), only(1000, sigma, 0.0, 0.0), {});
    const double alpha = module_radians(o.angles.base_angle[0]);
    const double h = 1e-6;
    const double slope = (apex_first_deviation(alpha + h, 1.5) - apex_first_deviation(alpha - h, 1.5)) / (2.0 * h);
    const double delta = apex_first_deviation(alpha, 1.5);
    const double per_radian_px = o.lens_focal_length * slope / (std::cos(delta) * std::cos(delta)) / o.pixel;
    const double expected_rms = per_radian_px * sigma * arcsec;
    for (const PupilTolerance& p : r.pupils) {
        SCOPED_TRACE(p.facet);
        EXPECT_NEAR(p.rms_px, expected_rms, 0.1 * expected_rms);
        EXPECT_NEAR(p.p95_px, 1.96 * expected_rms, 0.15 * 1.96 * expected_rms);
        // Radially: along facet 1's and 3's axis x, along 2's and 4's y.
        double across = 0.0;
        for (const Point2& d : r.offsets_px[static_cast<std::size_t>(p.facet - 1)]) {
            across = std::max(across, std::fabs(p.facet % 2 == 1 ? d.y : d.x));
        }
        EXPECT_LT(across, 1e-3 * expected_rms);
    }
    // Opposite pupils each move on their own: the separation spreads by sqrt 2 of one pupil.
    EXPECT_NEAR(r.separations[0].sd_px, std::sqrt(2.0) * expected_rms, 0.12 * std::sqrt(2.0) * expected_rms);
}

TEST(Tolerance, TheFocusOffTheApexMovesPupilsOnlyOffTheirImage) {
    // In the pupil's image every ray from a pupil point meets again, wherever it was aimed.
    PupilOptions o = back_focal_plane();
    o.detector_distance.reset();
    const double sigma_mm = 5e-3;
    const ToleranceReport in_focus = run_tolerance(bench_model(o), only(300, 0.0, 0.0, sigma_mm * 1e3), {});
    // At the back focal plane a centre ray lands by its angle: aimed a further off, it lands
    // f a / (N D) further. Each pupil is aimed at the point of its quarter nearest to the
    // focus F: F itself in its own quarter, F's foot on the ridge in a neighbour's (while
    // F's component along the ridge is positive), the apex in the opposite quarter. For a
    // normal F of sigma in x and in y the mean square of that is
    //   E|F|^2 (1/4 + 2 (1/(2 pi)) integral over 90 degrees of cos^2) = 2 sigma^2 / 2,
    // so the misregistration's rms is f sigma / (N D).
    o.detector_distance = o.lens_focal_length;
    const ToleranceReport at_back_focus = run_tolerance(bench_model(o), only(1000, 0.0, 0.0, sigma_mm * 1e3), {});
    const double expected_rms = o.lens_focal_length * sigma_mm / (o.f_number * o.pupil_diameter) / o.pixel;
    for (std::size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k + 1);
        EXPECT_LT(in_focus.pupils[k].rms_px, 0.01 * expected_rms);
        EXPECT_NEAR(at_back_focus.pupils[k].rms_px, expected_rms, 0.1 * expected_rms);
    }
}

TEST(Tolerance, AStopAnsweredByTheProgressEndsTheDrawsEarlyAndKeepsThoseDone) {
    // The meter counts module calls; told to stop in the middle of a draw, the Monte Carlo
    // leaves that draw out and keeps the ones before it.
    int told = 0;
    int told_after_stop = 0;
    bool stopped = false;
    kit::StepMeter meter(
        [&](std::int64_t done, std::int64_t) {
            ++told;
            told_after_stop += stopped ? 1 : 0;
            stopped = done >= 20000;
            return !stopped;
        },
        1000000, 1000);
    const ToleranceReport r = run_tolerance(bench_model(PupilOptions{}), only(1000, 30.0, 30.0, 1.0), &meter);
    EXPECT_TRUE(r.stopped);
    EXPECT_TRUE(meter.stopped());
    EXPECT_GT(r.draws_done, 0);
    EXPECT_LT(r.draws_done, 1000);
    // Every draw kept was made whole: its calls fit in those counted before the stop.
    EXPECT_LE(static_cast<std::int64_t>(r.draws_done) * 500, meter.done());
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(r.offsets_px[k].size(), static_cast<std::size_t>(r.draws_done));
    }
    EXPECT_EQ(told_after_stop, 0);
    EXPECT_GT(told, 2);
    EXPECT_GT(r.pupils[0].rms_px, 0.0);
}

}  // namespace
}  // namespace tolix::pupils
