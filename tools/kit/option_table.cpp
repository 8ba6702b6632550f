/*
 * Reads, checks, describes and writes option values, all driven by a ValueRule that says which
 * kind of value is taken and within which bounds. parse_value turns typed text into an OptionValue
 * or a reason for refusing it, value_problem puts a value that already exists to the same bounds,
 * and value_text writes a value back as text. Both checks go through within and word_list, and
 * both take the wording of the rule from rule_text. A tuple is handled by calling the same
 * functions again for each of its parts. Nothing is kept between calls; the only statics are
 * constant tables.
 */
#include "tools/kit/option_table.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "tools/kit/number_text.h"

namespace tolix::kit {

namespace {

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    // A carriage return goes only from the end, where a line that ended in CR LF leaves one.
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Gives the index after the run of digits that starts at i, or i itself when there is none, so
// callers compare the result with i to learn whether a digit was there.
std::size_t digits_from(std::string_view s, std::size_t i) {
    while (i < s.size() && is_digit(s[i])) {
        ++i;
    }
    return i;
}

// Only s is lowered, so word has to be given in lower case.
bool same_word(std::string_view s, std::string_view word) {
    if (s.size() != word.size()) {
        return false;
    }
    for (std::size_t i = 0; i < s.size(); ++i) {
        // tolower is undefined for a negative char, which a byte above 127 can be; hence the cast.
        if (std::tolower(static_cast<unsigned char>(s[i])) != word[i]) {
            return false;
        }
    }
    return true;
}

// A number as a designer writes it: an optional sign, decimal digits with a point, an
// optional exponent; or inf, infinity or nan (refused later, by name, as not finite).
// Nothing else: no hexadecimal, no spaces inside, no trailing letters.
bool decimal_number(std::string_view s) {
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        ++i;
    }
    const std::string_view rest = s.substr(i);
    if (same_word(rest, "inf") || same_word(rest, "infinity") || same_word(rest, "nan")) {
        return true;
    }
    const std::size_t integer_end = digits_from(s, i);
    std::size_t end = integer_end;
    // A digit on either side of the point is enough: "5." and ".5" pass, "." alone does not.
    bool any_digit = integer_end > i;
    if (end < s.size() && s[end] == '.') {
        const std::size_t fraction_end = digits_from(s, end + 1);
        any_digit = any_digit || fraction_end > end + 1;
        end = fraction_end;
    }
    if (!any_digit) {
        return false;
    }
    if (end < s.size() && (s[end] == 'e' || s[end] == 'E')) {
        std::size_t e = end + 1;
        if (e < s.size() && (s[e] == '+' || s[e] == '-')) {
            ++e;
        }
        const std::size_t exponent_end = digits_from(s, e);
        // An exponent needs a digit of its own, so "1e" and "1e+" are refused.
        if (exponent_end == e) {
            return false;
        }
        end = exponent_end;
    }
    // Whatever is left over refuses the text: "0x10" stops after the 0, and "1.5mm" after the 5.
    return end == s.size();
}

// An optional sign and then digits to the end, at least one. "1e5" and "3.0" are refused although
// their values are whole.
bool whole_number(std::string_view s) {
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        ++i;
    }
    return i < s.size() && digits_from(s, i) == s.size();
}

// Six significant digits at most, so a longer bound is shown rounded.
std::string bound(double v) { return number_text::general(v); }

// A whole number's bound in all its digits (a seed's 4294967295, not 4.29497e+09).
std::string whole_bound(double v) {
    // Below 2^62 the cast to a 64-bit integer cannot overflow. An infinite bound fails the
    // comparison and is written by bound instead.
    return std::fabs(v) < 0x1p62 ? number_text::whole(static_cast<std::int64_t>(v)) : bound(v);
}

// Whether v keeps the rule's bounds. An open end leaves out the bound itself: with low 0, v = 0
// passes unless low_open is set. That a whole number has no fraction is not tested here;
// parse_value and value_problem see to it themselves.
bool within(const ValueRule& r, double v) {
    // Positive infinity passes only where the rule allows it and its upper bound is infinite too.
    // Negative infinity and nan go on to the next test, which refuses them.
    if (r.infinite && v == std::numeric_limits<double>::infinity()) {
        return !(r.high < v) && r.low < v;
    }
    if (!std::isfinite(v)) {
        return false;
    }
    const bool above = r.low_open ? v > r.low : v >= r.low;
    const bool below = r.high_open ? v < r.high : v <= r.high;
    return above && below && !(r.nonzero && v == 0.0);
}

std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// A list of a choice's words, "a,b" (spaces around the commas allowed), each word once:
// the words as given, written again without the spaces, or the reason it is refused.
template <class Must>
std::variant<OptionValue, std::string> word_list(const ValueRule& r, std::string_view text, const Must& must) {
    OptionValue value;
    std::vector<std::string_view> seen;
    // The bound is <= so that the empty word after a last comma is looked at too: "a," has start =
    // 2 = size on its second pass and is refused, unless the choices hold an empty word. Without a
    // comma left, start becomes size + 1 and the loop ends.
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string_view word = trimmed(text.substr(start, comma - start));
        bool known = false;
        for (const std::string& c : r.choices) {
            known = known || word == c;
        }
        if (!known) {
            // must supplies the sentence up to "not ", and is called only on a refusal, so the
            // rule is not put into words for a good list.
            return must() + quoted(text);
        }
        for (const std::string_view w : seen) {
            // The views in seen point into the caller's text, which outlives this call, so no word
            // is copied for the comparison.
            if (w == word) {
                return "names " + std::string(word) + " twice: " + quoted(text);
            }
        }
        seen.push_back(word);
        value.text += (value.text.empty() ? "" : ",") + std::string(word);
        start = comma + 1;
    }
    return value;
}

// A tuple's text cut at its separators: as many pieces as separators plus one.
std::vector<std::string_view> pieces_of(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> pieces;
    // An empty separator is found at 0 every time and would never shorten the text, so it is ruled
    // out and the text stays one piece. Two separators in a row give an empty piece, which is left
    // for the part's own rule to judge.
    for (std::size_t at = text.find(separator); !separator.empty() && at != std::string_view::npos;
         at = text.find(separator)) {
        pieces.push_back(text.substr(0, at));
        text.remove_prefix(at + separator.size());
    }
    pieces.push_back(text);
    return pieces;
}

// The part names joined by the rule's separator, which shows how the tuple is to be typed.
std::string tuple_shape(const ValueRule& r) {
    std::string shape;
    for (std::size_t i = 0; i < r.part_names.size(); ++i) {
        shape += (i == 0 ? "" : r.separator) + r.part_names[i];
    }
    return shape;
}

}  // namespace

namespace rules {

// A rule as ValueRule's own defaults make it. The functions below start from the same defaults and
// set only what differs, so a changed default changes them as well.
ValueRule finite() { return {}; }
ValueRule positive() {
    ValueRule r;
    r.low = 0.0;
    r.low_open = true;
    return r;
}
ValueRule at_least_zero() {
    ValueRule r;
    r.low = 0.0;
    return r;
}
ValueRule nonzero() {
    ValueRule r;
    r.nonzero = true;
    return r;
}
ValueRule open_range(double low, double high) {
    ValueRule r;
    r.low = low;
    r.high = high;
    r.low_open = true;
    r.high_open = true;
    return r;
}
// Neither end is marked open here. The bounds are doubles, as are the values, so whole numbers are
// exact only up to 2^53.
ValueRule whole(double low, double high) {
    ValueRule r = of_kind(OptionKind::whole);
    r.low = low;
    r.high = high;
    return r;
}
ValueRule of_kind(OptionKind kind) {
    ValueRule r;
    r.kind = kind;
    return r;
}
ValueRule choice(std::vector<std::string> words) {
    ValueRule r = of_kind(OptionKind::choice);
    r.choices = std::move(words);
    return r;
}

}  // namespace rules

// The rule is taken by value and moved in, so one built on the spot hands over its lists of words
// without copying them.
OptionInfo option_info(const char* name, const char* group, const char* label, const char* summary, const char* help,
                       const char* unit, ValueRule rule) {
    OptionInfo i;
    i.name = name;
    i.group = group;
    i.label = label;
    i.summary = summary;
    i.help = help;
    i.unit = unit;
    i.rule = std::move(rule);
    return i;
}

// Fills the placeholders in a text for the facet with index k, counted from 0 while {k} shows it
// from 1. For k = 1, {k} becomes "2", {side} "+y", {lower} "-x" and {quadrant} "-x +y". The three
// tables repeat after four facets, so k = 4 has the sides of k = 0 but is shown as 5.
std::string for_facet(std::string text, std::size_t k) {
    static constexpr const char* sides[4] = {"+x", "+y", "-x", "-y"};
    static constexpr const char* lowered[4] = {"+y", "-x", "-y", "+x"};
    static constexpr const char* quadrants[4] = {"+x +y", "-x +y", "-x -y", "+x -y"};
    const std::pair<const char*, std::string> fields[] = {{"{k}", std::to_string(k + 1)},
                                                          {"{side}", sides[k % 4]},
                                                          {"{lower}", lowered[k % 4]},
                                                          {"{quadrant}", quadrants[k % 4]}};
    for (const auto& [key, value] : fields) {
        // The search resumes at the start of the value just put in. It ends because no value
        // contains a placeholder; one that held its own key would be replaced for ever.
        for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at)) {
            text.replace(at, std::string(key).size(), value);
        }
    }
    return text;
}

const char* option_kind_name(OptionKind kind) {
    switch (kind) {
        case OptionKind::number: return "number";
        case OptionKind::whole: return "whole";
        case OptionKind::choice: return "choice";
        case OptionKind::flag: return "flag";
        case OptionKind::text: return "text";
        case OptionKind::tuple: return "tuple";
    }
    return "";
}

// The unit has to match a name in the table exactly; any other, an empty one included, gives an
// empty symbol.
std::string unit_symbol(const std::string& unit) {
    static const std::pair<const char*, const char*> symbols[] = {
        {"degrees", "\u00b0"}, {"millimetres", "mm"}, {"micrometres", "\u00b5m"}, {"metres", "m"}, {"pixels", "px"},
        {"arcseconds", "\u2033"}, {"\u03bb/D", "\u03bb/D"}};
    for (const auto& [name, symbol] : symbols) {
        if (unit == name) {
            return symbol;
        }
    }
    return "";
}

// Words a rule so that it fits after "must be": parse_value, value_problem and the JSON reader
// build their refusals on it. A number's wording carries the unit, while a whole number's does
// not.
std::string rule_text(const ValueRule& r, const std::string& unit) {
    if (r.kind == OptionKind::number && r.infinite) {
        // The rest of the rule is worded from a copy with the flag cleared, which also keeps this
        // branch from calling itself again.
        ValueRule finite_part = r;
        finite_part.infinite = false;
        return rule_text(finite_part, unit) + ", or inf";
    }
    const std::string of_unit = unit.empty() ? "" : " of " + unit;
    const std::string in_unit = unit.empty() ? "" : " " + unit;
    const bool has_low = std::isfinite(r.low);
    const bool has_high = std::isfinite(r.high);
    switch (r.kind) {
        case OptionKind::number:
            if (has_low && has_high) {
                return (r.low_open && r.high_open ? "a number strictly between " : "a number from ") + bound(r.low) +
                       (r.low_open && r.high_open ? " and " : " to ") + bound(r.high) + in_unit;
            }
            // Comes before the general lower bound, which would say "a number above 0" for the
            // same rule.
            if (has_low && r.low == 0.0 && r.low_open) {
                return "a positive number" + of_unit;
            }
            if (has_low) {
                return std::string(r.low_open ? "a number above " : "a number of at least ") + bound(r.low) + in_unit;
            }
            return r.nonzero ? "a finite number other than 0" : "a finite number" + of_unit;
        case OptionKind::whole:
            return "a whole number from " + whole_bound(r.low) + " to " + whole_bound(r.high);
        case OptionKind::choice: {
            std::string list;
            // A list takes several words at once, so its last two are joined by "and"; a single
            // choice is one of them, joined by "or".
            const char* const last = r.list ? " and " : " or ";
            for (std::size_t i = 0; i < r.choices.size(); ++i) {
                list += (i == 0 ? "" : i + 1 == r.choices.size() ? last : ", ") + r.choices[i];
            }
            return r.list ? "one or more of " + list + ", separated by commas" : list;
        }
        case OptionKind::flag:
            return "on or off";
        case OptionKind::text:
            return r.text_is;
        case OptionKind::tuple: {
            std::string text = tuple_shape(r) + " with ";
            for (std::size_t i = 0; i < r.parts.size() && i < r.part_names.size(); ++i) {
                // The unit goes only to parts that are plain numbers. In a tuple of two lengths
                // and a count, the count is named without it.
                text += (i == 0 ? "" : i + 1 == r.parts.size() ? " and " : ", ") + r.part_names[i] + " " +
                        rule_text(r.parts[i], r.parts[i].kind == OptionKind::number ? unit : "");
            }
            return text;
        }
    }
    return "";
}

// Reads text as the rule's kind asks and returns the value, or the reason as a string to put after
// the option's name. Most kinds are read from the trimmed text, but a text value keeps its spaces.
// The order matters: an optional value left empty is settled first, then emptiness is refused for
// the kinds that give it no meaning of their own.
std::variant<OptionValue, std::string> parse_value(const ValueRule& r, const std::string& unit,
                                                   std::string_view given) {
    const std::string_view text = trimmed(given);
    auto must = [&r, &unit]() { return "must be " + rule_text(r, unit) + ", not "; };
    OptionValue value;
    if (text.empty() && r.optional) {
        value.none = true;
        return value;
    }
    if (text.empty() && r.kind != OptionKind::flag && r.kind != OptionKind::text) {
        return r.kind == OptionKind::number ? "not a number: nothing given" : "nothing given: it must be " + rule_text(r, unit);
    }
    switch (r.kind) {
        case OptionKind::number:
            if (!decimal_number(text)) {
                return "not a number: " + quoted(text);
            }
            // strtod needs a terminating NUL, which a view does not promise, so it gets a copy. It
            // would also take hexadecimal and stop at trailing letters; decimal_number has already
            // refused both. A number too large, such as 1e999, comes back as infinity and is left
            // to within.
            value.number = std::strtod(std::string(text).c_str(), nullptr);
            if (!within(r, value.number)) {
                return must() + std::string(text);
            }
            return value;
        case OptionKind::whole:
            if (!whole_number(text)) {
                return must() + std::string(text);
            }
            // The digits are read as a double, so beyond 2^53 they may be rounded:
            // 9007199254740993 becomes 9007199254740992.
            value.number = std::strtod(std::string(text).c_str(), nullptr);
            if (!within(r, value.number)) {
                return must() + std::string(text);
            }
            return value;
        case OptionKind::choice:
            if (r.list) {
                return word_list(r, text, must);
            }
            for (const std::string& c : r.choices) {
                if (text == c) {
                    value.text = c;
                    return value;
                }
            }
            return must() + quoted(text);
        case OptionKind::flag:
            // An empty text turns the flag on, so naming the flag without a value is enough. The
            // words are compared as they stand: "ON" is refused.
            if (text.empty() || text == "1" || text == "on" || text == "true" || text == "yes") {
                value.flag = true;
                return value;
            }
            if (text == "0" || text == "off" || text == "false" || text == "no") {
                return value;
            }
            return must() + quoted(text);
        case OptionKind::text:
            // Looks at the text as given, not trimmed: a single space is not empty here and is
            // kept as the value, unless the rule is optional and took it for nothing above.
            if (given.empty() && !r.when_empty.empty()) {
                value.text = r.when_empty;
                return value;
            }
            if (given.empty()) {
                return must() + "empty";
            }
            value.text = std::string(given);
            return value;
        case OptionKind::tuple: {
            const std::vector<std::string_view> pieces = pieces_of(text, r.separator);
            // The names must match the parts in number as well, because the loop below uses the
            // same index for both.
            if (pieces.size() != r.parts.size() || r.part_names.size() != r.parts.size()) {
                return "must be " + tuple_shape(r) + ", not " + quoted(text);
            }
            for (std::size_t i = 0; i < pieces.size(); ++i) {
                const ValueRule& part = r.parts[i];
                auto read = parse_value(part, part.kind == OptionKind::number ? unit : "", pieces[i]);
                if (const std::string* reason = std::get_if<std::string>(&read)) {
                    // A reason that starts with "must" runs on from the part's name as one
                    // sentence; another kind, such as "not a number: 'x'", is set off by a colon.
                    const bool sentence = reason->rfind("must", 0) == 0;
                    return r.part_names[i] + (sentence ? " " : ": ") + *reason;
                }
                // Only the number of a part is kept, so a part's rule has to be of a kind that
                // yields one, a number or a whole number.
                value.numbers.push_back(std::get<OptionValue>(read).number);
            }
            return value;
        }
    }
    return std::string("no such kind of value");
}

// Checks a value that did not come through parse_value just now; nullopt means that the rule takes
// it. The reasons are worded as parse_value words them, with the value written out in place of the
// typed text.
std::optional<std::string> value_problem(const ValueRule& r, const std::string& unit, const OptionValue& v) {
    const auto refused = [&r, &unit](const std::string& shown) { return "must be " + rule_text(r, unit) + ", not " + shown; };
    if (v.none) {
        return r.optional ? std::nullopt : std::optional<std::string>("nothing given: it must be " + rule_text(r, unit));
    }
    switch (r.kind) {
        case OptionKind::number:
            if (!within(r, v.number)) {
                return refused(number_text::shortest(v.number));
            }
            return std::nullopt;
        case OptionKind::whole:
            if (!within(r, v.number) || v.number != std::trunc(v.number)) {
                // A whole number in all its digits, as value_text writes one.
                const bool whole = std::fabs(v.number) < 0x1p62 && v.number == std::trunc(v.number);
                return refused(whole ? number_text::whole(static_cast<std::int64_t>(v.number))
                                     : number_text::shortest(v.number));
            }
            return std::nullopt;
        case OptionKind::choice:
            if (r.list) {
                // The words are read again only for the check, and the rewritten list is dropped.
                // refused("") ends in "not ", after which word_list adds the quoted text.
                auto words = word_list(r, v.text, [&refused]() { return refused(""); });
                if (const std::string* reason = std::get_if<std::string>(&words)) {
                    return *reason;
                }
                return std::nullopt;
            }
            for (const std::string& c : r.choices) {
                if (v.text == c) {
                    return std::nullopt;
                }
            }
            return refused(quoted(v.text));
        case OptionKind::flag:
        case OptionKind::text:
            return std::nullopt;
        case OptionKind::tuple:
            // Must come before the loop, which indexes the numbers and the names by the position
            // of the part.
            if (v.numbers.size() != r.parts.size() || r.part_names.size() != r.parts.size()) {
                return "must be " + tuple_shape(r) + ", not " + std::to_string(v.numbers.size()) + " numbers";
            }
            for (std::size_t i = 0; i < r.parts.size(); ++i) {
                const ValueRule& part = r.parts[i];
                if (auto reason = value_problem(part, part.kind == OptionKind::number ? unit : "",
                                                OptionValue::of_number(v.numbers[i]))) {
                    return r.part_names[i] + " " + *reason;
                }
            }
            return std::nullopt;
    }
    return std::string("no such kind of value");
}

// Writes the value in the form parse_value reads: a missing one as empty text, a tuple with the
// separator that pieces_of cuts at. The value is not checked here.
std::string value_text(const ValueRule& r, const OptionValue& v) {
    if (v.none) {
        return "";
    }
    switch (r.kind) {
        case OptionKind::number: return number_text::shortest(v.number);
        // The cast drops a fraction and is undefined outside the 64-bit range, so the value should
        // have passed value_problem or parse_value under a rule whose bounds lie within it.
        case OptionKind::whole: return number_text::whole(static_cast<std::int64_t>(v.number));
        case OptionKind::flag: return v.flag ? "on" : "off";
        case OptionKind::choice:
        case OptionKind::text: return v.text;
        case OptionKind::tuple: {
            std::string text;
            for (std::size_t i = 0; i < v.numbers.size() && i < r.parts.size(); ++i) {
                text += (i == 0 ? "" : r.separator) + value_text(r.parts[i], OptionValue::of_number(v.numbers[i]));
            }
            return text;
        }
    }
    return "";
}

}  // namespace tolix::kit
