// JSON read back: a design a front end is handed (a JSON the pupil bench wrote, its `options`
// in it). Strict: the grammar of RFC 8259 and nothing more (no comments, no trailing commas,
// no NaN, no leading zeros, UTF-8 only, no name twice in one object); a byte order mark before
// the text is passed over, as the RFC allows. A number reads back to the double the writer
// (json_writer.h) wrote, bit for bit. A text that breaks a rule or a limit is refused with the
// line and column where it does.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tolix::kit {

enum class JsonKind { null, boolean, number, string, array, object };

// What a reader of a design keeps of a JSON text.
struct JsonLimits {
    std::size_t max_bytes = std::size_t{64} << 20;  // the longest text read (a Monte Carlo of
                                                    // 100,000 draws writes some 20 MB)
    int max_depth = 64;                             // arrays and objects inside each other
    // Values nested deeper than this are read and checked but not kept (their arrays and
    // objects come back empty): what a design needs lies at the top, and a long Monte Carlo's
    // draws need not be held to be passed over.
    int keep_depth = 64;
    std::size_t max_kept = std::size_t{1} << 20;    // values kept, at most
};

struct JsonMember;

struct JsonValue {
    JsonKind kind = JsonKind::null;
    bool boolean = false;
    double number = 0.0;
    std::string text;                                      // a string's characters, UTF-8
    std::vector<JsonValue> items;                          // an array's elements
    std::vector<JsonMember> members;                       // an object's, in the text's order
    int line = 0;                                          // where the value starts: line and
    int column = 0;                                        // column (in characters), from 1

    // An object's member of that name, or none.
    const JsonValue* member(std::string_view name) const;
};

struct JsonMember {
    std::string name;
    JsonValue value;
};

// A text refused: why, and where (line and column in characters, from 1).
struct JsonError {
    std::string reason;
    int line = 0;
    int column = 0;
};

std::variant<JsonValue, JsonError> read_json(std::string_view text, const JsonLimits& limits = {});

// What a value is, as a message names it: "null", "true", "a number", "a string", "an array",
// "an object".
std::string json_kind_words(const JsonValue& value);

}  // namespace tolix::kit
