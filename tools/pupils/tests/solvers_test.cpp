// The solvers against the bench itself: the separation traced at the solved angles is the
// one asked for, and the two-glass pair moves its pupils across the band less than either
// glass alone does at the same separation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "bench_fixture.h"

namespace tolix::pupils {
namespace {

using namespace testing;

// The traced separation of opposite pupils at the centre wavelength, the mean of 1-3 and 2-4.
double separation_of(const PupilOptions& o) {
    PupilOptions centre = o;
    centre.wavelength_um = centre_wavelength(o);
    const PupilReport r = pupils_of(centre);
    return 0.5 * (r.separations[0].centre_px + r.separations[1].centre_px);
}

double largest_motion(const PupilOptions& o) {
    const PupilReport r = pupils_of(o);
    return *std::max_element(r.band_motion_px.begin(), r.band_motion_px.end());
}

struct AngleCase {
    Preset preset;
    bool mirror;
    double separation_px;
};

TEST(Solvers, TheSolvedBaseAngleGivesTheSeparationAskedFor) {
    const AngleCase cases[] = {
        {Preset::apex_first, false, 120.0}, {Preset::apex_first, false, 300.0}, {Preset::flat_first, false, 150.0},
        {Preset::apex_first, true, 150.0},  {Preset::two_glasses, false, 120.0},
    };
    for (const AngleCase& c : cases) {
        SCOPED_TRACE(std::string(preset_name(c.preset)) + (c.mirror ? " mirror" : ""));
        PupilOptions o;
        o.preset = c.preset;
        o.mirror = c.mirror;
        o.angles.base_offset[1] = 0.1;  // one facet a little steep: still one equal base angle
        const AngleSolution s = solve_base_angle(bench_model(o), c.separation_px);
        ASSERT_TRUE(s.solved) << s.problem;
        o.angles.base_angle = {s.base_angle_deg, s.base_angle_deg, s.base_angle_deg, s.base_angle_deg};
        EXPECT_NEAR(separation_of(o), c.separation_px, 0.01);
        EXPECT_NEAR(s.separation_px, c.separation_px, 0.01);
        // The thin prism is close for these small angles, and not the traced answer.
        EXPECT_NEAR(s.thin_prism_deg, s.base_angle_deg, 0.02 * s.base_angle_deg);
        EXPECT_NE(s.thin_prism_deg, s.base_angle_deg);
    }
}

TEST(Solvers, ASeparationWhereTheAnglesRoundingMovesThePupilsIsSolvedWithinTheHundredthItPromises) {
    // Ten million pixels apart the light leaves the flat face near grazing, and one rounding
    // step of the base angle (1.4e-14 degrees) moves the pupils some 0.005 pixel: more than
    // the 1e-4 the search aims at, less than the 0.01 it promises.
    const double wanted = 1e7;
    PupilOptions o;
    const AngleSolution s = solve_base_angle(bench_model(o), wanted);
    ASSERT_TRUE(s.solved) << s.problem;
    EXPECT_TRUE(s.problem.empty()) << s.problem;
    EXPECT_NEAR(s.separation_px, wanted, 0.01);
    o.angles.base_angle.fill(s.base_angle_deg);
    EXPECT_NEAR(separation_of(o), wanted, 0.01);
}

TEST(Solvers, ASeparationNoAngleReachesIsReportedUnsolved) {
    // Glass of the index of air deviates nothing, whatever the angle. (With glass, any
    // separation is reached somewhere short of total internal reflection, where the rays
    // graze the exit face and land ever further out.)
    PupilOptions o;
    o.glass_index = 1.0;
    const AngleSolution s = solve_base_angle(bench_model(o), 120.0);
    EXPECT_FALSE(s.solved);
    EXPECT_FALSE(s.problem.empty());
}

TEST(Solvers, TheTwoGlassPairMovesThePupilsLessThanEitherGlassAlone) {
    const double wanted = 120.0;
    // Behind N-BK7 a denser, more dispersive glass takes a second face that rises like the
    // first; a thinner, less dispersive one takes a hollow (a negative base angle).
    for (const char* second : {"N-SF11", "CaF2"}) {
        SCOPED_TRACE(second);
        PupilOptions pair;
        pair.preset = Preset::two_glasses;
        pair.glass_b = second;
        const PairSolution s = solve_glass_pair(bench_model(pair), wanted);
        ASSERT_TRUE(s.solved) << s.problem;
        pair.angles.base_angle.fill(s.base_angle_deg);
        pair.second_angles.base_angle.fill(s.second_base_angle_deg);
        EXPECT_NEAR(separation_of(pair), wanted, 0.01);
        const double paired = largest_motion(pair);
        EXPECT_NEAR(paired, s.band_motion_px, 1e-6);
        EXPECT_EQ(s.second_base_angle_deg > 0.0, std::string(second) == "N-SF11");

        for (const char* glass : {"N-BK7", second}) {
            SCOPED_TRACE(glass);
            PupilOptions alone;
            alone.glass = glass;
            alone.thickness = pair.thickness + pair.second_thickness;
            const AngleSolution a = solve_base_angle(bench_model(alone), wanted);
            ASSERT_TRUE(a.solved);
            alone.angles.base_angle.fill(a.base_angle_deg);
            EXPECT_LT(paired, 0.2 * largest_motion(alone));
        }
        // The thin-prism pair is of the same kind.
        EXPECT_EQ(s.thin_prism_second_deg > 0.0, s.second_base_angle_deg > 0.0);
        EXPECT_NEAR(s.thin_prism_deg, s.base_angle_deg, 0.05 * s.base_angle_deg);
    }
}

TEST(Solvers, APairNeedsTwoPyramidFacesAndABand) {
    PupilOptions o;
    EXPECT_FALSE(solve_glass_pair(bench_model(o), 120.0).solved);
    o.preset = Preset::two_glasses;
    o.wavelength_um = 0.75;
    EXPECT_FALSE(solve_glass_pair(bench_model(o), 120.0).solved);
}

}  // namespace
}  // namespace tolix::pupils
