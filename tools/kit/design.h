// A design: the options of a JSON a view wrote (its `options` object, every option of the
// view's page by its name, as the run used them), read back so that a front end gives them to
// the view again: the command line's --design, tolix.pupils' design=, the page's "Open
// design". Each value becomes the text a front end gives (option_json.h), and the view's rules
// then read it as they read typed text. The views that take one say so in their description
// (`takes_design`).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tools/kit/json_reader.h"
#include "tools/kit/option_table.h"

namespace tolix::kit {

// The limits of a design file: the longest a view writes (a Monte Carlo of 100,000 draws is
// some 20 MB) and then some; the options lie two levels down, a band's numbers three, and
// nothing deeper is kept.
JsonLimits design_limits();

// One option of a design, as text, or why the design's value cannot be one of this option's
// (a value of the wrong kind): refused only where nothing given after the design overrides it.
struct DesignValue {
    std::string option;
    std::string text;
    std::string refused;  // "" when the value is one
};

struct Design {
    std::vector<DesignValue> values;    // in the view's order
    std::vector<std::string> left_out;  // the view's options the design does not hold (one
                                        // written by an earlier version): they keep their
                                        // defaults, unless given
};

// A design refused as a whole: why ("not JSON: line 3, column 7: ...", "no \"options\"
// object", "the design names \"bnad\", which is no option of the pupils view: did you mean
// \"band\"?").
struct DesignRefused {
    std::string reason;
};

using DesignRead = std::variant<Design, DesignRefused>;

// A design of this many bytes refused before it is read, when it is longer than the limit.
std::optional<DesignRefused> refuse_length(std::size_t bytes);

// The design in a JSON text, for a view of this description: refused as a whole where the
// view refuses a design of an earlier version (ViewDescription::older_design).
DesignRead design_of_text(const ViewDescription& view, std::string_view text);
// The design in a file: read whole (up to the limit), then as design_of_text.
DesignRead design_of_file(const ViewDescription& view, const std::string& path);

// The values a front end gives a view around a design, each option once, as it last stands:
// those given before the design (which it overrides where it holds them), the design's, those
// given after it (which win). `from_design` names the options whose value is the design's;
// `defaults_taken` the options the design left out and nothing gave, which keep their
// defaults. A value of the design that cannot be one of its option's and is not overridden is
// the problem.
struct WithDesign {
    GivenValues given;
    std::vector<std::string> from_design;
    std::vector<std::string> defaults_taken;
};

std::variant<WithDesign, OptionProblem> with_design(const GivenValues& before, const Design& design,
                                                    const GivenValues& after);

inline bool names(const std::vector<std::string>& list, std::string_view name) {
    for (const std::string& n : list) {
        if (n == name) {
            return true;
        }
    }
    return false;
}

}  // namespace tolix::kit
