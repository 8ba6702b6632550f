// Where the four pupils of a pyramid land, and what the bench says about them: a perfect
// pyramid's four equal pupils on the axes, a steeper facet's pupil further out on a longer
// arc, a facet without light, and the warnings a designer reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "bench_fixture.h"

namespace tolix::pupils {
namespace {

using namespace testing;

int warnings_of(const PupilReport& r, WarningKind kind, int facet) {
    return static_cast<int>(std::count_if(r.warnings.begin(), r.warnings.end(), [&](const BenchWarning& w) {
        return w.kind == kind && (facet == 0 || w.facet == facet);
    }));
}

TEST(PupilLayout, APerfectPyramidGivesFourEqualPupilsOnTheAxes) {
    for (Preset preset : {Preset::apex_first, Preset::flat_first, Preset::two_glasses}) {
        SCOPED_TRACE(preset_name(preset));
        PupilOptions o;
        o.layout = SensorLayout::axes;
        o.preset = preset;
        const PupilReport r = pupils_of(o);
        ASSERT_EQ(r.wavelengths_um.size(), 5u);
        for (std::size_t w = 0; w < r.wavelengths_um.size(); ++w) {
            const Point2 c1 = r.pupil(w, 1).centre_mm;
            const double s = std::fabs(c1.x);
            ASSERT_GT(s, 0.1);
            const double tolerance = 1e-9 * s;
            // Facet k's pupil lies on facet k's axis, all four at one distance.
            const Point2 on_axes[4] = {{c1.x, 0.0}, {0.0, c1.x}, {-c1.x, 0.0}, {0.0, -c1.x}};
            for (int facet = 1; facet <= 4; ++facet) {
                const PupilImage& p = r.pupil(w, facet);
                EXPECT_EQ(p.missing, MissingReason::none);
                EXPECT_NEAR(p.centre_mm.x, on_axes[facet - 1].x, tolerance) << facet;
                EXPECT_NEAR(p.centre_mm.y, on_axes[facet - 1].y, tolerance) << facet;
                EXPECT_NEAR(p.diameter_mm, r.pupil(w, 1).diameter_mm, tolerance) << facet;
                EXPECT_NEAR(p.centroid_mm.x, r.pupil(w, 1).centroid_mm.x * (facet == 1 ? 1 : facet == 3 ? -1 : 0),
                            tolerance) << facet;
            }
            // Opposite pupils 2 s apart, neighbours s sqrt 2.
            for (const PupilPair& pair : r.separations) {
                if (pair.wavelength_um == r.wavelengths_um[w]) {
                    EXPECT_NEAR(pair.centre_mm, pair.opposite ? 2.0 * s : std::sqrt(2.0) * s, tolerance);
                }
            }
        }
        for (double motion : r.band_motion_px) {
            EXPECT_DOUBLE_EQ(motion, r.band_motion_px[0]);
        }
        // To the module's resolution for rays from the pupil, 320 mm away: 1e-14 mm at the
        // facet, some 1e-9 degrees of the arc.
        for (const FacetArc& arc : r.focus_circle.arcs) {
            EXPECT_NEAR(arc.length_deg, 90.0, 1e-7);
        }
    }
}

// The square is the axes' layout turned by 45 degrees: every pupil's centre ray lands where
// the unturned pyramid's does, turned about the axis (x cos a - y sin a, x sin a + y cos a),
// whatever the facets' offsets and cross tilts, the glasses, or a mirror; and every number that
// does not depend on the frame (diameters, separations, each facet's share of the circle)
// stays.
TEST(PupilLayout, TheSquareIsTheAxesLayoutTurnedBy45Degrees) {
    struct Case {
        const char* what;
        Preset preset;
        bool mirror;
    };
    const Case cases[] = {{"apex first", Preset::apex_first, false},
                          {"a mirror", Preset::apex_first, true},
                          {"two glasses", Preset::two_glasses, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PupilOptions o;
        o.preset = c.preset;
        o.mirror = c.mirror;
        o.angles.base_offset = {0.3, 0.0, -0.2, 0.1};
        o.angles.cross_tilt = {0.0, 0.4, 0.0, -0.25};
        if (c.preset == Preset::two_glasses) {
            // Steep enough that no beam meets the second face's ridges: whole pupils.
            o.angles.base_angle = {4.0, 4.0, 4.0, 4.0};
            o.second_angles.cross_tilt = {0.2, 0.0, -0.1, 0.0};
        }
        o.layout = SensorLayout::axes;
        const PupilReport axes = pupils_of(o);
        o.layout = SensorLayout::square;
        const PupilReport square = pupils_of(o);
        const double a = std::numbers::pi / 4.0;
        ASSERT_EQ(axes.pupils.size(), square.pupils.size());
        for (std::size_t i = 0; i < axes.pupils.size(); ++i) {
            const PupilImage& p = axes.pupils[i];
            const PupilImage& q = square.pupils[i];
            SCOPED_TRACE(i);
            ASSERT_EQ(p.missing, MissingReason::none);
            ASSERT_EQ(q.missing, MissingReason::none);
            ASSERT_EQ(p.lost.other_facet + q.lost.other_facet, 0);
            const Point2 turned{p.centre_px.x * std::cos(a) - p.centre_px.y * std::sin(a),
                                p.centre_px.x * std::sin(a) + p.centre_px.y * std::cos(a)};
            EXPECT_NEAR(q.centre_px.x, turned.x, 1e-8);
            EXPECT_NEAR(q.centre_px.y, turned.y, 1e-8);
            // The rim is traced from the same pupil points: the image the same, turned.
            EXPECT_NEAR(q.diameter_px, p.diameter_px, 1e-3 * p.diameter_px);
        }
        for (std::size_t i = 0; i < axes.separations.size(); ++i) {
            EXPECT_NEAR(square.separations[i].centre_px, axes.separations[i].centre_px, 1e-8);
        }
        for (std::size_t k = 0; k < 4; ++k) {
            EXPECT_NEAR(square.focus_circle.arcs[k].length_deg, axes.focus_circle.arcs[k].length_deg, 1e-7);
        }
    }
}

TEST(PupilLayout, TheDetectorStandsInThePupilsParaxialImage) {
    // Apex first: the pupil N D before the apex, the glass T thick, the lens L after it.
    PupilOptions o;
    o.glass_index = 1.5;
    o.wavelength_um = 0.75;
    const PupilReport r = pupils_of(o);
    const double u = o.f_number * o.pupil_diameter + o.thickness / 1.5 + o.lens_distance;
    const double v = 1.0 / (1.0 / o.lens_focal_length - 1.0 / u);
    EXPECT_NEAR(r.layout.detector_distance, v, 1e-9 * v);
    // The image of the pupil's rim: the pupil magnified by v / u, nearly (the prism
    // squeezes it a little along its deviation).
    EXPECT_NEAR(r.pupil(0, 1).diameter_mm, o.pupil_diameter * v / u, 1e-3 * o.pupil_diameter * v / u);
    // In focus: the rim's rays from one pupil point meet, whatever focus they aim at, so
    // the centroid of a round pupil's rays is its centre ray's landing to well under a pixel.
    EXPECT_LT(px_distance(r.pupil(0, 1).centroid_px, r.pupil(0, 1).centre_px), 0.05);
}

TEST(PupilLayout, ASteeperFacetThrowsItsPupilFurtherOnALongerArc) {
    PupilOptions o;
    o.wavelength_um = 0.75;
    const PupilReport even = pupils_of(o);
    o.angles.base_offset[0] = 0.5;
    const PupilReport steeper = pupils_of(o);

    EXPECT_LT(steeper.pupil(0, 1).centre_mm.x, even.pupil(0, 1).centre_mm.x - 0.1);
    EXPECT_GT(steeper.focus_circle.arcs[0].length_deg, 90.5);
    EXPECT_LT(steeper.focus_circle.arcs[1].length_deg, 90.0);
    EXPECT_LT(steeper.focus_circle.arcs[3].length_deg, 90.0);
    // The arcs still make up the circle, and facet 3 is untouched.
    double total = 0.0;
    for (const FacetArc& a : steeper.focus_circle.arcs) {
        total += a.length_deg;
    }
    EXPECT_NEAR(total, 360.0, 1e-9);
    EXPECT_NEAR(steeper.focus_circle.arcs[2].length_deg, 90.0, 1e-7);
    EXPECT_NEAR(steeper.pupil(0, 3).centre_mm.x, even.pupil(0, 3).centre_mm.x, 1e-9);
}

TEST(PupilLayout, AFacetTurnedAwayHasNoPupilAndSaysWhy) {
    PupilOptions o;
    o.wavelength_um = 0.75;
    o.angles.base_angle[0] = 100.0;  // beyond 90 degrees: facet 1 faces away from the light
    const PupilReport r = pupils_of(o);
    EXPECT_FALSE(r.focus_circle.arcs[0].present);
    EXPECT_EQ(r.pupil(0, 1).missing, MissingReason::no_arc);
    EXPECT_TRUE(std::isnan(r.pupil(0, 1).centre_mm.x));
    EXPECT_TRUE(std::isnan(r.separations[0].centre_px));  // 1-3
    EXPECT_EQ(warnings_of(r, WarningKind::facet_without_light, 1), 1);
    EXPECT_EQ(r.pupil(0, 3).missing, MissingReason::none);
}

struct WarningCase {
    const char* what;
    SensorLayout layout;
    double base_angle;
    WarningKind kind;
    bool expected;
};

TEST(PupilLayout, WarnsOfOverlappingPupilsAndPupilsBesideTheDetector) {
    const WarningCase cases[] = {
        // The default 2 degrees on the axes: neighbours just clear, their outer edges beside
        // the pixels; in the square the same four pupils fit.
        {"default, axes", SensorLayout::axes, 2.0, WarningKind::pupils_overlap, false},
        {"default, axes", SensorLayout::axes, 2.0, WarningKind::pupil_off_detector, true},
        {"default, square", SensorLayout::square, 2.0, WarningKind::pupils_overlap, false},
        {"default, square", SensorLayout::square, 2.0, WarningKind::pupil_off_detector, false},
        {"flatter, axes", SensorLayout::axes, 1.5, WarningKind::pupils_overlap, true},
        {"flatter, axes", SensorLayout::axes, 1.5, WarningKind::pupil_off_detector, false},
        {"flatter, square", SensorLayout::square, 1.5, WarningKind::pupils_overlap, true},
        {"steeper, axes", SensorLayout::axes, 3.0, WarningKind::pupils_overlap, false},
        {"steeper, axes", SensorLayout::axes, 3.0, WarningKind::pupil_off_detector, true},
        {"steeper, square", SensorLayout::square, 3.0, WarningKind::pupil_off_detector, true},
    };
    for (const WarningCase& c : cases) {
        PupilOptions o;
        o.layout = c.layout;
        o.wavelength_um = 0.75;
        o.angles = equal_facets(c.base_angle);
        const PupilReport r = pupils_of(o);
        EXPECT_EQ(warnings_of(r, c.kind, 0) > 0, c.expected) << c.what << " " << warning_kind_name(c.kind);
        const PupilImage& p = r.pupil(0, 1);
        const PupilPair& neighbours = r.separations[2];  // 1-2
        // The pupil's outer edge against the detector's half width.
        const double outer = std::fabs(p.centre_px.x) + 0.5 * p.diameter_px;
        if (c.kind == WarningKind::pupil_off_detector) {
            EXPECT_EQ(outer > 120.0, c.expected) << c.what;
            EXPECT_EQ(p.lost.off_detector > 0, c.expected) << c.what;
        } else {
            EXPECT_EQ(neighbours.gap_px < 0.0, c.expected) << c.what;
            EXPECT_NEAR(neighbours.gap_px, neighbours.centre_px - p.diameter_px, 1e-9);
        }
    }
}

TEST(PupilLayout, ABeamAcrossTheSecondFacesRidgesSplitsThePupil) {
    // A shallow first face leaves each beam so near the second face's apex that its ridges
    // cut it: part of each pupil lands in another image.
    PupilOptions o;
    o.preset = Preset::two_glasses;
    o.wavelength_um = 0.75;
    o.angles = equal_facets(1.0);
    const PupilReport split = pupils_of(o);
    EXPECT_GT(split.pupil(0, 1).lost.other_facet, 0);
    EXPECT_EQ(warnings_of(split, WarningKind::pupil_split, 1), 1);
    o.angles = equal_facets(4.0);
    const PupilReport whole = pupils_of(o);
    EXPECT_EQ(whole.pupil(0, 1).lost.other_facet, 0);
    EXPECT_EQ(warnings_of(whole, WarningKind::pupil_split, 0), 0);
}

TEST(PupilLayout, BandMotionIsTheLargestMoveBetweenTwoWavelengths) {
    PupilOptions o;
    const PupilReport r = pupils_of(o);
    double largest = 0.0;
    for (std::size_t i = 0; i < r.wavelengths_um.size(); ++i) {
        for (std::size_t j = 0; j < r.wavelengths_um.size(); ++j) {
            largest = std::max(largest, px_distance(r.pupil(i, 1).centre_px, r.pupil(j, 1).centre_px));
        }
    }
    EXPECT_GT(largest, 0.1);  // N-BK7's dispersion over 0.6 to 0.9 µm
    EXPECT_DOUBLE_EQ(r.band_motion_px[0], largest);
    // Shorter wavelengths are bent more: facet 1's pupil moves towards the axis with the wavelength.
    EXPECT_LT(r.pupil(0, 1).centre_mm.x, r.pupil(4, 1).centre_mm.x);
    // A fixed index does not move at all.
    o.glass_index = 1.5;
    for (double motion : pupils_of(o).band_motion_px) {
        EXPECT_EQ(motion, 0.0);
    }
}

}  // namespace
}  // namespace tolix::pupils
