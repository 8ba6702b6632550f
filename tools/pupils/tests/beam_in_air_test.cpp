// The telescope's beam in air before the first surface, as a designer gives it: a telecentric
// beam's pupils f/N across in the lens's focal plane, a pupil at a distance imaged as the thin
// lens gives it by hand, and flat first's entrance face, traced by Snell's law, moving the
// beam's focus by the glass's index at each wavelength, its pupils the size apex first gives
// but for what the glass's thickness changes.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "bench_fixture.h"

namespace tolix::pupils {
namespace {

using namespace testing;

// N-BK7 as its maker's data sheet gives it: n² − 1 = Σ Bᵢ λ² / (λ² − Cᵢ), λ in µm.
double n_bk7(double lambda_um) {
    const double b[3] = {1.03961212, 0.231792344, 1.01046945};
    const double c[3] = {0.00600069867, 0.0200179144, 103.560653};
    const double l2 = lambda_um * lambda_um;
    double sum = 0.0;
    for (int i = 0; i < 3; ++i) {
        sum += b[i] * l2 / (l2 - c[i]);
    }
    return std::sqrt(1.0 + sum);
}

// A ray at angle theta to the axis in the plane of facet 1's fall, in through that facet of
// tilt alpha from air into index n and out through the flat face normal to the axis (apex
// first), or in through the flat face and out through the facet (flat first): its angle to the
// axis after the last face, by Snell's law at each.
double apex_first_out(double theta, double alpha, double n) {
    const double inside = alpha - std::asin(std::sin(alpha - theta) / n);
    return std::asin(n * std::sin(inside));
}
double flat_first_out(double theta, double alpha, double n) {
    const double inside = std::asin(std::sin(theta) / n);
    return std::asin(n * std::sin(alpha + inside)) - alpha;
}

TEST(BeamInAir, ATelecentricBeamsPupilsAreFOverNAcrossInTheLensesFocalPlane) {
    const struct {
        Preset preset;
        double f_number;
        double focal_length;
    } cases[] = {{Preset::apex_first, 40.0, 100.0}, {Preset::flat_first, 40.0, 100.0},
                 {Preset::apex_first, 20.0, 80.0}, {Preset::flat_first, 60.0, 150.0}};
    const double n = 1.5;
    const double alpha = module_radians(2.0);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(preset_name(c.preset)) + ", F/" + std::to_string(c.f_number));
        PupilOptions o;
        o.layout = SensorLayout::axes;  // the extents along x and y, as the facets deviate them
        o.preset = c.preset;
        o.glass_index = n;
        o.pupil_distance = INFINITY;
        o.f_number = c.f_number;
        o.lens_focal_length = c.focal_length;
        o.wavelength_um = 0.75;
        const PupilReport r = pupils_of(o);
        EXPECT_TRUE(r.layout.telecentric);
        // Each pupil point is one direction: its rays meet in the lens's focal plane.
        EXPECT_EQ(r.layout.detector_distance, c.focal_length);
        // The cone's edge rays travel at tangents of 1/2N: f/N across the focal plane, and
        // along facet 1's fall as Snell's law bends the two edge rays in that plane (a ray at
        // angle a after the faces lands f tan a from the axis).
        const double f = c.focal_length;
        const double across = f / c.f_number;
        const double edge = std::atan(0.5 / c.f_number);
        const auto out = c.preset == Preset::apex_first ? apex_first_out : flat_first_out;
        const double along_fall = std::fabs(f * std::tan(out(edge, alpha, n)) - f * std::tan(out(-edge, alpha, n)));
        const PupilImage& p = r.pupil(0, 1);
        ASSERT_EQ(p.missing, MissingReason::none);
        EXPECT_NEAR(p.extent_mm.x, along_fall, 1e-9 * across);
        // Across the fall the prism squeezes it a little less.
        EXPECT_NEAR(p.extent_mm.y, across, 1e-3 * across);
        for (int facet = 1; facet <= 4; ++facet) {
            const PupilImage& q = r.pupil(0, facet);
            EXPECT_NEAR(q.diameter_mm, across, 1e-3 * across) << facet;
            EXPECT_LT(px_distance(q.centroid_px, q.centre_px), 0.05) << facet;
        }
    }
}

TEST(BeamInAir, ATelecentricBeamsFocalLengthForAPupilsSizeIsNTimesIt) {
    // f/N across: the lens that makes the pupils 56 px across is 40 times 56 px long, nearly
    // (the prism squeezes the image a little), and its pupils are 56 px across.
    PupilOptions o;
    o.pupil_distance = INFINITY;
    o.wavelength_um = 0.75;
    const BenchModel model = bench_model(o);
    const FocalSolution s = solve_focal_length(model, 56.0);
    ASSERT_TRUE(s.solved) << s.problem;
    const double by_hand = o.f_number * 56.0 * o.pixel;
    EXPECT_NEAR(s.thin_lens_mm, by_hand, 1e-12 * by_hand);
    EXPECT_NEAR(s.focal_length_mm, by_hand, 1e-3 * by_hand);
    o.lens_focal_length = s.focal_length_mm;
    const PupilReport r = pupils_of(o);
    for (int facet = 1; facet <= 4; ++facet) {
        EXPECT_NEAR(r.pupil(0, facet).diameter_px, 56.0, 0.01) << facet;
    }
}

TEST(BeamInAir, APupilAtADistanceIsImagedAsTheThinLensGivesByHand) {
    const double n = 1.5;
    for (Preset preset : {Preset::apex_first, Preset::flat_first}) {
        SCOPED_TRACE(preset_name(preset));
        PupilOptions o;
        o.preset = preset;
        o.glass_index = n;
        o.wavelength_um = 0.75;
        o.pupil_distance = 500.0;
        o.thickness = 20.0;
        const double t = o.thickness;
        const double f = o.lens_focal_length;
        const double l = o.lens_distance;
        const double p = *o.pupil_distance;
        // The pupil P before the beam's focus in air: the apex itself for apex first; for flat
        // first the point a plate of thickness T moves onto the apex, T (1 - 1/n) before it.
        const double aim = preset == Preset::apex_first ? 0.0 : -t * (1.0 - 1.0 / n);
        const double pupil_z = aim - p;
        // Its distance to the lens with the glass counted as T / n: apex first, pupil to apex in
        // air, the glass behind it, then L; flat first, pupil to the flat in air, the glass
        // to the apex, then L.
        const double u = preset == Preset::apex_first ? p + t / n + l : (-t - pupil_z) + t / n + l;
        const double v = 1.0 / (1.0 / f - 1.0 / u);
        const double diameter = p / o.f_number;  // N = P / D
        const PupilReport r = pupils_of(o);
        EXPECT_NEAR(r.layout.aim_z, aim, 1e-12);
        EXPECT_NEAR(r.layout.pupil_z, pupil_z, 1e-12);
        EXPECT_NEAR(r.layout.detector_distance, v, 1e-9 * v);
        for (int facet = 1; facet <= 4; ++facet) {
            EXPECT_NEAR(r.pupil(0, facet).diameter_mm, diameter * v / u, 1e-3 * diameter * v / u) << facet;
        }
    }
}

TEST(BeamInAir, FlatFirstsEntranceFaceMovesTheFocusByTheGlassAtEachWavelength) {
    PupilOptions o;
    o.layout = SensorLayout::axes;  // the ray in the plane y = 0 meets facet 1, not a ridge
    o.preset = Preset::flat_first;
    o.band = {0.6, 0.9, 6};
    const double t = o.thickness;
    const double n_c = n_bk7(0.75);
    const BenchModel model = bench_model(o);
    StackTracer tracer(model);
    // Aimed in air where the glass's plate shift T (1 - 1/n) brings the focus onto the apex.
    EXPECT_NEAR(tracer.layout().aim_z, -t * (1.0 - 1.0 / n_c), 1e-14);
    const PupilReport r = trace_pupils(tracer, model.light.wavelengths_um);
    ASSERT_EQ(r.focus_from_apex_mm.size(), 7u);
    for (std::size_t w = 0; w < r.wavelengths_um.size(); ++w) {
        const double lambda = r.wavelengths_um[w];
        SCOPED_TRACE(lambda);
        const double n = n_bk7(lambda);
        // In air's lengths, the plate's shift at this wavelength less the one at the centre.
        const double shift = t * (1.0 - 1.0 / n) - t * (1.0 - 1.0 / n_c);
        EXPECT_NEAR(r.focus_from_apex_mm[w], shift, 1e-13);
        // Where a paraxial ray of the pupil, aimed as the beam is, crosses the axis in the glass:
        // n times as far from the apex (the beam in glass converges n a beyond the flat when it
        // is aimed a beyond it in air). Traced by the bench's Snell's law at the flat face.
        tracer.set_wavelength(lambda);
        std::vector<Vec3> path;
        tracer.trace(tracer.ray_start({0.001, 0.0}, {0.0, 0.0}), tracer.focal_point({0.0, 0.0}), &path);
        ASSERT_GE(path.size(), 3u);
        const Vec3 at_flat = path[1];
        const Vec3 at_pyramid = path[2];
        ASSERT_NEAR(at_flat.z, -t, 1e-12);
        const double crossing = at_flat.z - at_flat.x * (at_pyramid.z - at_flat.z) / (at_pyramid.x - at_flat.x);
        EXPECT_NEAR(crossing, n * shift, 1e-10);
        EXPECT_NEAR(crossing, t * (n / n_c - 1.0), 1e-10);
    }
    // A beam that meets the pyramid first comes to its focus on the apex at every wavelength.
    o.preset = Preset::apex_first;
    const BenchModel apex_first = bench_model(o);
    EXPECT_EQ(StackTracer(apex_first).layout().aim_z, 0.0);
    for (double lambda : apex_first.light.wavelengths_um) {
        EXPECT_EQ(focus_from_apex(apex_first, lambda), 0.0) << lambda;
    }
}

TEST(BeamInAir, FlatFirstsPupilsAreApexFirstsButForWhatTheGlassChanges) {
    // The same telescope in front of the same glass both ways round, its pupil N D before the
    // focus: only the stretch of glass after the apex (apex first) is reduced on the way to the
    // lens; flat first's glass lies before the apex, inside the pupil's distance P to it.
    const double n = 1.5168;
    PupilOptions o;
    o.glass_index = n;
    o.wavelength_um = 0.75;
    o.thickness = 20.0;
    const double p = o.f_number * o.pupil_diameter;
    const double f = o.lens_focal_length;
    const double image_apex_first = o.pupil_diameter * f / (p + o.thickness / n + o.lens_distance - f);
    const double image_flat_first = o.pupil_diameter * f / (p + o.lens_distance - f);
    const PupilReport apex_first = pupils_of(o);
    o.preset = Preset::flat_first;
    const PupilReport flat_first = pupils_of(o);
    for (int facet = 1; facet <= 4; ++facet) {
        const double a = apex_first.pupil(0, facet).diameter_mm;
        const double b = flat_first.pupil(0, facet).diameter_mm;
        EXPECT_NEAR(a, image_apex_first, 1e-3 * image_apex_first) << facet;
        EXPECT_NEAR(b, image_flat_first, 1e-3 * image_flat_first) << facet;
    }
}

TEST(BeamInAir, ThePupilsDistanceMakesItsDiameterAndTheTelescopesChangesNoRay) {
    PupilOptions o;
    o.pupil_distance = 300.0;
    EXPECT_EQ(settled(o).pupil_diameter, 7.5);
    o.pupil_distance = INFINITY;
    EXPECT_EQ(settled(o).pupil_diameter, INFINITY);
    o.pupil_distance.reset();
    EXPECT_EQ(settled(o).pupil_diameter, 8.0);

    const PupilReport as_given = pupils_of(PupilOptions{});
    o.telescope_diameter_m = 39.0;
    EXPECT_EQ(bench_model(o).light.telescope_diameter_m, 39.0);
    const PupilReport larger = pupils_of(o);
    for (std::size_t i = 0; i < as_given.pupils.size(); ++i) {
        EXPECT_EQ(std::bit_cast<std::uint64_t>(larger.pupils[i].centre_mm.x),
                  std::bit_cast<std::uint64_t>(as_given.pupils[i].centre_mm.x));
        EXPECT_EQ(std::bit_cast<std::uint64_t>(larger.pupils[i].diameter_mm),
                  std::bit_cast<std::uint64_t>(as_given.pupils[i].diameter_mm));
    }
}

}  // namespace
}  // namespace tolix::pupils
