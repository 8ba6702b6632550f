// The views' options, each described once: its name (the command line's spelling without
// the dashes, which is also the page's field and the URL's key), its group, what a designer
// reads, its help, unit and rule, and how it reads and writes the view's options. The
// command line (command_line.cpp) is set up by a loop over the table; the page builds every
// field from it (the WebAssembly module hands it over); the URL query, the value checks and
// the host's table entries all go through it.
//
// A view is one question the tools answer (the beam through the pyramid, the pupils on a
// detector), with its own options struct and its own table. The first view is
// the command line's default; every other one is a subcommand named after it.
#pragma once

#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tolix::kit {

enum class OptionKind {
    number,  // a double, written in decimal: digits, a point, an exponent
    whole,   // an integer, written in decimal digits
    choice,  // one word of a list, or with `list` one or more of its words
    flag,    // on or off
    text,    // a file name, or another line of text as `text_is` says
    tuple,   // numbers and whole numbers joined by a separator: "0.6:0.9:4", "240x240"
};

// What values an option takes. Bounds apply to numbers and whole numbers; an open bound
// excludes itself. A number is finite, unless `infinite` lets it be +infinity too.
struct ValueRule {
    OptionKind kind = OptionKind::number;
    double low = -std::numeric_limits<double>::infinity();
    double high = std::numeric_limits<double>::infinity();
    bool low_open = false;
    bool high_open = false;
    bool nonzero = false;
    // A number may also be +infinity, given as inf (a pupil at infinity: a telecentric beam).
    bool infinite = false;
    std::vector<std::string> choices;  // a choice's words, the first the usual one
    bool list = false;                 // a choice of one or more words, separated by commas
    std::string text_is = "a file name";  // what a text is, as messages name it
    // A number that may be left out: nothing given (an empty field) means none.
    bool optional = false;
    // A text given empty ("--json" with no file) stands for this one ("-"), when it is set.
    std::string when_empty;
    // A tuple's parts, each read by its own rule (a number or a whole number), with the
    // names its rule text gives them ("MIN", "MAX", "STEPS") and the text between them.
    std::vector<ValueRule> parts;
    std::vector<std::string> part_names;
    std::string separator;
};

// A value, read by its rule: a number or whole number in `number` (or `none`, for an
// optional one left out), a flag in `flag`, a choice or a text in `text` (a list of choices
// as "a,b", each word once), a tuple's parts in `numbers`.
struct OptionValue {
    double number = 0.0;
    bool flag = false;
    std::string text;
    bool none = false;
    std::vector<double> numbers;

    static OptionValue of_number(double v) {
        OptionValue o;
        o.number = v;
        return o;
    }
    static OptionValue of_flag(bool on) {
        OptionValue o;
        o.flag = on;
        return o;
    }
    static OptionValue of_text(std::string t) {
        OptionValue o;
        o.text = std::move(t);
        return o;
    }
    static OptionValue of_none() {
        OptionValue o;
        o.none = true;
        return o;
    }
    static OptionValue of_numbers(std::vector<double> v) {
        OptionValue o;
        o.numbers = std::move(v);
        return o;
    }
};

// The kind's name as a front end that is handed the table reads it: "number", "whole",
// "choice", "flag", "text", "tuple".
const char* option_kind_name(OptionKind kind);

// The short sign of a unit beside a field: "°" for degrees, "mm" for millimetres; "" for
// none.
std::string unit_symbol(const std::string& unit);

// The file name that stands for standard output ("--json -").
inline constexpr const char* standard_output = "-";

// A value refused: the option's name and why, two fields for the front end to place.
struct OptionProblem {
    std::string option;
    std::string reason;
};

// The rules the views' tables are made of.
namespace rules {
ValueRule finite();                              // any finite number
ValueRule positive();                            // a number above 0
ValueRule at_least_zero();                       // 0 or more
ValueRule nonzero();                             // a finite number other than 0
ValueRule open_range(double low, double high);   // strictly between the two
ValueRule whole(double low, double high);        // a whole number from low to high
ValueRule of_kind(OptionKind kind);              // a flag, a text
ValueRule choice(std::vector<std::string> words);
}  // namespace rules

// What the rule asks for, in words: "a finite number of degrees", "a whole number from 1
// to 2001", "square or round", "MIN:MAX:STEPS with MIN a positive number of micrometres,
// ...".
std::string rule_text(const ValueRule& rule, const std::string& unit);

// Reads a value as the command line and the page both give it: the value, or the reason it
// is refused ("not a number: '0x1A'", "must be a whole number from 1 to 2001, not 2.5").
std::variant<OptionValue, std::string> parse_value(const ValueRule& rule, const std::string& unit,
                                                   std::string_view text);

// Whether a value held in a view's or an engine's options keeps to its rule: the reason it
// does not ("must be a positive number of millimetres, not -2"), or none. parse_value refuses
// the same values as they are given; here the value is shown as value_text writes it.
std::optional<std::string> value_problem(const ValueRule& rule, const std::string& unit, const OptionValue& value);

// A value as the option's default is shown and as the page's field holds it.
std::string value_text(const ValueRule& rule, const OptionValue& value);

// Whether an option that sets another (OptionInfo::sets) does so with this value: a flag when
// it is on, a number when it has one.
inline bool sets_now(const ValueRule& rule, const OptionValue& value) {
    return rule.kind == OptionKind::flag ? value.flag : !value.none;
}

struct OptionGroup {
    std::string name;     // "surface"
    std::string title;    // as the command line's help and the page's form head it
    bool folded = false;  // the page shows it folded until it is opened (options few need)
};

// What every front end knows of an option, whatever the view's options struct.
struct OptionInfo {
    std::string name;         // "angle-db1"
    char short_name = 0;      // 'o' for -o, or none
    std::string group;        // an OptionGroup's name
    std::string label;        // what a designer reads: "Angle dB1"
    std::string summary;      // a few words: "base-angle offset, facet 1"
    std::string help;         // a sentence: what it does, its sign convention
    std::string unit;         // "degrees", "length units", or ""
    std::string host_table;   // the host's table it is an entry of ("param" or "extra"), or ""
    int host_index = -1;      // and which entry
    ValueRule rule;
    bool in_page = true;      // the page has a field for it (the output files it has not)
    std::string sets;         // a flag that, when on, or an optional number that, when it has a
                              // value, sets this other option itself, which is then not to be
                              // given with it (mirror sets index-after), or, where the view
                              // settles its options, only with the value it sets (a pupil's
                              // distance sets its diameter)
    double slider_limit = 0;  // the page moves it with a slider from -limit to +limit, in
                              // 600 steps; 0: no slider
};

OptionInfo option_info(const char* name, const char* group, const char* label, const char* summary, const char* help,
                       const char* unit, ValueRule rule);

// An angle's text for facet k (0 to 3): {k} its number, {side} its side of the apex ("+x"),
// {lower} the side a positive cross tilt lowers, its counterclockwise side seen from +z, and
// {quadrant} the quadrant it takes with the pyramid turned by 45 degrees about the axis
// ("+x +y").
std::string for_facet(std::string text, std::size_t k);

// "extra[1]", or "" for an option that is no entry of the host's tables.
inline std::string host_entry(const OptionInfo& info) {
    return info.host_table.empty() ? "" : info.host_table + "[" + std::to_string(info.host_index) + "]";
}

template <class Options>
struct Option {
    OptionInfo info;
    std::function<OptionValue(const Options&)> read;
    std::function<void(Options&, const OptionValue&)> write;
};

// One value as the command line or the page gave it: an option's name and its text.
struct GivenValue {
    std::string option;
    std::string text;
};
using GivenValues = std::vector<GivenValue>;

inline bool was_given(const GivenValues& given, std::string_view option) {
    for (const GivenValue& g : given) {
        if (g.option == option) {
            return true;
        }
    }
    return false;
}

template <class Options>
struct ViewTable {
    std::string name;     // the subcommand and the page's view: "beam"
    std::string title;    // "Beam through the pyramid"
    std::string summary;  // a sentence for the command line's help
    std::vector<OptionGroup> groups;
    std::vector<Option<Options>> options;
    // What the options that set others (`sets`) make of them: the options as a run uses them.
    std::function<void(Options&)> settle;
    // Whether the view's JSON holds its page's options (an `options` object), so that a JSON
    // it wrote is a design a front end can give it again (design.h).
    bool takes_design = false;
    // Why a design of an earlier version, whose values meant something else then, is refused:
    // from the design's values (option, text) and the options it does not hold. Empty: never.
    std::function<std::optional<std::string>(const GivenValues&, const std::vector<std::string>&)> older_design = {};
    // What no option can say alone: the values together, and which of them were given.
    std::function<std::optional<OptionProblem>(const Options&, const GivenValues&)> check_together;

    const Option<Options>* find(std::string_view option) const {
        for (const Option<Options>& o : options) {
            if (o.info.name == option) {
                return &o;
            }
        }
        return nullptr;
    }
};

// The view's options with the given values applied in turn, each read by its option's rule,
// then checked together: the first problem, or none.
template <class Options>
std::optional<OptionProblem> apply_given(const ViewTable<Options>& view, Options& options, const GivenValues& given) {
    for (const GivenValue& g : given) {
        const Option<Options>* option = view.find(g.option);
        if (option == nullptr) {
            return OptionProblem{g.option, "no such option"};
        }
        auto value = parse_value(option->info.rule, option->info.unit, g.text);
        if (const std::string* reason = std::get_if<std::string>(&value)) {
            return OptionProblem{g.option, *reason};
        }
        option->write(options, std::get<OptionValue>(value));
    }
    // An option another one sets is not given with it; where the view settles its options, it
    // may be given as it sets it, so that the options as a run used them are taken again.
    const Options as_given = options;
    if (view.settle) {
        view.settle(options);
    }
    for (const Option<Options>& o : view.options) {
        if (o.info.sets.empty() || !sets_now(o.info.rule, o.read(options)) || !was_given(given, o.info.sets)) {
            continue;
        }
        const Option<Options>* set = view.find(o.info.sets);
        const bool as_set = view.settle && set != nullptr &&
                            value_text(set->info.rule, set->read(as_given)) == value_text(set->info.rule, set->read(options));
        if (!as_set) {
            return OptionProblem{o.info.name, "not together with " + o.info.sets + ", which it sets itself"};
        }
    }
    return view.check_together ? view.check_together(options, given) : std::nullopt;
}

// What the front ends show of a view: its options' descriptions and their defaults as text.
struct ViewDescription {
    std::string name;
    std::string title;
    std::string summary;
    std::vector<OptionGroup> groups;
    std::vector<OptionInfo> options;
    std::vector<std::string> defaults;  // one per option, as value_text writes it
    bool takes_design = false;          // its JSON is a design it takes again (design.h)
    // Why an earlier version's design is refused (ViewTable::older_design), or empty.
    std::function<std::optional<std::string>(const GivenValues&, const std::vector<std::string>&)> older_design = {};
};

template <class Options>
ViewDescription describe_view(const ViewTable<Options>& view, const Options& defaults) {
    ViewDescription d{view.name, view.title, view.summary, view.groups, {}, {}, view.takes_design, view.older_design};
    for (const Option<Options>& o : view.options) {
        d.options.push_back(o.info);
        d.defaults.push_back(value_text(o.info.rule, o.read(defaults)));
    }
    return d;
}

}  // namespace tolix::kit
