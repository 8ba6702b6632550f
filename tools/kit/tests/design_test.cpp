// A design read back: each rule's value written into a view's JSON and read back as the
// text a front end gives, the design's refusals, and the order of values around a design.
#include "tools/kit/design.h"

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tools/kit/option_json.h"

namespace {

using namespace tolix::kit;

// parts and names pair up by index, so they must have equal lengths. The separator stands between
// the parts in the text form, as in 0.5:1:2.
ValueRule tuple_rule(std::vector<ValueRule> parts, std::vector<std::string> names, const char* separator) {
    ValueRule r = rules::of_kind(OptionKind::tuple);
    r.parts = std::move(parts);
    r.part_names = std::move(names);
    r.separator = separator;
    return r;
}

// The optional mark lets the option hold no value, which the JSON writes as null.
ValueRule optional_positive() {
    ValueRule r = rules::positive();
    r.optional = true;
    return r;
}

// A view of one option of every rule, and an output file that no design holds.
ViewDescription small_view() {
    // The order of the add() calls below is part of the fixture: the tests expect a design's
    // values and its left-out options in this order, not in the JSON's.
    ViewDescription view;
    view.name = "small";
    view.takes_design = true;
    // Each call grows options and defaults together, so an option and its default share an index.
    const auto add = [&view](const char* name, ValueRule rule, const char* unit = "") {
        view.options.push_back(option_info(name, "g", name, "", "", unit, std::move(rule)));
        view.defaults.emplace_back();
    };
    add("f-number", rules::positive());
    add("rays", rules::whole(1, 200001));
    add("index", optional_positive());
    add("mirror", rules::of_kind(OptionKind::flag));
    add("glass", rules::choice({"N-BK7", "N-SF11"}));
    add("band", tuple_rule({rules::positive(), rules::positive(), rules::whole(1, 100)}, {"MIN", "MAX", "STEPS"}, ":"),
        "micrometres");
    add("pixels", tuple_rule({rules::whole(1, 100000), rules::whole(1, 100000)}, {"WIDTH", "HEIGHT"}, "x"));
    add("json", rules::of_kind(OptionKind::text));
    // back() is the json option only because this line directly follows its add(). The tests
    // expect a design that names it to be refused, and its absence not to be reported.
    view.options.back().in_page = false;
    return view;
}

// The reference points into the view, which must outlive it. A misspelt name throws, and so fails
// the test instead of comparing the wrong option.
const OptionInfo& info(const ViewDescription& view, std::string_view name) {
    for (const OptionInfo& o : view.options) {
        if (o.name == name) {
            return o;
        }
    }
    throw std::logic_error("no such option in the fixture");
}

// A value written as a view's JSON writes it, read back and read by its rule.
OptionValue written_and_read(const OptionInfo& o, const OptionValue& value) {
    // Takes the value through the whole chain: JSON text, parsed JSON value, the text a front end
    // would give, and the rule's own parser.
    Json json;
    option_json(json, o.rule, value);
    // At each stage std::get throws if the variant holds a refusal, so a value refused anywhere on
    // the way fails the calling test.
    const JsonValue read = std::get<JsonValue>(read_json(json.text()));
    const std::string text = std::get<std::string>(option_text_of_json(o.rule, o.unit, read));
    return std::get<OptionValue>(parse_value(o.rule, o.unit, text));
}

TEST(Design, EveryRulesValueReadsBackAsItWasWritten) {
    const ViewDescription view = small_view();
    // Covers the hard ends of the range: 5e-324 is the smallest subnormal double and 1.797...e308
    // the largest finite one, while a third has no exact binary form and needs its full digits to
    // come back.
    for (const double v : {40.0, 0.1, 1.0 / 3.0, 5e-324, 1.7976931348623157e308, 123456789.125, 1e-7}) {
        const OptionValue read = written_and_read(info(view, "f-number"), OptionValue::of_number(v));
        EXPECT_EQ(std::bit_cast<std::uint64_t>(read.number), std::bit_cast<std::uint64_t>(v)) << v;
    }
    // A whole number in all its digits, never as the shortest text's 1e+05.
    EXPECT_EQ(written_and_read(info(view, "rays"), OptionValue::of_number(100000)).number, 100000.0);
    EXPECT_EQ(written_and_read(info(view, "rays"), OptionValue::of_number(2001)).number, 2001.0);
    EXPECT_TRUE(written_and_read(info(view, "index"), OptionValue::of_none()).none);
    EXPECT_EQ(written_and_read(info(view, "index"), OptionValue::of_number(1.5)).number, 1.5);
    EXPECT_TRUE(written_and_read(info(view, "mirror"), OptionValue::of_flag(true)).flag);
    EXPECT_FALSE(written_and_read(info(view, "mirror"), OptionValue::of_flag(false)).flag);
    EXPECT_EQ(written_and_read(info(view, "glass"), OptionValue::of_text("N-SF11")).text, "N-SF11");
    // 0.9000000000000001 is the double next above 0.9, so a tuple part written with fewer digits
    // would come back as a different number.
    const std::vector<double> band{0.6, 0.9000000000000001, 4};
    EXPECT_EQ(written_and_read(info(view, "band"), OptionValue::of_numbers(band)).numbers, band);
    // 100000 is also the largest value the rule takes; inside a tuple, too, it has to be written
    // out in digits.
    const std::vector<double> pixels{100000, 100};
    EXPECT_EQ(written_and_read(info(view, "pixels"), OptionValue::of_numbers(pixels)).numbers, pixels);
}

TEST(Design, AValueOfTheWrongKindIsRefusedByItsRulesWords) {
    const ViewDescription view = small_view();
    // Each row gives an option, a JSON value of the wrong kind for it and the complete reason
    // expected. In the row with a control character the doubled backslash puts a JSON escape in
    // the text, so the string that is read ends in a real line break.
    const struct {
        const char* option;
        const char* json;
        const char* reason;
    } cases[] = {
        {"f-number", "\"40\"", "must be a positive number, not a string"},
        {"f-number", "null", "must be a positive number, not null"},
        {"index", "true", "must be a positive number (or null), not true"},
        {"mirror", "1", "must be true or false, not a number"},
        {"glass", "2", "must be a string: N-BK7 or N-SF11, not a number"},
        {"glass", "\"N-BK7\\n\"", "must be N-BK7 or N-SF11, not a string with a control character"},
        {"band", "\"0.6:0.9:4\"", "must be an array of 3 numbers [MIN, MAX, STEPS], not a string"},
        {"band", "[0.6, 0.9]", "must be an array of 3 numbers [MIN, MAX, STEPS], not an array of 2"},
        {"pixels", "[240, null]", "HEIGHT must be a whole number, not null"},
    };
    for (const auto& c : cases) {
        const JsonValue value = std::get<JsonValue>(read_json(c.json));
        const auto text = option_text_of_json(info(view, c.option).rule, info(view, c.option).unit, value);
        // ASSERT, not EXPECT, because the std::get on the next line would throw if the value had
        // been accepted.
        ASSERT_TRUE(std::holds_alternative<JsonValueRefused>(text)) << c.option << " " << c.json;
        EXPECT_EQ(std::get<JsonValueRefused>(text).reason, c.reason);
    }
    // A whole number with a fraction goes on as its text, for the rule to refuse as typed.
    const JsonValue rays = std::get<JsonValue>(read_json("2.5"));
    // 2.5 is a JSON number, so it passes the check of kind made here; that it is not whole is left
    // to parse_value.
    EXPECT_EQ(std::get<std::string>(option_text_of_json(info(view, "rays").rule, "", rays)), "2.5");
}

TEST(Design, ReadsTheOptionsInTheViewsOrderAndNamesWhatItLacks) {
    const ViewDescription view = small_view();
    // The options stand out of the view's order and between members that are not options, nested
    // ones included, which the reading has to pass over.
    const auto read = design_of_text(view, R"({"module": "x", "options": {"band": [0.5, 1, 2], "f-number": 30,
        "index": null, "mirror": true, "rays": "many"}, "pupils": [[1, 2], {"deep": [3]}]})");
    const Design& design = std::get<Design>(read);
    // Of the view's eight options the text names five. glass and pixels are reported as left out,
    // and json appears in neither list. The assertion also guards the indexing below.
    ASSERT_EQ(design.values.size(), 5u);
    // The view's order, with f-number first although the text begins with band. rays keeps its
    // place although it was refused: the reason travels with the value and does not stop the
    // reading of the others.
    const std::vector<std::pair<std::string, std::string>> expected{
        {"f-number", "30"}, {"rays", ""}, {"index", ""}, {"mirror", "on"}, {"band", "0.5:1:2"}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(design.values[i].option, expected[i].first);
        EXPECT_EQ(design.values[i].text, expected[i].second);
    }
    EXPECT_EQ(design.values[1].refused, "must be a whole number from 1 to 200001, not a string");
    EXPECT_EQ(design.left_out, (std::vector<std::string>{"glass", "pixels"}));
}

TEST(Design, RefusesATextThatIsNoDesignAndSaysWhy) {
    const ViewDescription view = small_view();
    // The column in the first row is that of the brace after the trailing comma: counting from 1,
    // the comma is character 28 and the brace 29. Where two names are unknown, the first in the
    // text is reported. The control character in a name comes back as its escape, so the message
    // never carries the raw byte.
    const struct {
        std::string text;
        const char* reason;
    } cases[] = {
        {"{\"options\": {\"f-number\": 30,}}", "not JSON: line 1, column 29: a member's name in double quotes expected"},
        {"[{\"options\": {}}]", "not a design: the JSON is an array, not an object with the options in \"options\""},
        {"{\"values\": {}}", "not a design: no \"options\" object (the small view's JSON holds one)"},
        {"{\"options\": [1]}", "not a design: its \"options\" (line 1) is an array, not an object"},
        {"{\"options\": {\n\"f-numbre\": 30}}",
         "the design names \"f-numbre\" (line 2), which is no option of the small view: did you mean \"f-number\"?"},
        {"{\"options\": {\"glas\": 1, \"bnd\": 2}}",
         "the design names \"glas\" (line 1), which is no option of the small view: did you mean \"glass\"?"},
        {"{\"options\": {\"\\u001b[2J\": 1}}", "the design names \"\\u001b[2J\" (line 1), which is no option"},
        {"{\"options\": {\"json\": \"/tmp/x\"}}", "the design names \"json\" (line 1), which a design does not hold"},
    };
    for (const auto& c : cases) {
        const auto read = design_of_text(view, c.text);
        ASSERT_TRUE(std::holds_alternative<DesignRefused>(read)) << c.text;
        // rfind from position 0 can match only at the start, so this checks a prefix, and the
        // message may go on after it.
        EXPECT_EQ(std::get<DesignRefused>(read).reason.rfind(c.reason, 0), 0u)
            << c.text << "\n" << std::get<DesignRefused>(read).reason;
    }
}

TEST(Design, StandsInItsPlaceAmongTheValuesGiven) {
    Design design;
    // The three fields are the option, its text and the reason it was refused. rays is refused on
    // purpose, to show that a later value can replace it.
    design.values = {{"f-number", "30", ""}, {"rays", "", "must be a whole number"}, {"band", "0.5:1:2", ""}};
    design.left_out = {"glass", "pixels", "index"};
    const GivenValues before{{"f-number", "20"}, {"glass", "N-SF11"}, {"mirror", "on"}};
    const GivenValues after{{"rays", "5"}, {"band", "0.6:0.7:1"}};
    // Values given later win: those before the design, then the design's own, then those after it.
    const WithDesign with = std::get<WithDesign>(with_design(before, design, after));
    // f-number 20 gives way to the design's 30, while rays and band come from the values after it.
    // glass was given before the design and is not in it, so N-SF11 stays and no default replaces
    // it.
    const GivenValues expected{{"glass", "N-SF11"}, {"mirror", "on"}, {"f-number", "30"}, {"rays", "5"},
                               {"band", "0.6:0.7:1"}};
    ASSERT_EQ(with.given.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(with.given[i].option, expected[i].option);
        EXPECT_EQ(with.given[i].text, expected[i].text);
    }
    // Only values still standing at the end count as the design's, so rays and band are not
    // listed.
    EXPECT_EQ(with.from_design, (std::vector<std::string>{"f-number"}));
    // Of the three left-out options, glass is missing here because an earlier value supplies it.
    EXPECT_EQ(with.defaults_taken, (std::vector<std::string>{"pixels", "index"}));
    // The design's refused value, when nothing after it overrides it, is the problem.
    const auto refused = with_design(before, design, {});
    ASSERT_TRUE(std::holds_alternative<OptionProblem>(refused));
    EXPECT_EQ(std::get<OptionProblem>(refused).option, "rays");
    EXPECT_EQ(std::get<OptionProblem>(refused).reason, "must be a whole number");
}

}  // namespace
