// The solvers against the bench itself: each solved value typed in as a plain run gives
// what was asked for (the pupil's size, a distance between the pupils), the thin-lens
// estimate stands where the glass puts it, the two-glass pair moves its pupils across the
// band less than either glass alone does at the same separation, and a solved design
// applied is the design typed in, to the bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "bench_fixture.h"

namespace tolix::pupils {
namespace {

using namespace testing;

// The bench's own pupils at the centre wavelength, for the options as a plain run has them.
PupilReport at_centre(const PupilOptions& o) {
    PupilOptions centre = o;
    centre.wavelength_um = centre_wavelength(o);
    return pupils_of(centre);
}

// The traced separation of opposite pupils at the centre wavelength, the mean of 1-3 and 2-4.
double separation_of(const PupilOptions& o) {
    const PupilReport r = at_centre(o);
    return 0.5 * (r.separations[0].centre_px + r.separations[1].centre_px);
}

// The distance asked for, as the separations table gives it: the mean over the four pairs
// of neighbours (1-2, 2-3, 3-4, 4-1) of their centres' distance, or of their gap.
double distance_of(const PupilOptions& o, SeparationKind kind) {
    if (kind == SeparationKind::opposite) {
        return separation_of(o);
    }
    const PupilReport r = at_centre(o);
    double sum = 0.0;
    for (std::size_t pair = 2; pair < 6; ++pair) {
        sum += kind == SeparationKind::gap ? r.separations[pair].gap_px : r.separations[pair].centre_px;
    }
    return sum / 4.0;
}

// The four pupils' mean diameter at the centre wavelength.
double pupil_size_of(const PupilOptions& o) {
    const PupilReport r = at_centre(o);
    double sum = 0.0;
    for (int facet = 1; facet <= 4; ++facet) {
        sum += r.pupil(0, facet).diameter_px;
    }
    return sum / 4.0;
}

double largest_motion(const PupilOptions& o) {
    const PupilReport r = pupils_of(o);
    return *std::max_element(r.band_motion_px.begin(), r.band_motion_px.end());
}

struct AngleCase {
    Preset preset;
    bool mirror;
    SeparationTarget target;
};

TEST(Solvers, TheSolvedBaseAngleGivesTheDistanceAskedFor) {
    const AngleCase cases[] = {
        {Preset::apex_first, false, {SeparationKind::opposite, 120.0}},
        {Preset::apex_first, false, {SeparationKind::opposite, 300.0}},
        {Preset::flat_first, false, {SeparationKind::opposite, 150.0}},
        {Preset::apex_first, true, {SeparationKind::opposite, 150.0}},
        {Preset::two_glasses, false, {SeparationKind::opposite, 120.0}},
        {Preset::apex_first, false, {SeparationKind::neighbour, 60.0}},
        {Preset::flat_first, false, {SeparationKind::neighbour, 110.0}},
        {Preset::apex_first, false, {SeparationKind::gap, 4.0}},
        {Preset::apex_first, true, {SeparationKind::gap, 12.0}},
        {Preset::two_glasses, false, {SeparationKind::gap, 4.0}},
        // A negative gap: neighbouring pupils overlap, as the bench then warns.
        {Preset::apex_first, false, {SeparationKind::gap, -10.0}},
    };
    for (const AngleCase& c : cases) {
        SCOPED_TRACE(std::string(preset_name(c.preset)) + (c.mirror ? " mirror, " : ", ") +
                     separation_option(c.target.kind) + " " + std::to_string(c.target.px));
        PupilOptions o;
        o.preset = c.preset;
        o.mirror = c.mirror;
        o.angles.base_offset[1] = 0.1;  // one facet a little steep: still one equal base angle
        const AngleSolution s = solve_base_angle(bench_model(o), c.target);
        ASSERT_TRUE(s.solved) << s.problem;
        o.angles.base_angle.fill(s.base_angle_deg);
        EXPECT_NEAR(distance_of(o, c.target.kind), c.target.px, 0.01);
        EXPECT_NEAR(s.target_px, c.target.px, 0.01);
        EXPECT_NEAR(s.separation_px, separation_of(o), 1e-6);
        // The thin prism is close for these small angles, and not the traced answer.
        EXPECT_NEAR(s.thin_prism_deg, s.base_angle_deg, 0.02 * s.base_angle_deg);
        EXPECT_NE(s.thin_prism_deg, s.base_angle_deg);
        if (c.target.px < 0.0) {
            const PupilReport r = at_centre(o);
            EXPECT_TRUE(std::any_of(r.warnings.begin(), r.warnings.end(),
                                    [](const BenchWarning& w) { return w.kind == WarningKind::pupils_overlap; }));
        }
    }
}

// The thin-lens image of the pupil, by hand: D f / (u - f) across, u the pupil's distance
// before the lens with the glass counted as its thickness over its index.
double thin_lens_focal_length_by_hand(double u, double pupil_mm, double image_mm) {
    return u * image_mm / (pupil_mm + image_mm);
}

TEST(Solvers, TheSolvedFocalLengthMakesThePupilsTheSizeAskedForBesideTheThinLens) {
    struct FocalCase {
        Preset preset;
        bool mirror;
        double pupil_px;
        double lens_distance;
    };
    const FocalCase cases[] = {
        {Preset::apex_first, false, 56.0, 100.0}, {Preset::apex_first, false, 20.0, 60.0},
        {Preset::flat_first, false, 56.0, 100.0}, {Preset::apex_first, true, 56.0, 100.0},
        {Preset::two_glasses, false, 80.0, 150.0},
    };
    for (const FocalCase& c : cases) {
        SCOPED_TRACE(std::string(preset_name(c.preset)) + (c.mirror ? " mirror, " : ", ") + std::to_string(c.pupil_px) +
                     " px");
        PupilOptions o;
        o.preset = c.preset;
        o.mirror = c.mirror;
        o.lens_distance = c.lens_distance;
        o.glass_index = 1.5;
        o.glass_b_index = 1.8;
        const FocalSolution s = solve_focal_length(bench_model(o), c.pupil_px);
        ASSERT_TRUE(s.solved) << s.problem;
        EXPECT_NEAR(s.pupil_px, c.pupil_px, 0.01);
        o.lens_focal_length = s.focal_length_mm;
        EXPECT_NEAR(pupil_size_of(o), c.pupil_px, 0.01);

        if (c.preset == Preset::flat_first || c.mirror) {
            continue;  // the thin lens below for the stacks of glass after the focus
        }
        // The pupil's distance before the lens: N D in air to the apex, each stretch of
        // glass after it as its thickness over its index, then L.
        const bool two = c.preset == Preset::two_glasses;
        const double glass = o.thickness + (two ? o.second_thickness : 0.0);
        const double reduced = o.thickness / 1.5 + (two ? o.second_thickness / 1.8 : 0.0);
        const double in_air = o.f_number * o.pupil_diameter + c.lens_distance;
        const double image = c.pupil_px * o.pixel;
        const double by_hand = thin_lens_focal_length_by_hand(in_air + reduced, o.pupil_diameter, image);
        EXPECT_NEAR(s.thin_lens_mm, by_hand, 1e-9 * by_hand);
        // The traced focal length stands by the thin lens's far closer than counting the
        // glass as air would move it.
        const double glass_as_air = thin_lens_focal_length_by_hand(in_air + glass, o.pupil_diameter, image);
        EXPECT_LT(std::fabs(s.focal_length_mm - by_hand), 0.1 * std::fabs(glass_as_air - by_hand) + 1e-9);
    }
}

TEST(Solvers, AFocalLengthNotFoundSaysWhy) {
    PupilOptions o;
    o.angles.base_angle[2] = -2.0;  // facet 3 gets no light: there are no four pupils to size
    const FocalSolution dark = solve_focal_length(bench_model(o), 56.0);
    EXPECT_FALSE(dark.solved);
    EXPECT_NE(dark.problem.find("pupil 3 has no image"), std::string::npos) << dark.problem;
}

TEST(Solvers, ASeparationWhereTheAnglesRoundingMovesThePupilsIsSolvedWithinTheHundredthItPromises) {
    // Ten million pixels apart the light leaves the flat face near grazing, and one rounding
    // step of the base angle (1.4e-14 degrees) moves the pupils some 0.005 pixel: more than
    // the 1e-4 the search aims at, less than the 0.01 it promises.
    const double wanted = 1e7;
    PupilOptions o;
    const AngleSolution s = solve_base_angle(bench_model(o), {SeparationKind::opposite, wanted});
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
    const AngleSolution s = solve_base_angle(bench_model(o), {SeparationKind::opposite, 120.0});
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
        const PairSolution s = solve_glass_pair(bench_model(pair), {SeparationKind::opposite, wanted});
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
            const AngleSolution a = solve_base_angle(bench_model(alone), {SeparationKind::opposite, wanted});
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
    EXPECT_FALSE(solve_glass_pair(bench_model(o), {SeparationKind::opposite, 120.0}).solved);
    o.preset = Preset::two_glasses;
    o.wavelength_um = 0.75;
    EXPECT_FALSE(solve_glass_pair(bench_model(o), {SeparationKind::opposite, 120.0}).solved);
}

}  // namespace
}  // namespace tolix::pupils
