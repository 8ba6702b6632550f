// The options a front end hands the bench: the defaults are accepted as they stand, and
// each bad value is answered with the option's spelling and a reason, never run.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "bench_fixture.h"

namespace tolix::pupils {
namespace {

// A default-constructed PupilOptions goes through check_options before its values are pinned, so a
// changed default fails here even if the bench would accept it. The doubles are compared exactly,
// not within a tolerance.
TEST(PupilOptions, TheDefaultsAreAcceptedAndAreTheOnesDocumented) {
    const PupilOptions o;
    EXPECT_FALSE(check_options(o).has_value());
    EXPECT_EQ(o.f_number, 40.0);
    EXPECT_EQ(o.pupil_diameter, 8.0);
    EXPECT_EQ(o.pupil_rays, 41);
    // The band from 0.6 to 0.9 in four steps of 0.075 gives five wavelengths, both ends included.
    // Vector equality compares each double exactly, so a sum that gathers rounding on the way
    // would fail.
    EXPECT_EQ(bench_wavelengths(o), (std::vector<double>{0.6, 0.675, 0.75, 0.825, 0.9}));
    EXPECT_EQ(centre_wavelength(o), 0.75);
    EXPECT_EQ(o.lens_focal_length, 100.0);
    EXPECT_EQ(o.lens_distance, 100.0);
    // Empty by default: the bench then places the detector in the pupil's paraxial image. A given
    // distance overrides that, which is why it cannot be combined with a wanted pupil size further
    // down.
    EXPECT_FALSE(o.detector_distance.has_value());
    EXPECT_EQ(o.pixel, 0.024);
    EXPECT_EQ(o.detector_pixels_x, 240);
    EXPECT_EQ(o.detector_pixels_y, 240);
    EXPECT_EQ(o.modulation, 3.0);
    EXPECT_EQ(o.modulation_points, 360);
    EXPECT_EQ(o.draws, 1000);
    // Each preset's name has to read back as the same preset. Each is then checked with the other
    // defaults, first in transmission and then as a mirror.
    for (Preset p : {Preset::apex_first, Preset::flat_first, Preset::two_glasses}) {
        EXPECT_EQ(preset_named(preset_name(p)), p);
        PupilOptions with = o;
        with.preset = p;
        EXPECT_FALSE(check_options(with).has_value()) << preset_name(p);
        with.mirror = true;
        // has_value() means refused here, so the mirror must pass for apex_first and flat_first
        // and be turned down for two_glasses.
        EXPECT_EQ(check_options(with).has_value(), p == Preset::two_glasses) << preset_name(p);
    }
    // The beginning of a name is not enough: "apex" finds no preset.
    EXPECT_FALSE(preset_named("apex").has_value());
}

SellmeierFit bk7_fit() { return {{1.03961212, 0.231792344, 1.01046945}, {0.00600069867, 0.0200179144, 103.560653}}; }

// One way to spoil the options: `change` is applied to fresh defaults, and `option` is the
// spelling the refusal must carry. Where several settings clash, `option` also fixes which of them
// gets the blame.
struct BadCase {
    const char* what;
    std::function<void(PupilOptions&)> change;
    const char* option;
};

// Each case is put to both check_options and run_bench, which must name the same option. A rule
// held by only one of them fails here.
TEST(PupilOptions, EachBadValueIsAnsweredWithItsOptionAndAReason) {
    // Some cases are bad only together with the defaults. A focal length of 500 mm is refused
    // because the pupil stands only 40 × 8 = 320 mm before the apex and the lens 100 mm after it:
    // some 420 mm and a little glass, inside the focal length, so no real image forms.
    const BadCase cases[] = {
        {"F-number 0", [](PupilOptions& o) { o.f_number = 0.0; }, "f-number"},
        {"F-number negative", [](PupilOptions& o) { o.f_number = -40.0; }, "f-number"},
        {"F-number NaN", [](PupilOptions& o) { o.f_number = NAN; }, "f-number"},
        {"pupil 0", [](PupilOptions& o) { o.pupil_diameter = 0.0; }, "pupil-diameter"},
        {"pupil negative", [](PupilOptions& o) { o.pupil_diameter = -8.0; }, "pupil-diameter"},
        {"pupil distance 0", [](PupilOptions& o) { o.pupil_distance = 0.0; }, "pupil-distance"},
        {"pupil distance -inf", [](PupilOptions& o) { o.pupil_distance = -INFINITY; }, "pupil-distance"},
        {"pupil distance NaN", [](PupilOptions& o) { o.pupil_distance = NAN; }, "pupil-distance"},
        {"pupil behind the entrance face",
         [](PupilOptions& o) {
             // With flat_first the light meets the flat face before the apex, so a pupil only 2.0
             // mm from the aim would lie past that face.
             o.preset = Preset::flat_first;
             o.pupil_distance = 2.0;  // the glass brings the focus 3.3 mm onto the apex: the flat is 3.3 mm before the aim
         },
         "pupil-distance"},
        {"telescope 0", [](PupilOptions& o) { o.telescope_diameter_m = 0.0; }, "telescope-diameter"},
        {"pixel 0", [](PupilOptions& o) { o.pixel = 0.0; }, "pixel"},
        {"pixel negative", [](PupilOptions& o) { o.pixel = -0.024; }, "pixel"},
        {"pixel infinite", [](PupilOptions& o) { o.pixel = INFINITY; }, "pixel"},
        {"wavelength below N-BK7", [](PupilOptions& o) { o.wavelength_um = 0.25; }, "wavelength"},
        {"band beyond N-BK7", [](PupilOptions& o) { o.band = {0.6, 2.6, 4}; }, "band"},
        {"band below the second glass",
         [](PupilOptions& o) {
             // The refusal names the band, not the glass: both glasses are in the table, and it is
             // the band's lower end that leaves the second one's range.
             o.preset = Preset::two_glasses;
             o.band = {0.35, 0.9, 4};  // N-BK7 holds from 0.3, N-SF11 only from 0.37
         },
         "band"},
        {"band reversed", [](PupilOptions& o) { o.band = {0.9, 0.6, 4}; }, "band"},
        {"band without steps", [](PupilOptions& o) { o.band = {0.6, 0.9, 0}; }, "band"},
        {"wavelength 0", [](PupilOptions& o) { o.wavelength_um = 0.0; }, "wavelength"},
        {"flat face before the pyramid", [](PupilOptions& o) { o.thickness = -5.0; }, "thickness"},
        {"flat face on the pyramid", [](PupilOptions& o) { o.thickness = 0.0; }, "thickness"},
        {"second face on the first",
         [](PupilOptions& o) {
             o.preset = Preset::two_glasses;
             o.second_thickness = 0.0;
         },
         "second-thickness"},
        {"draws over the limit", [](PupilOptions& o) { o.draws = max_draws + 1; }, "draws"},
        {"no draws", [](PupilOptions& o) { o.draws = 0; }, "draws"},
        {"unknown glass", [](PupilOptions& o) { o.glass = "BK7"; }, "glass"},
        {"index 0", [](PupilOptions& o) { o.glass_index = 0.0; }, "glass-index"},
        {"unknown second glass",
         [](PupilOptions& o) {
             o.preset = Preset::two_glasses;
             // Glass names are matched whole: the table has N-SF11, and the name without its
             // prefix is not found.
             o.glass_b = "SF11";
         },
         "glass-b"},
        {"mirror before a second glass",
         [](PupilOptions& o) {
             o.preset = Preset::two_glasses;
             o.mirror = true;
         },
         "mirror"},
        {"angle NaN", [](PupilOptions& o) { o.angles.base_offset[2] = NAN; }, "angle-db3"},
        {"second angle infinite",
         [](PupilOptions& o) {
             o.preset = Preset::two_glasses;
             // The array counts from 0 and the option's spelling from 1, so cross_tilt[1] is
             // answered as dt2, just as base_offset[2] above is db3.
             o.second_angles.cross_tilt[1] = INFINITY;
         },
         "second-angle-dt2"},
        {"a pupil without a real image", [](PupilOptions& o) { o.lens_focal_length = 500.0; }, "lens-focal-length"},
        {"detector behind the lens", [](PupilOptions& o) { o.detector_distance = -10.0; }, "detector-distance"},
        {"lens at the surface", [](PupilOptions& o) { o.lens_distance = 0.0; }, "lens-distance"},
        {"detector of no pixels", [](PupilOptions& o) { o.detector_pixels_y = 0; }, "detector-pixels"},
        {"pupil of two rays", [](PupilOptions& o) { o.pupil_rays = 2; }, "pupil-rays"},
        {"pupil of too many rays", [](PupilOptions& o) { o.pupil_rays = max_pupil_rays + 1; }, "pupil-rays"},
        {"focus on the apex", [](PupilOptions& o) { o.focus_offset = 0.0; }, "focus-offset"},
        {"modulation negative", [](PupilOptions& o) { o.modulation = -1.0; }, "modulation"},
        {"no modulation", [](PupilOptions& o) { o.modulation = 0.0; }, "modulation"},
        {"three modulation points", [](PupilOptions& o) { o.modulation_points = 3; }, "modulation-points"},
        {"separation 0", [](PupilOptions& o) { o.separation_px = 0.0; }, "separation"},
        {"pupil of 0 pixels", [](PupilOptions& o) { o.pupil_px = 0.0; }, "pupil-pixels"},
        {"neighbours' centres together", [](PupilOptions& o) { o.neighbour_separation_px = -1.0; },
         "neighbour-separation"},
        {"gap not a number", [](PupilOptions& o) { o.gap_px = NAN; }, "gap"},
        {"two distances between the pupils",
         [](PupilOptions& o) {
             // The separation, the neighbour separation and the gap each fix how far apart the
             // pupils stand, so two of them together are refused.
             o.separation_px = 120.0;
             o.gap_px = 4.0;
         },
         "gap"},
        {"separation and neighbour separation",
         [](PupilOptions& o) {
             o.separation_px = 120.0;
             // Nearly what the separation already implies in a square, 120 / sqrt 2 = 84.9, yet
             // still refused: giving both is the error, whether or not they agree.
             o.neighbour_separation_px = 85.0;
         },
         "neighbour-separation"},
        {"apply with nothing solved", [](PupilOptions& o) { o.apply = true; }, "apply"},
        {"a pupil's size with the detector placed",
         [](PupilOptions& o) {
             o.pupil_px = 56.0;
             o.detector_distance = 120.0;
         },
         "pupil-pixels"},
        {"a pupil wider than the detector", [](PupilOptions& o) { o.pupil_px = 250.0; }, "pupil-pixels"},
        {"pupils that cannot fit the detector in any layout",
         [](PupilOptions& o) {
             o.pupil_px = 100.0;
             // Opposite centres 200 apart put neighbours 200 / sqrt 2 = 141.4 apart in a square,
             // and one diameter more makes 241.4, just over the default 240 pixels.
             o.separation_px = 200.0;  // neighbours 141.4 apart, 241.4 pixels each way
         },
         "separation"},
        {"a gap that puts neighbouring centres together",
         [](PupilOptions& o) {
             o.pupil_px = 56.0;
             // The gap is the neighbours' centre distance less one diameter, so -56 with pupils of
             // 56 pixels leaves 0 between the centres.
             o.gap_px = -56.0;
         },
         "gap"},
        {"sigma negative", [](PupilOptions& o) { o.cross_tilt_sigma_arcsec = -1.0; }, "sigma-cross-tilt"},
        {"turn beyond a whole turn", [](PupilOptions& o) { o.turn_deg = 361.0; }, "turn"},
        {"turn NaN", [](PupilOptions& o) { o.turn_deg = NAN; }, "turn"},
        {"a fit without its range", [](PupilOptions& o) { o.glass_sellmeier = bk7_fit(); }, "glass-sellmeier"},
        {"a range without its fit", [](PupilOptions& o) { o.glass_range = WavelengthRange{0.3, 2.5}; }, "glass-range"},
        {"a fit beside a fixed index",
         [](PupilOptions& o) {
             // The fit comes with its range, so the rule that the two belong together is met and
             // only the fixed index beside them can be the cause.
             o.glass_sellmeier = bk7_fit();
             o.glass_range = WavelengthRange{0.3, 2.5};
             o.glass_index = 1.5;
         },
         "glass-sellmeier"},
        {"a range backwards",
         [](PupilOptions& o) {
             o.glass_sellmeier = bk7_fit();
             o.glass_range = WavelengthRange{2.5, 0.3};
         },
         "glass-range"},
        {"a fit's C negative",
         [](PupilOptions& o) {
             o.glass_sellmeier = bk7_fit();
             // The fit is held in an optional, so it has to be set before one of its terms can be
             // reached through the arrow.
             o.glass_sellmeier->c[1] = -0.02;
             o.glass_range = WavelengthRange{0.3, 2.5};
         },
         "glass-sellmeier"},
        {"the band beyond a fit's range",
         [](PupilOptions& o) {
             o.glass_sellmeier = bk7_fit();
             // The range starts above the band's first wavelength, 0.6 µm. Although the range is
             // what changed, the band is named.
             o.glass_range = WavelengthRange{0.65, 2.5};
         },
         "band"},
        {"a fit with no real index in the band",
         [](PupilOptions& o) {
             // With every C at 0 each term is just its B, so n² = 1 - 3 = -2 at every wavelength
             // and has no real root.
             o.glass_sellmeier = SellmeierFit{{-3.0, 0.0, 0.0}, {0.0, 0.0, 0.0}};
             o.glass_range = WavelengthRange{0.3, 2.5};
         },
         "glass-sellmeier"},
        {"a fit with its pole on the centre wavelength",
         [](PupilOptions& o) {
             // The denominator λ² - C is 0 at 0.75 µm, one of the five wavelengths the bench
             // takes. Both 0.75 and 0.5625 are exact in binary, so it is exactly 0 and not merely
             // small.
             o.glass_sellmeier = SellmeierFit{{1.0, 0.0, 0.0}, {0.5625, 0.0, 0.0}};  // 0.75 µm squared
             o.glass_range = WavelengthRange{0.3, 2.5};
         },
         "glass-sellmeier"},
        {"the second glass's fit without its range",
         [](PupilOptions& o) {
             o.preset = Preset::two_glasses;
             o.glass_b_sellmeier = bk7_fit();
         },
         "glass-b-sellmeier"},
        {"the second glass's fit beyond the band",
         [](PupilOptions& o) {
             o.preset = Preset::two_glasses;
             o.glass_b_sellmeier = bk7_fit();
             // The range ends at 0.8 µm, short of the band's 0.9. The first glass is still N-BK7,
             // which covers the band, so the refusal has to come from the second.
             o.glass_b_range = WavelengthRange{0.3, 0.8};
         },
         "band"},
    };
    for (const BadCase& c : cases) {
        // Fresh options for each case, so that no earlier change can cause or hide a refusal.
        PupilOptions o;
        c.change(o);
        const auto problem = check_options(o);
        // An assertion rather than an expectation: the lines below read through `problem`, which
        // would be empty. It ends the whole test at the first case accepted.
        ASSERT_TRUE(problem.has_value()) << c.what;
        EXPECT_EQ(problem->option, c.option) << c.what << ": " << problem->reason;
        EXPECT_GT(problem->reason.size(), 10u) << c.what;
        try {
            // The bench has to throw before it returns. If it does return, the failure is recorded
            // and the loop goes on to the next case; an exception of another type is not caught
            // here and fails the test.
            run_bench(o);
            ADD_FAILURE() << c.what << ": the bench ran";
        } catch (const OptionError& e) {
            EXPECT_EQ(e.problem().option, c.option) << c.what;
        }
    }
}

// A value the bench holds is refused exactly when its option's rule refuses it as a front
// end gives it (the text value_text writes), with the same reason: one rule for both.
TEST(PupilOptions, TheBenchRefusesAHeldValueAsItsOptionsRuleRefusesItsText) {
    using kit::OptionKind;
    using kit::OptionValue;
    // None of these is marked good or bad: parse_value decides that for each option in turn. Both
    // zeros, a tiny positive number, NaN and the infinities are there because a rule on text and a
    // rule on doubles can easily part over them.
    const double numbers[] = {NAN, -INFINITY, -1.0, -0.0, 0.0, 1e-300, 0.5, 1.0, 3.0, 61.0, 1e300, INFINITY};
    // Neighbours such as 100 and 101 show on which side a limit between them falls.
    const double wholes[] = {0.0, 1.0, 2.0, 3.0, 4.0, 100.0, 101.0, 1001.0, 1002.0, 100000.0, 100001.0};
    // By their parts: a band, a pair (the detector's pixels, a glass's range), a Sellmeier fit.
    const std::map<std::size_t, std::vector<std::vector<double>>> tuples = {
        {3, {{0.6, 0.9, 4}, {0.0, 0.9, 4}, {0.6, -1.0, 4}, {0.6, NAN, 4}, {0.6, 0.9, 101}, {0.6, 0.9, 100}}},
        {2, {{240, 240}, {0, 240}, {240, 100001}, {1, 100000}, {0.31, 2.5}}},
        {6,
         {{1.0, 0.2, 1.0, 0.006, 0.02, 103.0},
          {-1.0, 0.2, 1.0, 0.0, 0.02, 103.0},
          {1.0, 0.2, NAN, 0.006, 0.02, 103.0},
          {1.0, 0.2, 1.0, -0.006, 0.02, 103.0},
          {1e300, 0.2, 1.0, 0.006, 0.02, INFINITY}}}};
    // A glass's own fit and its range come together: both given, so that either keeps the other.
    PupilOptions with_own_glasses;
    with_own_glasses.glass_sellmeier = with_own_glasses.glass_b_sellmeier =
        SellmeierFit{{1.0, 0.2, 1.0}, {0.006, 0.02, 103.0}};
    with_own_glasses.glass_range = with_own_glasses.glass_b_range = WavelengthRange{0.3, 2.5};
    // Counts the refusals, so that the end of the test can tell that the loop really tried bad
    // values.
    std::size_t refused = 0;
    // The options come from the bench's own list, so one added there with a number, whole or tuple
    // rule is tried without a change here.
    for (const BenchOption& option : bench_options()) {
        const kit::OptionInfo& info = option.info;
        std::vector<OptionValue> values;
        switch (info.rule.kind) {
            case OptionKind::number:
                for (double v : numbers) values.push_back(OptionValue::of_number(v));
                // An optional number may also be absent, and that has to pass or fail alike on
                // both sides.
                if (info.rule.optional) values.push_back(OptionValue::of_none());
                break;
            case OptionKind::whole:
                for (double v : wholes) values.push_back(OptionValue::of_number(v));
                break;
            case OptionKind::tuple:
                // Looked up by the number of parts alone, so pixels and a glass's range share the
                // pairs, and {0.31, 2.5} is also tried as a pixel count. at() throws for a size
                // not in the map: a tuple option with another number of parts needs its own entry.
                for (const std::vector<double>& v : tuples.at(info.rule.parts.size())) {
                    values.push_back(OptionValue::of_numbers(v));
                }
                break;
            default:
                // Goes on to the next option, not merely out of the switch: rules of other kinds
                // are not compared here.
                continue;
        }
        for (const OptionValue& value : values) {
            PupilOptions o = info.rule.kind == OptionKind::tuple ? with_own_glasses : PupilOptions{};
            // The value is written straight into the options, so it reaches options_problem
            // without having been parsed. The same value then goes the front end's way, as text
            // through parse_value.
            option.write(o, value);
            const std::string text = kit::value_text(info.rule, value);
            SCOPED_TRACE(info.name + " = '" + text + "'");
            const auto parsed = kit::parse_value(info.rule, info.unit, text);
            const auto problem = options_problem(o);
            // A string in the result is the reason for refusal. Both the option's name and the
            // reason must then match word for word; otherwise options_problem has to find nothing.
            if (const std::string* reason = std::get_if<std::string>(&parsed)) {
                ++refused;
                ASSERT_TRUE(problem.has_value());
                EXPECT_EQ(problem->option, info.name);
                EXPECT_EQ(problem->reason, *reason);
            } else {
                // The message reads through `problem`, which is sound because it is built only
                // when the expectation fails, that is, when there is a problem.
                EXPECT_FALSE(problem.has_value()) << problem->option << ": " << problem->reason;
            }
        }
    }
    // Without this the test would also pass with an empty option list or with rules that refuse
    // nothing.
    EXPECT_GT(refused, 100u);
}

// The whole text is compared, so a new wording, or a glass added to the table, has to be followed
// here.
TEST(PupilOptions, AReasonSaysWhatIsWrongWithTheValue) {
    PupilOptions o;
    o.wavelength_um = 0.25;
    EXPECT_EQ(check_options(o)->reason, "0.25 µm lies outside the range of N-BK7, 0.3 to 2.5 µm");
    // Back to the defaults: otherwise the wavelength of 0.25 µm would still be bad and could be
    // answered in place of the glass.
    o = PupilOptions{};
    o.glass = "BK7";
    EXPECT_EQ(check_options(o)->reason,
              "no glass is called 'BK7': the table holds N-BK7, fused-silica, CaF2, N-SF11, N-F2, N-PSK53, N-PSK53A");
}

TEST(PupilOptions, ATargetThatCannotFitSaysWhyWithItsNumbers) {
    PupilOptions o;
    o.pupil_px = 100.0;
    // Neighbouring centres stand 100 + 50 = 150 pixels apart, and half a pupil beyond each makes
    // 250. The width of 320 would hold that, but the height of 240 does not.
    o.gap_px = 50.0;
    o.detector_pixels_x = 320;
    o.detector_pixels_y = 240;
    EXPECT_EQ(check_options(o)->reason,
              "pupils 100 px across with neighbouring centres 150 px apart span at least 250 px each way (in a 2 "
              "\u00d7 2 square, the least of any layout): more than the detector's 320 \u00d7 240 pixels "
              "(detector-pixels)");
    // 100 + 40 + 100 = 240 equals the height, so the limit itself is accepted.
    o.gap_px = 40.0;  // 240 pixels each way: just fits
    EXPECT_FALSE(check_options(o).has_value());
    // The centres are still 100 - 99 = 1 pixel apart. Overlap is allowed as long as they do not
    // fall together, as they do in the case with a gap of -56.
    o.gap_px = -99.0;  // overlapping pupils are a design of their own
    EXPECT_FALSE(check_options(o).has_value());
}

// These stacks go directly to check_model, since the presets could not express most of them.
TEST(PupilOptions, AStackGivenAsSuchIsCheckedForItsOrder) {
    // `after` is the medium the light enters behind the surface. The facets are alike and valid in
    // each case, so a refusal concerns the order, the places, the number or the media.
    const auto pyramid = [](double z, Medium after, bool mirror = false) {
        return Surface{SurfaceKind::pyramid, z, after, mirror, testing::equal_facets(2.0)};
    };
    const auto flat = [](double z, Medium after) { return Surface{SurfaceKind::flat, z, after, false, {}}; };
    const Medium glass = Medium::of_index(1.5);
    const struct {
        const char* what;
        // Listed in the order the light meets the surfaces, which is not always rising z: a mirror
        // sends the light back, so a flat at -5 is right after a mirror at 0 and wrong after a
        // refracting face there.
        std::vector<Surface> stack;
        bool accepted;
    } cases[] = {
        {"apex first", {pyramid(0, glass), flat(5, Medium::air())}, true},
        {"flat face behind the pyramid's start", {pyramid(0, glass), flat(-5, Medium::air())}, false},
        {"two surfaces at one place", {pyramid(0, glass), flat(0, Medium::air())}, false},
        {"back through the entrance after a mirror",
         {flat(-5, glass), pyramid(0, glass, true), flat(-5, Medium::air())},
         true},
        {"a pyramid face met from behind", {pyramid(0, Medium::air(), true), pyramid(-5, glass)}, false},
        {"no pyramid face", {flat(0, glass), flat(5, Medium::air())}, false},
        {"five surfaces",
         {pyramid(0, glass), flat(1, Medium::air()), flat(2, glass), flat(3, Medium::air()), flat(4, glass)},
         false},
        {"a medium of index 0", {pyramid(0, Medium::of_index(0.0)), flat(5, Medium::air())}, false},
    };
    for (const auto& c : cases) {
        // A complete model from the defaults with only its stack replaced, so that everything else
        // check_model looks at is in order.
        BenchModel m = bench_model(PupilOptions{});
        m.stack = c.stack;
        const auto problem = check_model(m);
        // The reason is added to the message only when there is one, so a stack wrongly refused
        // says why.
        EXPECT_EQ(!problem.has_value(), c.accepted) << c.what << (problem ? ": " + problem->reason : "");
        if (problem) {
            // No single option stands behind a stack given directly, so its refusals carry the
            // name "stack".
            EXPECT_EQ(problem->option, "stack") << c.what;
        }
    }
}

}  // namespace
}  // namespace tolix::pupils
