// The command line as the option tables set it up: the first view at the top level, every
// other one a subcommand; values handed on as text, in the table's order.
#include "tools/preview/command_line.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tools/beam_view/preview_options.h"

namespace {

using namespace tolix::kit;
using namespace tolix::preview;
using namespace tolix::beam_view;

// A second view as the pupil bench will add one: its own options, under a subcommand.
ViewDescription second_view() {
    OptionInfo f_number;
    f_number.name = "f-number";
    f_number.group = "light";
    f_number.label = "F-number";
    f_number.summary = "the beam's focal ratio";
    f_number.rule.low = 0.0;
    f_number.rule.low_open = true;
    return {"pupils", "Pupils on the detector", "Where the four pupils land.", {{"light", "Light"}}, {f_number}, {"40"}};
}

ParsedCommandLine parsed(std::vector<std::string> words) {
    const PreviewOptions defaults = default_options({{10, 10, 10, 10}, {0, 0, 0, 0}, {0, 0, 0, 0}});
    const std::vector<ViewDescription> views = {describe_view(tolix::beam_view::view_table(), defaults), second_view()};
    words.insert(words.begin(), "tolix-preview");
    std::vector<char*> argv;
    for (std::string& w : words) {
        argv.push_back(w.data());
    }
    return parse_command_line(static_cast<int>(argv.size()), argv.data(), views);
}

std::string given_text(const ParsedCommandLine& p) {
    std::string text;
    for (const GivenValue& g : p.given) {
        text += g.option + "=" + g.text + ";";
    }
    return text;
}

TEST(CommandLine, TheFirstViewIsTheDefaultAndEveryOtherASubcommand) {
    const ParsedCommandLine beam = parsed({"--rays", "5", "--mirror", "--angle-b1", "12"});
    EXPECT_FALSE(beam.stop);
    EXPECT_EQ(beam.view, "beam");
    EXPECT_EQ(given_text(beam), "angle-b1=12;mirror=on;rays=5;");  // the table's order

    const ParsedCommandLine pupils = parsed({"pupils", "--f-number", "30"});
    EXPECT_FALSE(pupils.stop);
    EXPECT_EQ(pupils.view, "pupils");
    EXPECT_EQ(given_text(pupils), "f-number=30;");
}

TEST(CommandLine, AMissingValueIsHandedOnEmpty) {
    // Not "-o" as the angle's value: the option table then says no value was given.
    const ParsedCommandLine p = parsed({"--angle-b1", "-o", "x.svg"});
    EXPECT_FALSE(p.stop);
    EXPECT_EQ(given_text(p), "angle-b1=;output=x.svg;");
    EXPECT_EQ(given_text(parsed({"--angle-b1", "-5"})), "angle-b1=-5;");
}

TEST(CommandLine, SyntaxErrorsStop) {
    EXPECT_EQ(parsed({"stray"}).stop, usage_error);
    EXPECT_EQ(parsed({"--no-such-option"}).stop, usage_error);
    EXPECT_EQ(parsed({"pupils", "--rays", "5"}).stop, usage_error);  // the beam view's option
}

}  // namespace
