// The JSON reader: what the writer writes reads back as it was (every double bit for bit,
// every string), the grammar's edges, and each refusal with its line and column.
#include "tools/kit/json_reader.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tools/kit/json_writer.h"

namespace {

using namespace tolix::kit;

// Reports a refusal through ADD_FAILURE, since the ASSERT macros need a function that returns
// void. The caller then goes on with a default value, so it should check sizes before it indexes.
JsonValue read_ok(std::string_view text, const JsonLimits& limits = {}) {
    auto read = read_json(text, limits);
    if (const JsonError* e = std::get_if<JsonError>(&read)) {
        // The text is cut to 80 bytes because one test passes an array of hundreds of thousands of
        // numbers.
        ADD_FAILURE() << "refused " << text.substr(0, 80) << ": " << e->reason << " at " << e->line << ":" << e->column;
        return {};
    }
    return std::get<JsonValue>(read);
}

TEST(JsonReader, EveryDoubleTheWriterWritesReadsBackBitForBit) {
    // Edge cases by hand: 2.2250738585072014e-308 is the smallest normal double and the one ending
    // in 009 the largest subnormal. 9007199254740993 is 2^53 + 1, which no double holds, so the
    // literal itself rounds to the even neighbour ending in 992.
    std::vector<double> values{0.1,
                               1.0 / 3.0,
                               5e-324,
                               2.2250738585072014e-308,
                               2.2250738585072009e-308,
                               1.7976931348623157e308,
                               9007199254740993.0,
                               4294967295.0,
                               1e21,
                               1e-7,
                               123456789012345678.0};
    // Powers of two are hard for shortest-digit writing, because the gap to the double below is
    // usually half the gap above. The loop starts at the smallest subnormal, 2^-1074, and takes
    // the next double up from each power as well.
    for (int e = -1074; e <= 1023; e += 7) {
        values.push_back(std::ldexp(1.0, e));
        values.push_back(std::nextafter(std::ldexp(1.0, e), INFINITY));
    }
    // A fixed seed gives the same values on each run, so a failure can be repeated.
    std::mt19937_64 random(20251219);
    while (values.size() < 200000) {
        // Random bits, not random numbers in a range, spread the values over all exponents.
        // Infinities and NaNs are passed over, as JSON has no number for them.
        const double v = std::bit_cast<double>(random());
        if (std::isfinite(v)) {
            values.push_back(v);
        }
    }
    // One array holds each value followed by its negative, so values[i] is item 2i and its
    // negative item 2i + 1.
    Json json;
    json.raw("[");
    for (const double v : values) {
        json.item().number(v);
        json.item().number(-v);
    }
    json.raw("]");
    const JsonValue read = read_ok(json.text());
    // Guards the indexing below, and shows that the default limits leave room for 400000 numbers.
    ASSERT_EQ(read.items.size(), 2 * values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Bits are compared because == would take -0 for 0. ASSERT stops at the first mismatch,
        // which keeps a broken reader from printing hundreds of thousands of failures.
        ASSERT_EQ(std::bit_cast<std::uint64_t>(read.items[2 * i].number), std::bit_cast<std::uint64_t>(values[i]))
            << json.text().substr(0, 40);
        ASSERT_EQ(std::bit_cast<std::uint64_t>(read.items[2 * i + 1].number), std::bit_cast<std::uint64_t>(-values[i]));
    }
    // A number as a person writes it, beyond the writer's shortest forms.
    for (const auto& [text, v] : std::vector<std::pair<const char*, double>>{
             {"-0", -0.0}, {"0.5e+1", 5.0}, {"25E-1", 2.5}, {"1e-400", 0.0}, {"100", 100.0}}) {
        // Too small a number, such as 1e-400, reads as zero, whereas 1e400 is refused in a later
        // test.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(read_ok(text).number), std::bit_cast<std::uint64_t>(v)) << text;
    }
}

TEST(JsonReader, StringsReadBackAsTheWriterWroteThemWithEveryEscape) {
    // Every byte below 0x80, a line break, quotes and backslashes, and UTF-8 of every length.
    std::string all;
    // Starts at 1; the zero byte has its own case below, built with an explicit length because a
    // plain literal would end at it.
    for (int c = 1; c < 0x80; ++c) {
        all += static_cast<char>(c);
    }
    for (const std::string& s : {all, std::string("\xC3\xA9\xE2\x80\xAF\xF0\x9F\x98\x80"), std::string(),
                                 std::string("a\0b", 3)}) {
        Json json;
        json.string(s);
        EXPECT_EQ(read_ok(json.text()).text, s) << json.text();
    }
    // Escapes written by hand, so that the reader is tested on forms whether or not the writer
    // produces them. The surrogate pair works out as 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    const struct {
        const char* text;
        std::string read;
    } escapes[] = {
        {R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
        {R"("\u00e9\u00E9")", "\xC3\xA9\xC3\xA9"},
        {R"("\u20ac")", "\xE2\x82\xAC"},
        {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},  // a surrogate pair: U+1F600
        {R"("\u0000")", std::string("\0", 1)},
    };
    for (const auto& e : escapes) {
        EXPECT_EQ(read_ok(e.text).text, e.read) << e.text;
    }
}

TEST(JsonReader, ObjectsKeepTheirOrderAndTheirPlaces) {
    // The text begins with a UTF-8 byte order mark, which must be skipped, and one name has
    // non-ASCII letters.
    const JsonValue v = read_ok("\xEF\xBB\xBF{\"b\": [true, false, null],\n  \"a\": {\"\xC3\xA9t\xC3\xA9\": 1},\n\t\"c\": \"x\"}");
    ASSERT_EQ(v.kind, JsonKind::object);
    ASSERT_EQ(v.members.size(), 3u);
    EXPECT_EQ(v.members[0].name, "b");
    EXPECT_EQ(v.members[1].name, "a");
    EXPECT_TRUE(v.member("b")->items[0].boolean);
    EXPECT_FALSE(v.member("b")->items[1].boolean);
    EXPECT_EQ(v.member("b")->items[2].kind, JsonKind::null);
    EXPECT_EQ(v.member("a")->member("\xC3\xA9t\xC3\xA9")->number, 1.0);
    EXPECT_EQ(v.member("zz"), nullptr);
    // Lines from 1, columns in characters from 1 (a tab is one).
    EXPECT_EQ(v.member("a")->line, 2);
    // The place is that of the value, not of its name: after two spaces, the name in quotes, the
    // colon and a space, the brace is character 8.
    EXPECT_EQ(v.member("a")->column, 8);
    EXPECT_EQ(v.member("c")->line, 3);
    EXPECT_EQ(v.member("c")->column, 7);
    EXPECT_EQ(v.line, 1);
    // The byte order mark takes up no column, so the object still starts at 1.
    EXPECT_EQ(v.column, 1);
}

TEST(JsonReader, RefusesWhatTheGrammarDoesNotHoldWhereItStands) {
    // The place depends on the kind of fault. A missing digit is placed where it was expected, a
    // number too large at its start, a bad escape at its backslash, a repeated name at its second
    // use, and an unclosed string just past the end of the text. Columns count characters: the bad
    // byte after a two-byte letter is in column 4, though it is the fifth byte.
    const struct {
        std::string text;
        int line, column;
        const char* reason;  // a part of it
    } cases[] = {
        {"", 1, 1, "empty"},
        {"  \n ", 2, 2, "empty"},
        {"{\"a\": 1,}", 1, 9, "a member's name in double quotes expected, found '}'"},
        {"[1, 2,]", 1, 7, "a value expected, found ']'"},
        {"[1 2]", 1, 4, "',' or ']' expected, found '2'"},
        {"{\"a\" 1}", 1, 6, "':' expected"},
        {"{'a': 1}", 1, 2, "in double quotes"},
        {"[01]", 1, 2, "leading zero"},
        {"[-]", 1, 3, "a digit expected after '-'"},
        {"[1.]", 1, 4, "after the decimal point"},
        {"[1e]", 1, 4, "in the exponent"},
        {"[.5]", 1, 2, "a value expected, found '.'"},
        {"[+1]", 1, 2, "a value expected, found '+'"},
        {"[1e400]", 1, 2, "too large for a double"},
        {"[NaN]", 1, 2, "a value expected, found 'N'"},
        {"[Infinity]", 1, 2, "found 'I'"},
        {"[tru]", 1, 2, "found 't'"},
        {"{\"a\": 1} x", 1, 10, "more text after the JSON value"},
        {"{\"a\": 1} // note", 1, 10, "more text"},
        {"/* a */ {}", 1, 1, "found '/'"},
        {"[\"a\nb\"]", 1, 4, "the control character U+000A"},
        {"[\"a\\x\"]", 1, 4, "an unknown escape: \\x"},
        {"[\"\\u12G4\"]", 1, 3, "four hexadecimal digits"},
        {"[\"\\udc00\"]", 1, 3, "a lone low surrogate"},
        {"[\"\\ud800x\"]", 1, 3, "a high surrogate without its low one"},
        {"[\"\\ud800\\u0041\"]", 1, 3, "a high surrogate without its low one"},
        {"[\"\xC3\xA9\xFF\"]", 1, 4, "not UTF-8"},
        {"[\"\xC0\xAF\"]", 1, 3, "not UTF-8"},          // an overlong '/'
        {"[\"\xED\xA0\x80\"]", 1, 3, "not UTF-8"},      // a surrogate in UTF-8
        {"[\"\xF4\x90\x80\x80\"]", 1, 3, "not UTF-8"},  // beyond U+10FFFF
        {"[\"abc", 1, 6, "the string is not closed"},
        {"{\"a\": 1,\n \"b\": 2, \"a\": 3}", 2, 10, "the name \"a\" twice in one object"},
        {"[1,\n [2,\n  {\"x\": }]]", 3, 9, "a value expected, found '}'"},
        {"\xC3\xA9", 1, 1, "a value expected, found a non-ASCII character"},
    };
    for (const auto& c : cases) {
        auto read = read_json(c.text);
        ASSERT_TRUE(std::holds_alternative<JsonError>(read)) << c.text;
        const JsonError& e = std::get<JsonError>(read);
        // The reason need only contain the given words, but line and column must match exactly.
        EXPECT_NE(e.reason.find(c.reason), std::string::npos) << c.text << ": " << e.reason;
        EXPECT_EQ(e.line, c.line) << c.text << ": " << e.reason;
        EXPECT_EQ(e.column, c.column) << c.text << ": " << e.reason;
    }
}

TEST(JsonReader, HoldsToItsLimits) {
    JsonLimits limits;
    // nested(2) gives [[]], so the depth equals the number of opening brackets.
    const auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    EXPECT_TRUE(std::holds_alternative<JsonValue>(read_json(nested(64), limits)));
    // The limit includes 64 itself: the 65th bracket is the first refused, and its column shows
    // that reading stops there. The numbers rest on the default limits, so a new default depth
    // means changing them here.
    const auto deep = read_json(nested(65), limits);
    ASSERT_TRUE(std::holds_alternative<JsonError>(deep));
    EXPECT_EQ(std::get<JsonError>(deep).column, 65);
    EXPECT_NE(std::get<JsonError>(deep).reason.find("nested more than 64 deep"), std::string::npos);
    // Far deeper than the stack could take, refused at the limit all the same.
    EXPECT_TRUE(std::holds_alternative<JsonError>(read_json(std::string(1000000, '['), limits)));

    // The first text is exactly 10 bytes long and passes; one more digit makes 11.
    limits.max_bytes = 10;
    EXPECT_TRUE(std::holds_alternative<JsonValue>(read_json("[1,2,3,45]", limits)));
    const auto long_text = read_json("[1,2,3,456]", limits);
    ASSERT_TRUE(std::holds_alternative<JsonError>(long_text));
    EXPECT_EQ(std::get<JsonError>(long_text).reason, "longer than 10 bytes");

    // Values deeper than keep_depth are checked, not kept; the kept ones are counted.
    limits = JsonLimits{};
    // With depth 1 the outer object's members are kept but not what they contain: a is still known
    // to be an array, yet has no items, while the plain number d is whole.
    limits.keep_depth = 1;
    const JsonValue kept = read_ok(R"({"a": [1, [2]], "b": {"c": 3}, "d": 4})", limits);
    EXPECT_EQ(kept.member("a")->kind, JsonKind::array);
    EXPECT_TRUE(kept.member("a")->items.empty());
    EXPECT_TRUE(kept.member("b")->members.empty());
    EXPECT_EQ(kept.member("d")->number, 4.0);
    // Parts that are not kept must still obey the grammar, down to the stray comma here and the
    // repeated name on the next line.
    EXPECT_TRUE(std::holds_alternative<JsonError>(read_json(R"({"a": [1, [2, ]]})", limits)));
    EXPECT_TRUE(std::holds_alternative<JsonError>(read_json(R"({"a": {"x": 1, "x": 2}})", limits)));
    // keep_depth is still 1, so the first text keeps only the inner array and 5 inside the outer
    // one, and its four numbers do not count. The second keeps three values there and is refused.
    limits.max_kept = 3;
    EXPECT_TRUE(std::holds_alternative<JsonValue>(read_json("[[1, 2, 3, 4], 5]", limits)));
    EXPECT_TRUE(std::holds_alternative<JsonError>(read_json("[1, 2, 3]", limits)));
}

// Any bytes at all: every text a design file could hold is read or refused with a place in
// it, never more (the sanitizer builds run this too).
TEST(JsonReader, AnyMutationOfADesignIsReadOrRefusedWithItsPlace) {
    const std::string design =
        "{\"module\": \"tolix\", \"options\": {\"band\": [0.6, 0.9, 4], \"glass\": \"N-BK7\", \"mirror\": false,\n"
        "  \"glass-index\": null, \"f-number\": 40, \"name\": \"\\u00e9\\ud83d\\ude00\\n\"},\n"
        "  \"pupils\": [{\"centre_px\": [-73.70944949112452, 1e-300], \"lost\": {\"missed\": 0}}]}";
    // Checks that the starting text is valid, so that refusals below come from the edits.
    ASSERT_TRUE(std::holds_alternative<JsonValue>(read_json(design)));
    // Characters that matter to the grammar, along with control bytes and pieces of UTF-8
    // sequences that are invalid alone.
    static constexpr char bytes[] = "{}[],:\"\\ 0123456789.eE+-tfnul\n\t\r\x00\x80\xC3\xED\xF4\xFF";
    std::mt19937_64 random(4242);
    JsonLimits limits;
    // Keeps the upper levels and drops the deeper ones, so the edits fall on both kinds.
    limits.keep_depth = 2;
    for (int i = 0; i < 20000; ++i) {
        std::string text = design;
        for (int edits = 1 + static_cast<int>(random() % 4); edits > 0; --edits) {
            // May equal the size, which insert takes as appending and erase as removing nothing.
            // Replacing needs a real character, hence the min below; at most four edits cannot
            // empty the text.
            const std::size_t at = random() % (text.size() + 1);
            // sizeof counts past the zero byte inside the array, where strlen would stop; the 1
            // taken off leaves out the terminator.
            const char c = bytes[random() % (sizeof bytes - 1)];
            switch (random() % 3) {
                case 0: text.insert(at, 1, c); break;
                case 1: text.erase(at, 1); break;
                default: text[std::min(at, text.size() - 1)] = c; break;
            }
        }
        auto read = read_json(text, limits);
        // A text that still reads is accepted as it is; only a refusal has more to prove.
        if (const JsonError* e = std::get_if<JsonError>(&read)) {
            ASSERT_GE(e->line, 1);
            ASSERT_LE(e->line, 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n')));
            ASSERT_GE(e->column, 1);
            // One past the whole length is allowed, because a text that ends too early is reported
            // just after its last character.
            ASSERT_LE(static_cast<std::size_t>(e->column), text.size() + 1);
            ASSERT_FALSE(e->reason.empty());
        }
    }
}

}  // namespace
