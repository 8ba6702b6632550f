// The one value parser and the beam view's table: the answers the command line and the page
// both give, the option and the reason apart.
#include "tools/kit/option_table.h"

#include <cmath>
#include <string>
#include <variant>

#include <gtest/gtest.h>

#include "tools/beam_view/preview_options.h"

namespace {

using namespace tolix::kit;
using namespace tolix::beam;
using namespace tolix::beam_view;

// Takes the rule from the view's real table, so the tests follow the table when it changes. The
// name must exist there, as the result of find is dereferenced without a check.
ValueRule rule_of(const char* option) { return tolix::beam_view::view_table().find(option)->info.rule; }
std::string unit_of(const char* option) { return tolix::beam_view::view_table().find(option)->info.unit; }

// One refused text with the exact reason expected. The option is left empty where a test brings
// its own rule instead of looking one up.
struct Refused {
    const char* option;
    const char* text;
    const char* reason;
};

TEST(OptionTable, RefusedValuesNameTheirReason) {
    // Nan and infinity do parse as numbers, so their reason is the range and not "not a number".
    // Values are quoted as typed: the twenty digits are not shown rounded, and 1e999, too large
    // for a double, keeps its own spelling. An empty text has its own wording, which differs by
    // the kind of option. Limits are tried at the first value outside them, such as 399 for a
    // panel width that starts at 400.
    const Refused cases[] = {
        {"angle-b1", "0x1A", "not a number: '0x1A'"},
        {"angle-b1", "abc", "not a number: 'abc'"},
        {"angle-b1", "10 deg", "not a number: '10 deg'"},
        {"angle-b1", "", "not a number: nothing given"},
        {"angle-b1", "-o", "not a number: '-o'"},
        {"angle-dt2", "nan", "must be a finite number of degrees, not nan"},
        {"angle-db2", "-inf", "must be a finite number of degrees, not -inf"},
        {"rays", "2.5", "must be a whole number from 1 to 2001, not 2.5"},
        {"rays", "0", "must be a whole number from 1 to 2001, not 0"},
        {"rays", "99999999999999999999", "must be a whole number from 1 to 2001, not 99999999999999999999"},
        {"rays", "", "nothing given: it must be a whole number from 1 to 2001"},
        {"index-before", "-1", "must be a positive number, not -1"},
        {"index-after", "0", "must be a finite number other than 0, not 0"},
        {"tilt-y", "90", "must be a number strictly between -90 and 90 degrees, not 90"},
        {"screen", "1e999", "must be a positive number of length units, not 1e999"},
        {"beam", "hex", "must be square or round, not 'hex'"},
        {"beam", "", "nothing given: it must be square or round"},
        {"mirror", "maybe", "must be on or off, not 'maybe'"},
        {"output", "", "must be a file name, not empty"},
        {"title", "", "must be a line of text, not empty"},
        {"panels", "map", "must be one or more of facet-map, sag-map and spot-diagram, separated by commas, not 'map'"},
        {"panels", "facet-map,", "must be one or more of facet-map, sag-map and spot-diagram, separated by commas, not "
                                 "'facet-map,'"},
        {"panels", "sag-map, sag-map", "names sag-map twice: 'sag-map, sag-map'"},
        {"panels", "", "nothing given: it must be one or more of facet-map, sag-map and spot-diagram, separated by commas"},
        {"panel-width", "399", "must be a whole number from 400 to 4000, not 399"},
        {"map-zoom", "0.5", "must be a number of at least 1, not 0.5"},
    };
    for (const Refused& c : cases) {
        const auto got = parse_value(rule_of(c.option), unit_of(c.option), c.text);
        // Has to be an ASSERT: std::get below would throw if the value had been accepted.
        ASSERT_TRUE(std::holds_alternative<std::string>(got)) << c.option << "=" << c.text;
        EXPECT_EQ(std::get<std::string>(got), c.reason) << c.option << "=" << c.text;
    }
}

// A value held in a view's options is refused as its text is, with the same reason; the
// engines check what they are handed by their options' rules so.
TEST(OptionTable, AHeldValueIsRefusedAsItsTextIs) {
    // Accepted and refused values are mixed and carry no verdict, because the parser's answer to
    // the text is the expected result. Neighbours such as 2001 and 2002 rays, or a tilt of 89.5
    // and 90, fall on either side of a limit.
    const struct {
        const char* option;
        OptionValue value;
    } cases[] = {
        {"angle-dt2", OptionValue::of_number(NAN)},   {"angle-b1", OptionValue::of_number(-1e300)},
        {"rays", OptionValue::of_number(2002)},       {"rays", OptionValue::of_number(0)},
        {"rays", OptionValue::of_number(2001)},       {"rays", OptionValue::of_number(-7)},
        {"index-before", OptionValue::of_number(-0.0)}, {"index-after", OptionValue::of_number(0)},
        {"tilt-y", OptionValue::of_number(90)},       {"tilt-y", OptionValue::of_number(89.5)},
        {"beam", OptionValue::of_text("hex")},        {"beam", OptionValue::of_text("round")},
        {"panels", OptionValue::of_text("map")},      {"panels", OptionValue::of_text("sag-map,facet-map")},
        {"panels", OptionValue::of_text("sag-map,sag-map")}, {"map-zoom", OptionValue::of_number(0.5)},
        {"mirror", OptionValue::of_flag(true)},       {"output", OptionValue::of_text("x.svg")},
    };
    for (const auto& c : cases) {
        // The value is written as text and parsed, then judged directly; both ways must agree on
        // whether it is refused and on the wording.
        const std::string text = value_text(rule_of(c.option), c.value);
        SCOPED_TRACE(std::string(c.option) + " = '" + text + "'");
        const auto parsed = parse_value(rule_of(c.option), unit_of(c.option), text);
        const auto problem = value_problem(rule_of(c.option), unit_of(c.option), c.value);
        // parse_value returns either the value or a string with the reason, so finding a string
        // here means a refusal.
        if (const std::string* reason = std::get_if<std::string>(&parsed)) {
            ASSERT_TRUE(problem.has_value());
            EXPECT_EQ(*problem, *reason);
        } else {
            // The message after << is evaluated only when the check fails, which is just when
            // there is a problem to dereference.
            EXPECT_FALSE(problem.has_value()) << *problem;
        }
    }
    // A whole number held as a double that is none.
    EXPECT_EQ(value_problem(rule_of("rays"), "", OptionValue::of_number(2.5)),
              "must be a whole number from 1 to 2001, not 2.5");
    // Far beyond any integer type, so this must be refused while it is still a double. The reason
    // shows the short form and not 301 digits.
    EXPECT_EQ(value_problem(rule_of("rays"), "", OptionValue::of_number(1e300)),
              "must be a whole number from 1 to 2001, not 1e+300");
}

TEST(OptionTable, AcceptedValues) {
    // A refused text makes std::get throw, which fails the test, so the checks below need no guard
    // of their own.
    auto number = [](const char* option, const char* text) {
        return std::get<OptionValue>(parse_value(rule_of(option), unit_of(option), text)).number;
    };
    // Spaces around a number are dropped, and digits may be missing on one side of the point:
    // -.5e1 is -0.5 times 10, and "+3." is 3.
    EXPECT_EQ(number("angle-b1", " 12.5 "), 12.5);
    EXPECT_EQ(number("angle-b1", "-.5e1"), -5.0);
    EXPECT_EQ(number("angle-b1", "+3."), 3.0);
    // Minus zero compares equal to zero, so only the sign bit can show that the sign was kept.
    EXPECT_TRUE(std::signbit(number("angle-b1", "-0")));
    EXPECT_EQ(number("rays", "+21"), 21.0);
    EXPECT_EQ(number("tilt-x", "-89.999"), -89.999);
    // An empty text counts as on, so a flag can be given without a value.
    for (const char* on : {"", "1", "on", "true", "yes"}) {
        EXPECT_TRUE(std::get<OptionValue>(parse_value(rule_of("mirror"), "", on)).flag) << on;
    }
    for (const char* off : {"0", "off", "false", "no"}) {
        EXPECT_FALSE(std::get<OptionValue>(parse_value(rule_of("mirror"), "", off)).flag) << off;
    }
    // A list of panels in the order given, spaces about its commas left out.
    const auto panels = parse_value(rule_of("panels"), "", " spot-diagram , facet-map");
    ASSERT_TRUE(std::holds_alternative<OptionValue>(panels));
    EXPECT_EQ(std::get<OptionValue>(panels).text, "spot-diagram,facet-map");
    // Three groups of four angles: the first all 10 degrees, the others 0.
    PreviewOptions o = default_options({{10, 10, 10, 10}, {0, 0, 0, 0}, {0, 0, 0, 0}});
    // apply_given returns a problem or nothing, so false means success, and the accepted values
    // are then in o. The title's comma must survive: only the list of panels is split at commas.
    EXPECT_FALSE(apply_given(tolix::beam_view::view_table(), o, {{"panels", "spot-diagram, facet-map"}, {"title", "A, b: c"}}));
    EXPECT_EQ(o.panels, (std::vector<PanelKind>{PanelKind::spot_diagram, PanelKind::facet_map}));
    EXPECT_EQ(o.title, "A, b: c");
}

// A band of wavelengths as the pupil view takes it: two numbers and a count of steps.
ValueRule band_rule() {
    // low_open excludes the limit itself: 0 is refused, and anything above it passes.
    ValueRule positive;
    positive.low = 0.0;
    positive.low_open = true;
    ValueRule steps;
    // Here both limits belong to the range, so 0 and 100 steps are accepted.
    steps.kind = OptionKind::whole;
    steps.low = 0;
    steps.high = 100;
    ValueRule r;
    r.kind = OptionKind::tuple;
    // Parts and names pair up by position, and the names are what a refusal uses to say which part
    // is wrong.
    r.parts = {positive, positive, steps};
    r.part_names = {"MIN", "MAX", "STEPS"};
    r.separator = ":";
    return r;
}

TEST(OptionTable, TuplesAndValuesThatMayBeLeftOut) {
    const ValueRule band = band_rule();
    // The unit goes with the two measured numbers and not with the count of steps, although all
    // three share one call.
    EXPECT_EQ(rule_text(band, "micrometres"),
              "MIN:MAX:STEPS with MIN a positive number of micrometres, MAX a positive number of micrometres and "
              "STEPS a whole number from 0 to 100");
    // The spaces outside the tuple are dropped. All parts are kept as doubles, the count as 4.0,
    // yet it is written back as a plain 4.
    const auto read = parse_value(band, "micrometres", " 0.6:0.9:4 ");
    ASSERT_TRUE(std::holds_alternative<OptionValue>(read));
    EXPECT_EQ(std::get<OptionValue>(read).numbers, (std::vector<double>{0.6, 0.9, 4.0}));
    EXPECT_EQ(value_text(band, std::get<OptionValue>(read)), "0.6:0.9:4");
    // A wrong number of parts is answered with the whole form; with three parts, the reason names
    // the one that failed. "0.6::4" does have three, the middle one empty, so MAX is blamed.
    const Refused refused[] = {
        {"", "0.6:0.9", "must be MIN:MAX:STEPS, not '0.6:0.9'"},
        {"", "0.6:0.9:4:5", "must be MIN:MAX:STEPS, not '0.6:0.9:4:5'"},
        {"", "0.6:-1:4", "MAX must be a positive number of micrometres, not -1"},
        {"", "0.6:0.9:2.5", "STEPS must be a whole number from 0 to 100, not 2.5"},
        {"", "a:0.9:4", "MIN: not a number: 'a'"},
        {"", "0.6::4", "MAX: not a number: nothing given"},
    };
    for (const Refused& c : refused) {
        const auto got = parse_value(band, "micrometres", c.text);
        ASSERT_TRUE(std::holds_alternative<std::string>(got)) << c.text;
        EXPECT_EQ(std::get<std::string>(got), c.reason) << c.text;
    }

    // An optional number: nothing given is none, and none is written as nothing.
    ValueRule index;
    index.low = 0.0;
    index.low_open = true;
    index.optional = true;
    // Spaces alone count as nothing given.
    const OptionValue none = std::get<OptionValue>(parse_value(index, "", "  "));
    EXPECT_TRUE(none.none);
    EXPECT_EQ(value_text(index, none), "");
    EXPECT_EQ(std::get<OptionValue>(parse_value(index, "", "1.45")).number, 1.45);
    // Being optional excuses only a missing value; one that is given must still be in range.
    EXPECT_EQ(std::get<std::string>(parse_value(index, "", "-1")), "must be a positive number, not -1");

    // A file that may be left out stands for the text set for it.
    ValueRule file;
    // Without when_empty an empty text is refused, as "output" shows in the first test.
    file.kind = OptionKind::text;
    file.when_empty = "-";
    EXPECT_EQ(std::get<OptionValue>(parse_value(file, "", "")).text, "-");
    EXPECT_EQ(std::get<OptionValue>(parse_value(file, "", "a.json")).text, "a.json");

    ValueRule seed;
    seed.kind = OptionKind::whole;
    seed.low = 0;
    // The upper limit has ten digits and must be written out in full, not with an exponent.
    seed.high = 4294967295.0;
    EXPECT_EQ(rule_text(seed, ""), "a whole number from 0 to 4294967295");
    // A unit without a symbol gives an empty string, not its name.
    EXPECT_EQ(unit_symbol("degrees"), "\u00b0");
    EXPECT_EQ(unit_symbol("length units"), "");
}

TEST(OptionTable, ValuesTogether) {
    const PreviewOptions defaults = default_options({{10, 10, 10, 10}, {0, 0, 0, 0}, {0, 0, 0, 0}});
    struct Case {
        GivenValues given;
        const char* option;  // "" for none
    };
    // Each value may be fine alone and still be refused together with another: a mirror with an
    // index after it, or a round beam with 2 rays across. Turning the mirror off, or using a
    // single ray, removes the conflict. The last case shows that the option at fault is named, not
    // the first one given.
    const Case cases[] = {
        {{{"mirror", "on"}, {"index-after", "2"}}, "mirror"},
        {{{"mirror", "on"}}, ""},
        {{{"mirror", "off"}, {"index-after", "2"}}, ""},
        {{{"beam", "round"}, {"rays", "2"}}, "rays"},
        {{{"beam", "round"}, {"rays", "1"}}, ""},
        {{{"no-such", "1"}}, "no-such"},
        {{{"rays", "5"}, {"screen", "-1"}}, "screen"},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, since apply_given writes into the options and one case must
        // not colour the next.
        PreviewOptions o = defaults;
        const auto problem = apply_given(tolix::beam_view::view_table(), o, c.given);
        EXPECT_EQ(problem ? problem->option : "", c.option) << (problem ? problem->reason : "");
    }
}

TEST(OptionTable, EveryOptionOnceWithItsDefault) {
    const PreviewOptions defaults = default_options({{10, 10, 10, 10}, {0, 0, 0, 0}, {0, 0, 0, 0}});
    const ViewDescription d = describe_view(tolix::beam_view::view_table(), defaults);
    // The loop reads defaults[i] beside options[i], so the two lists must be equally long before
    // it starts.
    ASSERT_EQ(d.options.size(), d.defaults.size());
    for (std::size_t i = 0; i < d.options.size(); ++i) {
        const OptionInfo& o = d.options[i];
        // Starting at i + 1 compares each pair of names once and no name with itself.
        for (std::size_t j = i + 1; j < d.options.size(); ++j) {
            EXPECT_NE(o.name, d.options[j].name);
        }
        EXPECT_FALSE(o.label.empty()) << o.name;
        EXPECT_FALSE(o.summary.empty()) << o.name;
        // An option's group must be one of those the description lists.
        bool grouped = false;
        for (const OptionGroup& g : d.groups) {
            grouped = grouped || g.name == o.group;
        }
        EXPECT_TRUE(grouped) << o.name;
        // Every default reads back through the option's own rule.
        if (o.rule.kind != OptionKind::text || !d.defaults[i].empty()) {
            EXPECT_TRUE(std::holds_alternative<OptionValue>(parse_value(o.rule, o.unit, d.defaults[i]))) << o.name;
        }
    }
    // The default of 10 degrees is written in its shortest form, without decimals.
    EXPECT_EQ(d.defaults[0], "10");
    // The twelve angles are the host's table entries, in the module's order.
    const std::vector<HostEntry> entries = host_entries(defaults);
    // Four "param" entries count from 0 and eight "extra" ones from 1, so from the fifth on the
    // entry is the position less 3: 4 gives 1 and 11 gives 8. table_entries subtracts 1 on the
    // strength of this.
    ASSERT_EQ(entries.size(), 12u);
    EXPECT_EQ(entries[0].table, "param");
    EXPECT_EQ(entries[0].entry, 0);
    EXPECT_EQ(entries[4].table, "extra");
    EXPECT_EQ(entries[4].entry, 1);
    EXPECT_EQ(entries[11].entry, 8);
}

}  // namespace
