// An option's value in a view's JSON, both ways: written into the JSON's `options` as the run
// used it (a number as a number, one left out as null, an infinity its rule takes as the
// string "inf", a flag as true or false, a word as a string, a tuple as an array of its
// numbers), and read back from a design as the text a front
// end gives the view, which the option's rule then reads as it reads typed text. Written once
// here for every rule, so an option added to a table needs nothing of its own.
#pragma once

#include <string>
#include <variant>

#include "tools/kit/json_reader.h"
#include "tools/kit/json_writer.h"
#include "tools/kit/option_table.h"

namespace tolix::kit {

void option_json(Json& json, const ValueRule& rule, const OptionValue& value);

// Why a JSON value cannot be an option's: "must be a positive number of millimetres, not a
// string".
struct JsonValueRefused {
    std::string reason;
};

// The text a front end gives for a JSON value of this option: a number as its shortest text
// ("inf" as it is, where the rule takes an infinity), null as nothing (an optional number left out), true and false as on and off, a word or a
// text as it is, a tuple's array as its numbers joined ("0.6:0.9:4", "240x240"). Whether the
// value is one the option takes is the rule's to say when it reads the text (parse_value);
// here only a value of the wrong kind is refused.
std::variant<std::string, JsonValueRefused> option_text_of_json(const ValueRule& rule, const std::string& unit,
                                                                const JsonValue& value);

}  // namespace tolix::kit
