#include "tools/kit/option_json.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "tools/kit/number_text.h"

namespace tolix::kit {

namespace {

std::string a_number(const ValueRule& rule) {
    return rule.kind == OptionKind::whole ? "a whole number" : "a number";
}

// A number as its shortest text, a whole number's in all its digits (100000, where the
// shortest text is 1e+05, which a whole number's rule refuses); a whole number's value with
// a fraction as its shortest text, for the rule to refuse as typed.
std::string number_text_for(const ValueRule& rule, double v) {
    if (rule.kind == OptionKind::whole && v == std::trunc(v) && std::fabs(v) < 0x1p62) {
        return number_text::whole(static_cast<std::int64_t>(v));
    }
    return number_text::shortest(v);
}

}  // namespace

void option_json(Json& json, const ValueRule& rule, const OptionValue& value) {
    if (value.none) {
        json.raw("null");
        return;
    }
    switch (rule.kind) {
        case OptionKind::number:
            // JSON has no infinity: one the rule takes is written as the word that gives it.
            if (rule.infinite && value.number == std::numeric_limits<double>::infinity()) {
                json.string(value_text(rule, value));
                return;
            }
            json.number(value.number);
            return;
        case OptionKind::whole: json.number(value.number); return;
        case OptionKind::flag: json.boolean(value.flag); return;
        case OptionKind::choice:
        case OptionKind::text: json.string(value.text); return;
        case OptionKind::tuple:
            json.raw("[");
            for (const double v : value.numbers) {
                json.item().number(v);
            }
            json.raw("]");
            return;
    }
}

std::variant<std::string, JsonValueRefused> option_text_of_json(const ValueRule& rule, const std::string& unit,
                                                                const JsonValue& value) {
    const auto refused = [&](const std::string& expected) {
        return JsonValueRefused{"must be " + expected + ", not " + json_kind_words(value)};
    };
    if (value.kind == JsonKind::null) {
        if (rule.optional) {
            return std::string();
        }
        return refused(rule_text(rule, unit));
    }
    switch (rule.kind) {
        case OptionKind::number:
        case OptionKind::whole:
            if (rule.infinite && value.kind == JsonKind::string && value.text == "inf") {
                return value.text;  // an infinity, as option_json writes it
            }
            if (value.kind != JsonKind::number) {
                return refused(rule_text(rule, unit) + (rule.optional ? " (or null)" : ""));
            }
            return number_text_for(rule, value.number);
        case OptionKind::flag:
            if (value.kind != JsonKind::boolean) {
                return refused("true or false");
            }
            return std::string(value.boolean ? "on" : "off");
        case OptionKind::choice:
        case OptionKind::text: {
            if (value.kind != JsonKind::string) {
                return refused("a string: " + rule_text(rule, unit));
            }
            // No field holds a control character (a NUL, a line break): the page hands values
            // on as C strings, and the command line never sees one typed.
            const bool control = std::any_of(value.text.begin(), value.text.end(),
                                              [](char c) { return static_cast<unsigned char>(c) < 0x20; });
            if (control) {
                return JsonValueRefused{"must be " + rule_text(rule, unit) + ", not a string with a control character"};
            }
            return value.text;
        }
        case OptionKind::tuple: {
            std::string shape = "[";
            for (std::size_t i = 0; i < rule.part_names.size(); ++i) {
                shape += (i == 0 ? "" : ", ") + rule.part_names[i];
            }
            shape += "]";
            const std::string expected = "an array of " + std::to_string(rule.parts.size()) + " numbers " + shape;
            if (value.kind != JsonKind::array) {
                return refused(expected);
            }
            if (value.items.size() != rule.parts.size()) {
                return JsonValueRefused{"must be " + expected + ", not an array of " +
                                        std::to_string(value.items.size())};
            }
            std::string text;
            for (std::size_t i = 0; i < value.items.size(); ++i) {
                const JsonValue& part = value.items[i];
                if (part.kind != JsonKind::number) {
                    const std::string name = i < rule.part_names.size() ? rule.part_names[i] : std::to_string(i + 1);
                    return JsonValueRefused{name + " must be " + a_number(rule.parts[i]) + ", not " +
                                            json_kind_words(part)};
                }
                text += (i == 0 ? "" : rule.separator) + number_text_for(rule.parts[i], part.number);
            }
            return text;
        }
    }
    return JsonValueRefused{"no such kind of value"};
}

}  // namespace tolix::kit
