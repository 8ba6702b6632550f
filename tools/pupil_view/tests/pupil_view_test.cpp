// The pupil view's parts by their numbers: the option table's rows each read and write their
// own field, the JSON holds the bench's own numbers, and each panel's layout draws what the
// bench answered.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <variant>

#include "tools/kit/number_text.h"
#include "tools/pupil_view/pupil_csv.h"
#include "tools/pupil_view/pupil_json.h"
#include "tools/pupil_view/pupil_picture.h"

namespace {

using namespace tolix::kit;
using namespace tolix::pupil_view;
namespace bench = tolix::pupils;

// A text that the option's rule reads and that differs from its default.
std::string another_value(const OptionInfo& o, const std::string& current) {
    // Each text has to be in the form value_text prints, because the test compares the printed
    // value with it letter by letter: "1.25" works where "1.250" would not. Where the current
    // value happens to be the first candidate, a second one is taken, so the result differs from
    // it. For a choice that means the last word, or the first when the last is current.
    switch (o.rule.kind) {
        case OptionKind::number: return current == "1.25" ? "1.5" : "1.25";
        case OptionKind::whole: return current == "7" ? "9" : "7";
        case OptionKind::flag: return current == "on" ? "off" : "on";
        case OptionKind::choice: return o.rule.choices.back() == current ? o.rule.choices.front() : o.rule.choices.back();
        case OptionKind::text: return "other.file";
        case OptionKind::tuple: return o.rule.separator == ":" ? "0.5:0.7:2" : "300x200";
    }
    return "";
}

// Takes each row through the whole round trip: a text is parsed by the row's rule, written to
// fresh options, read back and printed. The options are neither settled nor checked together here,
// so a value that would be refused in combination, or that sets another option, does not disturb
// the comparison.
TEST(PupilView, EachRowReadsTheFieldItWrites) {
    const ViewTable<PupilViewOptions>& view = tolix::pupil_view::view_table();
    const PupilViewOptions defaults;
    for (const Option<PupilViewOptions>& row : view.options) {
        SCOPED_TRACE(row.info.name);
        const std::string before = value_text(row.info.rule, row.read(defaults));
        const std::string text = another_value(row.info, before);
        auto value = parse_value(row.info.rule, row.info.unit, text);
        // The variant holds either the value or the parser's message. The message is only fetched
        // when the assertion fails, which is when the variant does hold a string.
        ASSERT_TRUE(std::holds_alternative<OptionValue>(value)) << std::get<std::string>(value);
        // Fresh options for every row, so that a change made by an earlier row cannot hide or
        // imitate one made by this row.
        PupilViewOptions changed;
        row.write(changed, std::get<OptionValue>(value));
        EXPECT_EQ(value_text(row.info.rule, row.read(changed)), text);
        // No other row sees the change.
        for (const Option<PupilViewOptions>& other : view.options) {
            // Rows are told apart by address, which works because both loops go by reference over
            // the same vector. A row that wrote to a neighbour's field, or two rows bound to the
            // same field, would fail here.
            if (&other != &row) {
                EXPECT_EQ(value_text(other.info.rule, other.read(changed)), value_text(other.info.rule, other.read(defaults)))
                    << other.info.name;
            }
        }
    }
    // The defaults are the bench's own, and the options that differ from them are said as given.
    PupilViewOptions o;
    EXPECT_FALSE(view.check_together(o, {}).has_value());
    EXPECT_EQ(changed_options(o), "");
    ASSERT_FALSE(apply_given(view, o, {{"separation", "120"}, {"glass", "N-SF11"}, {"tolerance", "on"}}).has_value());
    // The separation was given first but the glass is printed first: the text follows the table,
    // not the order of typing. The flag appears without a value.
    EXPECT_EQ(changed_options(o), "--glass N-SF11 --separation 120 --tolerance");
}

std::string pair_of(double x, double y) { return "[" + number_text::shortest(x) + "," + number_text::shortest(y) + "]"; }

// Runs the bench once and shares the answer among the tests of this suite, which see it only
// through a const reference. A test that needs other options has to make its own run.
class PupilRunTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        PupilViewOptions o;
        // Two glasses together with a separation make the solver answer with a pair of base
        // angles, and the tolerance run fills the Monte Carlo's part; the tests below require
        // both. The 8 draws come back as the number of dots in each scatter.
        o.bench.preset = bench::Preset::two_glasses;
        o.bench.separation_px = 120.0;
        o.bench.tolerance = true;
        o.bench.draws = 8;
        o.bench.pupil_rays = 21;
        tolix::kit::HostSession host;
        run_ = new PupilRun(run_pupils(host, o, {}));
    }
    static void TearDownTestSuite() { delete run_; }
    static const PupilRun& run() { return *run_; }

private:
    static PupilRun* run_;
};

PupilRun* PupilRunTest::run_ = nullptr;

// Searches the JSON as text. The expected pieces are printed with the same number_text::shortest,
// so a match means the same digits, and each piece also fixes the names and the order of its keys.
TEST_F(PupilRunTest, TheJsonHoldsTheBenchsOwnNumbers) {
    const bench::BenchAnswer& a = run().answer;
    const std::string json = pupil_json(run());
    for (const bench::PupilImage& p : a.pupils.pupils) {
        const std::string entry = "{\"facet\":" + std::to_string(p.facet) + ",\"wavelength_um\":" +
                                  number_text::shortest(p.wavelength_um) + ",\"missing\":null,\"centre_mm\":" +
                                  pair_of(p.centre_mm.x, p.centre_mm.y) + ",\"centre_px\":" +
                                  pair_of(p.centre_px.x, p.centre_px.y) + ",\"centroid_mm\":" +
                                  pair_of(p.centroid_mm.x, p.centroid_mm.y);
        EXPECT_NE(json.find(entry), std::string::npos) << entry;
        // Searched for on its own, anywhere in the JSON: it shows that the pair of diameters is
        // present, not which facet it stands beside.
        EXPECT_NE(json.find("\"diameter_mm\":" + number_text::shortest(p.diameter_mm) + ",\"diameter_px\":" +
                            number_text::shortest(p.diameter_px)),
                  std::string::npos);
    }
    for (const bench::PupilPair& s : a.pupils.separations) {
        EXPECT_NE(json.find("{\"facets\":[" + std::to_string(s.a) + "," + std::to_string(s.b) + "],\"opposite\":" +
                            (s.opposite ? "true" : "false") + ",\"wavelength_um\":" +
                            number_text::shortest(s.wavelength_um) + ",\"centre_mm\":" + number_text::shortest(s.centre_mm)),
                  std::string::npos);
    }
    for (const bench::SweepRow& row : a.modulation.sweep) {
        EXPECT_NE(json.find("[" + number_text::shortest(row.tip) + "," + number_text::shortest(row.sx) + "," +
                            number_text::shortest(row.sy) + "]"),
                  std::string::npos);
    }
    // The solver, its glass pair and the tolerances are optional, and the lines below dereference
    // them, so a missing one has to end the test here.
    ASSERT_TRUE(a.solver && a.solver->glass_pair && a.tolerance);
    EXPECT_NE(json.find("\"second_base_angle_deg\":" + number_text::shortest(a.solver->glass_pair->second_base_angle_deg)),
              std::string::npos);
    // Index 2 is facet 3, as the array counts from 0 and the facets from 1.
    EXPECT_NE(json.find("\"rms_px\":" + number_text::shortest(a.tolerance->pupils[2].rms_px)), std::string::npos);
    EXPECT_NE(json.find("\"band_motion_px\":[" + number_text::shortest(a.pupils.band_motion_px[0])), std::string::npos);
}

TEST_F(PupilRunTest, EachPanelDrawsWhatTheBenchAnswered) {
    const bench::BenchAnswer& a = run().answer;
    const PupilPictureLayout p = pupil_picture_layout(run());
    // All five panels are there because the run kept the default choice of panels and had the
    // Monte Carlo on.
    ASSERT_TRUE(p.detector && p.motion && p.response && p.tolerance && p.bench);

    // Every pupil at every wavelength, its centre where the bench put it.
    ASSERT_EQ(p.detector->outlines.size(), a.pupils.pupils.size());
    const PlotFrame& f = p.detector->frame;
    for (std::size_t i = 0; i < a.pupils.pupils.size(); ++i) {
        EXPECT_DOUBLE_EQ(p.detector->outlines[i].centre.x, f.px(a.pupils.pupils[i].centre_px.x));
        EXPECT_EQ(p.detector->outlines[i].points.size(), a.pupils.pupils[i].outline_mm.size());
    }
    ASSERT_EQ(p.detector->separations.size(), 2u);
    // Four pupils make six pairs, so with the pairs listed wavelength by wavelength the third of
    // the five wavelengths, the centre one, starts at 2 x 6 = 12, with the pair 1-3.
    EXPECT_EQ(p.detector->separations[0].text, "1\u20133: " + number_text::fixed(a.pupils.separations[12].centre_px, 2) + " px");
    // The detector's outline holds its pixels: 240 of them across.
    EXPECT_NEAR(p.detector->detector_width, 240.0 * f.scale(), 1e-9);

    // Each pupil's centre at each wavelength, about its mean over the band.
    for (const MotionPanelLayout::Track& t : p.motion->tracks) {
        // Five wavelengths come from the default band; the factor 0.2 below is one fifth, and the
        // loops run to 5. A change of that default has to be followed in all of these.
        ASSERT_EQ(t.points.size(), 5u);
        double mean_x = 0.0;
        double mean_y = 0.0;
        for (std::size_t w = 0; w < 5; ++w) {
            mean_x += 0.2 * a.pupils.pupil(w, t.facet).centre_px.x;
            mean_y += 0.2 * a.pupils.pupil(w, t.facet).centre_px.y;
        }
        for (std::size_t w = 0; w < 5; ++w) {
            // The mean is summed here independently of the panel, so the last digits may differ by
            // rounding; hence a tolerance instead of equality.
            EXPECT_NEAR(t.points[w].x, t.frame.px(a.pupils.pupil(w, t.facet).centre_px.x - mean_x), 1e-6);
            EXPECT_NEAR(t.points[w].y, t.frame.py(a.pupils.pupil(w, t.facet).centre_px.y - mean_y), 1e-6);
        }
    }

    // Equal sizes also show that every Sx of the sweep was finite, since the layout drops the
    // points that are not.
    EXPECT_EQ(p.response->sx.size(), a.modulation.sweep.size());
    for (const TolerancePanelLayout::Scatter& s : p.tolerance->scatters) {
        EXPECT_EQ(s.dots.size(), 8u);
        // The bench's figure is in detector pixels; the frame's scale turns it into picture
        // pixels.
        EXPECT_NEAR(s.rms_radius, a.tolerance->pupils[static_cast<std::size_t>(s.facet - 1)].rms_px * s.frame.scale(), 1e-9);
    }

    // The side view's centre rays end where the bench's centre rays land on the detector.
    const ChartFrame& side = p.bench->frame;
    // Counted so that the test cannot pass by finding no centre ray to check.
    int centre_rays = 0;
    for (const BenchPanelLayout::Ray& r : p.bench->rays) {
        if (!r.centre) {
            continue;
        }
        ++centre_rays;
        // Wavelength 2 is the middle one of the five. The side view's vertical axis is the
        // detector's x, so only that coordinate is compared.
        const double landing = a.pupils.pupil(2, r.facet).centre_mm.x;
        EXPECT_NEAR(r.points.back().y, side.py(landing), 1e-6);
        EXPECT_NEAR(r.points.back().x, side.px(a.pupils.layout.detector_z), 1e-6);
    }
    EXPECT_EQ(centre_rays, 2);
}

// Everything a run answers but its solver: the JSON less its "solver" object.
std::string without_solver(const std::string& json) {
    // The comma before the key is part of the search, so it is cut together with the object and
    // the remaining text is still well-formed JSON. A text without the key comes back whole.
    const std::size_t start = json.find(",\"solver\":");
    if (start == std::string::npos) {
        return json;
    }
    // The solver's object ends where its braces balance.
    std::size_t i = json.find('{', start);
    int depth = 0;
    // Starts on the opening brace, so the depth is 1 after the first step; for {"a":{}} it goes 1,
    // 2, 1, 0 and stops just past the last brace. Braces inside strings are counted too, so any in
    // the solver's texts have to balance.
    do {
        depth += json[i] == '{' ? 1 : json[i] == '}' ? -1 : 0;
        ++i;
    } while (depth > 0 && i < json.size());
    return json.substr(0, start) + json.substr(i);
}

// A solved design applied answers as the solved values typed in do, to the bit: every
// number of the JSON and the CSV, its options (the solved values, apply cleared) too.
TEST(PupilView, ASolvedDesignAppliedAnswersAsItsValuesTypedIn) {
    struct Case {
        const char* what;
        // A plain function pointer is enough, as the lambdas below capture nothing.
        void (*ask)(bench::PupilOptions&);
    };
    const Case cases[] = {
        {"pupil size and gap",
         [](bench::PupilOptions& o) {
             // Uses both solvers in one run: the focal length for the pupils' size comes first,
             // then the base angle for the gap on that focal length.
             o.pupil_px = 56.0;
             o.gap_px = 4.0;
         }},
        {"two glasses, neighbours",
         [](bench::PupilOptions& o) {
             o.preset = bench::Preset::two_glasses;
             o.neighbour_separation_px = 70.0;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PupilViewOptions o;
        c.ask(o.bench);
        o.bench.tolerance = true;
        o.bench.draws = 20;
        o.bench.pupil_rays = 21;
        o.bench.detector_pixels_x = o.bench.detector_pixels_y = 300;
        o.bench.apply = true;
        tolix::kit::HostSession host;
        const PupilRun applied = run_pupils(host, o, {});
        ASSERT_TRUE(applied.answer.solver && applied.answer.solver->applied);

        // The copy keeps the requests to the solver and clears only apply. The second run
        // therefore solves again, starting from the solved values, and its solver object may
        // differ from the first one's; that is why it is cut from the comparison.
        PupilViewOptions typed = o;
        typed.bench.apply = false;
        for (const bench::SolvedValue& v : applied.answer.solver->solved) {
            // Each value goes in as text through the option's own rule, as if typed. To give the
            // same answers to the bit, the text has to read back as exactly the same double, which
            // a rounded print would not.
            ASSERT_FALSE(apply_given(view_table(), typed, {{v.option, number_text::shortest(v.value)}}).has_value());
        }
        const PupilRun by_hand = run_pupils(host, typed, {});
        EXPECT_EQ(applied.changed, by_hand.changed);
        EXPECT_EQ(without_solver(pupil_json(applied)), without_solver(pupil_json(by_hand)));
        // The CSV's lines up to the solver's, and the warnings after it.
        const std::string a = pupil_csv(applied);
        const std::string b = pupil_csv(by_hand);
        EXPECT_EQ(a.substr(0, a.find("\nsolver,")), b.substr(0, b.find("\nsolver,")));
        // Needs the Monte Carlo switched on above: without a tolerance line, find returns npos and
        // substr throws.
        EXPECT_EQ(a.substr(a.find("\ntolerance,")), b.substr(b.find("\ntolerance,")));
        // The two runs have to differ in this mark, which shows that both did solve and that only
        // the first applied its result.
        EXPECT_NE(pupil_json(applied).find("\"applied\":true"), std::string::npos);
        EXPECT_NE(pupil_json(by_hand).find("\"applied\":false"), std::string::npos);
    }
}

}  // namespace
