// A design solved for what the designer fixes: the focal length first and the base angle on
// it, both held in the bench's own answers once applied; the solved values written where
// the options hold them; and a solved design too large for the detector said with the
// pixels it needs, worked by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "bench_fixture.h"

namespace tolix::pupils {
namespace {

using namespace testing;

// The index of the centre wavelength among the answer's wavelengths.
std::size_t centre_index(const BenchAnswer& a) {
    for (std::size_t w = 0; w < a.pupils.wavelengths_um.size(); ++w) {
        if (a.pupils.wavelengths_um[w] == a.model.light.centre_um) {
            return w;
        }
    }
    ADD_FAILURE() << "no centre wavelength";
    return 0;
}

double mean_diameter_px(const BenchAnswer& a) {
    double sum = 0.0;
    for (int facet = 1; facet <= 4; ++facet) {
        sum += a.pupils.pupil(centre_index(a), facet).diameter_px;
    }
    return sum / 4.0;
}

// The mean over neighbouring pairs (1-2, 2-3, 3-4, 4-1) of the separations table's gap.
double mean_gap_px(const BenchAnswer& a) {
    double sum = 0.0;
    for (std::size_t pair = 2; pair < 6; ++pair) {
        sum += a.pupils.separations[centre_index(a) * 6 + pair].gap_px;
    }
    return sum / 4.0;
}

TEST(SolvedDesign, TheFocalLengthIsSolvedFirstAndTheBaseAnglesOnItAndAppliedBothHold) {
    struct Case {
        Preset preset;
        const char* glass;
        std::optional<double> wavelength_um;
    };
    // The last a real sensor's: N-SF11 at 842 nm, whose base angle squeezes the pupils by a
    // hundredth of a pixel more than the 2 degrees the focal length is first solved on.
    const Case cases[] = {
        {Preset::apex_first, "N-BK7", std::nullopt},
        {Preset::two_glasses, "N-BK7", std::nullopt},
        {Preset::apex_first, "N-SF11", 0.842},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(preset_name(c.preset)) + " " + c.glass);
        const Preset preset = c.preset;
        PupilOptions o;
        o.preset = preset;
        o.glass = c.glass;
        o.wavelength_um = c.wavelength_um;
        o.pupil_px = 56.0;
        o.gap_px = 4.0;
        o.detector_pixels_x = o.detector_pixels_y = 200;
        o.apply = true;
        const BenchAnswer a = run_bench(o);
        ASSERT_TRUE(a.solver && a.solver->focal_length && a.solver->base_angle);
        const SolverAnswer& s = *a.solver;
        ASSERT_TRUE(s.focal_length->solved) << s.focal_length->problem;
        EXPECT_EQ(s.angles_focal_length_mm, s.focal_length->focal_length_mm);
        EXPECT_GE(s.rounds, 2);  // the focal length solved again on the solved angles, and held
        EXPECT_TRUE(s.applied);
        // The bench ran on the solved design: its own pupils are what was asked.
        EXPECT_EQ(a.model.camera.focal_length, s.focal_length->focal_length_mm);
        EXPECT_NEAR(mean_diameter_px(a), 56.0, 0.01);
        EXPECT_NEAR(mean_gap_px(a), 4.0, 0.01);

        // The solved values, by the options that hold them: the focal length, then for two
        // glasses the pair, else the one face's base angle, written in place of the given.
        const PupilOptions typed = with_solved(o, s);
        EXPECT_FALSE(typed.apply);
        const bool two = preset == Preset::two_glasses;
        ASSERT_EQ(s.solved.size(), two ? 9u : 5u);
        EXPECT_EQ(s.solved[0].option, "lens-focal-length");
        EXPECT_EQ(s.solved[0].given, 100.0);
        EXPECT_EQ(typed.lens_focal_length, s.focal_length->focal_length_mm);
        const double first = two ? s.glass_pair->base_angle_deg : s.base_angle->base_angle_deg;
        for (std::size_t k = 0; k < 4; ++k) {
            EXPECT_EQ(s.solved[1 + k].option, "angle-b" + std::to_string(k + 1));
            EXPECT_EQ(typed.angles.base_angle[k], first);
            EXPECT_EQ(typed.second_angles.base_angle[k], two ? s.glass_pair->second_base_angle_deg : 2.0);
        }
        EXPECT_EQ(typed.angles.base_offset, o.angles.base_offset);
        EXPECT_EQ(typed.pupil_px, o.pupil_px);
        EXPECT_EQ(typed.gap_px, o.gap_px);
    }
}

TEST(SolvedDesign, WithoutApplyTheBenchRunsOnTheGivenDesignAndReportsTheSolvedOne) {
    PupilOptions o;
    o.pupil_px = 56.0;
    o.separation_px = 100.0;
    const BenchAnswer a = run_bench(o);
    ASSERT_TRUE(a.solver && a.solver->fit);
    EXPECT_FALSE(a.solver->applied);
    EXPECT_EQ(a.model.camera.focal_length, 100.0);
    EXPECT_NEAR(a.solver->fit->pupil_px, 56.0, 0.01);
    EXPECT_NEAR(mean_diameter_px(a), 103.1, 0.1);  // the given design's pupils
}

TEST(SolvedDesign, AFocalLengthTheGivenAnglesLeaveNoneForIsSolvedOnTheSolvedOnes) {
    PupilOptions o;
    o.angles.base_angle[2] = -2.0;  // facet 3 gets no light: no pupils to size as given
    o.pupil_px = 56.0;
    o.gap_px = 4.0;
    o.apply = true;
    EXPECT_FALSE(solve_focal_length(bench_model(o), 56.0).solved);
    const BenchAnswer a = run_bench(o);
    ASSERT_TRUE(a.solver && a.solver->focal_length && a.solver->base_angle);
    // The equal base angle lights facet 3, and the focal length is solved on it.
    ASSERT_TRUE(a.solver->focal_length->solved) << a.solver->focal_length->problem;
    ASSERT_TRUE(a.solver->base_angle->solved);
    EXPECT_GE(a.solver->rounds, 2);
    EXPECT_TRUE(a.solver->applied);
    EXPECT_NEAR(mean_diameter_px(a), 56.0, 0.01);
    EXPECT_NEAR(mean_gap_px(a), 4.0, 0.01);
}

// The four pupils of the solved design, P across with gaps G, span by hand: in the 2 x 2
// square their neighbours' centres stand P + G apart along the rows, 2P + G in all; on the
// axes opposite centres stand sqrt(2) (P + G) apart on each axis, (1 + sqrt(2)) P + sqrt(2) G.
TEST(SolvedDesign, ASolvedDesignTooLargeForTheDetectorIsSaidWithThePixelsItNeeds) {
    const double pupil = 56.0;
    const double gap = 4.0;
    for (int detector : {120, 150}) {
        SCOPED_TRACE(detector);
        PupilOptions o;
        o.pupil_px = pupil;
        o.neighbour_separation_px = pupil + gap;
        o.detector_pixels_x = o.detector_pixels_y = detector;
        o.wavelength_um = 0.75;
        o.apply = true;
        const BenchAnswer a = run_bench(o);
        ASSERT_TRUE(a.solver && a.solver->fit);
        const Point2 c1 = a.pupils.pupil(0, 1).centre_px;
        const bool on_axes = std::fabs(c1.y) < 1e-6 * std::fabs(c1.x);
        const double by_hand = on_axes ? (1.0 + std::numbers::sqrt2) * pupil + std::numbers::sqrt2 * gap : 2.0 * pupil + gap;
        const DesignFit& fit = *a.solver->fit;
        EXPECT_NEAR(fit.span_px.x, by_hand, 0.05);
        EXPECT_NEAR(fit.span_px.y, by_hand, 0.05);
        EXPECT_NEAR(fit.pupil_px, pupil, 0.01);
        EXPECT_NEAR(fit.gap_px, gap, 0.02);
        EXPECT_EQ(fit.fits, by_hand <= detector);
        int warned = 0;
        for (const BenchWarning& w : a.pupils.warnings) {
            if (w.kind == WarningKind::design_beyond_detector) {
                ++warned;
                EXPECT_EQ(w.span_px.x, fit.span_px.x);
                EXPECT_EQ(w.detector_px.x, detector);
                EXPECT_EQ(w.pupil_px, fit.pupil_px);
                EXPECT_EQ(w.gap_px, fit.gap_px);
            }
        }
        EXPECT_EQ(warned, fit.fits ? 0 : 1);
    }
}

}  // namespace
}  // namespace tolix::pupils
