/*
 * Parses a JSON text by recursive descent into a tree of JsonValue, or returns one error with its
 * place. The length is checked first; then value picks a parser by the first character, and
 * container calls value again for what lies inside. The parsers share one position, at_, which
 * each moves past what it has accepted, so the caller goes on from there. The first error is
 * shared state too: once it is set, the nested calls return without reading on. Values below the
 * kept depth pass through the same checks but are not stored.
 */
#include "tools/kit/json_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <utility>

#include "tools/kit/number_text.h"

namespace tolix::kit {

namespace {

// The reader's place in the text: lines counted as it passes them, columns in characters
// (UTF-8 lead bytes) from the start of the line, counted forward from the last one asked for,
// so that a text of one long line (as the writer writes it) is read in one pass.
class Reader {
public:
    // Only a view of the text is held, so the text must outlive the reader. The tree it returns
    // owns its strings.
    Reader(std::string_view text, const JsonLimits& limits) : text_(text), limits_(limits) {}

    std::variant<JsonValue, JsonError> read() {
        if (text_.size() > limits_.max_bytes) {
            return JsonError{"longer than " + number_text::whole(static_cast<std::int64_t>(limits_.max_bytes)) +
                                 " bytes",
                             1, 1};
        }
        if (text_.substr(0, 3) == "\xEF\xBB\xBF") {
            // All three places move past the mark together, so column() starts counting at the
            // first character after it.
            at_ = line_start_ = column_at_ = 3;
        }
        JsonValue root;
        skip_space();
        if (at_ == text_.size()) {
            fail("no JSON value: the text is empty");
        } else {
            value(root, 0, true);
        }
        // Trailing text is looked for only after a good value; after a failure at_ stands wherever
        // parsing stopped.
        if (!error_) {
            skip_space();
            if (at_ < text_.size()) {
                fail("more text after the JSON value");
            }
        }
        if (error_) {
            return *error_;
        }
        return root;
    }

private:
    bool failed() const { return error_.has_value(); }

    // Column of a place on the current line: one plus the UTF-8 lead bytes before it. In {"é":1}
    // the value 1 stands at byte 6 but in column 6, not 7, as the second byte of é is not counted.
    int column(std::size_t at) {
        // A place before the last one counted, such as the start of an escape, needs a fresh count
        // from the start of the line.
        if (at < column_at_) {
            column_at_ = line_start_;
            column_ = 1;
        }
        for (; column_at_ < at; ++column_at_) {
            column_ += (static_cast<unsigned char>(text_[column_at_]) & 0xC0) != 0x80 ? 1 : 0;
        }
        return column_;
    }

    void fail_at(std::size_t at, std::string reason) {
        // The first error wins, so a later failure can't hide the cause. The line is the current
        // one, so the place passed in must lie on it.
        if (!error_) {
            error_ = JsonError{std::move(reason), line_, column(std::min(at, text_.size()))};
        }
    }
    void fail(std::string reason) { fail_at(at_, std::move(reason)); }

    // What stands at a place, for a message: the character, or the end of the text.
    std::string found() const {
        if (at_ >= text_.size()) {
            return "the end of the text";
        }
        const auto c = static_cast<unsigned char>(text_[at_]);
        // The two hex digits come from the high and low half of the byte: 0x1B gives U+001B.
        if (c < 0x20 || c == 0x7F) {
            return "the control character U+00" + std::string{"0123456789ABCDEF"[c >> 4]} + "0123456789ABCDEF"[c & 15];
        }
        if (c >= 0x80) {
            return "a non-ASCII character";
        }
        return "'" + std::string(1, static_cast<char>(c)) + "'";
    }

    void skip_space() {
        while (at_ < text_.size()) {
            const char c = text_[at_];
            // Only a line feed starts a new line, so CR LF counts once. Strings refuse raw control
            // characters and no other token holds a line feed, so this is the one place where
            // line_ has to move.
            if (c == '\n') {
                ++line_;
                line_start_ = column_at_ = ++at_;
                column_ = 1;
            } else if (c == ' ' || c == '\t' || c == '\r') {
                ++at_;
            } else {
                break;
            }
        }
    }

    // Moves at_ only on a match, so value can try one word after another from the same place. What
    // follows the word is left for the caller to check.
    bool literal(std::string_view word) {
        if (text_.substr(at_, word.size()) != word) {
            return false;
        }
        at_ += word.size();
        return true;
    }

    void value(JsonValue& out, int depth, bool keep) {
        if (keep) {
            // Arrays and objects count as well as what they hold: with max_kept 2, [1,2] is
            // refused at the 2, since the array and the 1 have used up the limit.
            if (++kept_ > limits_.max_kept) {
                fail("more than " + number_text::whole(static_cast<std::int64_t>(limits_.max_kept)) + " values");
                return;
            }
            // The place is taken before parsing moves at_. Values that are not kept skip this,
            // which also saves counting their columns.
            out.line = line_;
            out.column = column(at_);
        }
        if (at_ >= text_.size()) {
            fail("a value expected, found the end of the text");
            return;
        }
        switch (text_[at_]) {
            case '{': container(out, depth, keep, true); return;
            case '[': container(out, depth, keep, false); return;
            case '"':
                out.kind = JsonKind::string;
                string(keep ? &out.text : nullptr);
                return;
            case 't':
            case 'f':
            case 'n':
                if (literal("true")) {
                    out.kind = JsonKind::boolean;
                    out.boolean = true;
                    return;
                }
                if (literal("false")) {
                    out.kind = JsonKind::boolean;
                    // The boolean field already holds false by default.
                    return;
                }
                if (literal("null")) {
                    out.kind = JsonKind::null;
                    return;
                }
                break;
            default:
                if (text_[at_] == '-' || (text_[at_] >= '0' && text_[at_] <= '9')) {
                    out.kind = JsonKind::number;
                    out.number = number();
                    return;
                }
        }
        fail("a value expected, found " + found());
    }

    void container(JsonValue& out, int depth, bool keep, bool object) {
        // The outermost value has depth 0, so max_depth 64 allows 64 levels and refuses the 65th.
        // The limit also bounds the recursion between value and container, and with it the stack.
        if (depth >= limits_.max_depth) {
            fail("arrays and objects nested more than " + std::to_string(limits_.max_depth) + " deep");
            return;
        }
        out.kind = object ? JsonKind::object : JsonKind::array;
        // With keep_depth 1 the root's own members are kept, but an array among them comes back
        // empty. Once keep is false it stays false for everything deeper.
        const bool keep_inner = keep && depth < limits_.keep_depth;
        const char close = object ? '}' : ']';
        std::vector<std::pair<std::string, std::size_t>> names;  // every member's, and where
        ++at_;
        skip_space();
        // The empty container is settled here, so inside the loop a closing bracket where an
        // element should start is an error. That is how a trailing comma, as in [1,], is refused.
        if (at_ < text_.size() && text_[at_] == close) {
            ++at_;
            return;
        }
        for (;;) {
            JsonValue inner;
            if (object) {
                if (at_ >= text_.size() || text_[at_] != '"') {
                    fail("a member's name in double quotes expected, found " + found());
                    return;
                }
                const std::size_t name_at = at_;
                std::string name;
                string(&name);
                if (failed()) {
                    return;
                }
                names.emplace_back(std::move(name), name_at);
                skip_space();
                if (at_ >= text_.size() || text_[at_] != ':') {
                    fail("':' expected after a member's name, found " + found());
                    return;
                }
                ++at_;
                skip_space();
            }
            value(inner, depth + 1, keep_inner);
            if (failed()) {
                return;
            }
            if (keep_inner && object) {
                // The last entry of names is still this member's, since a nested object collects
                // its names in a vector of its own.
                out.members.push_back(JsonMember{names.back().first, std::move(inner)});
            } else if (keep_inner) {
                out.items.push_back(std::move(inner));
            }
            skip_space();
            if (at_ < text_.size() && text_[at_] == ',') {
                ++at_;
                skip_space();
                continue;
            }
            if (at_ < text_.size() && text_[at_] == close) {
                ++at_;
                break;
            }
            fail(std::string("',' or '") + close + "' expected, found " + found());
            return;
        }
        // Reached only when the container closed without an error. An array has collected no
        // names, so the call does nothing for it.
        twice(names);
    }

    // A name that an object holds twice: refused where it comes the second time (the earliest
    // such place, when several do).
    void twice(std::vector<std::pair<std::string, std::size_t>>& names) {
        // Pairs sort by name, then by place, so equal names become neighbours in text order. In
        // {"a":1,"b":2,"a":3} the names stand at bytes 1, 7 and 13; sorted they are a 1, a 13, b
        // 7, and the pair of a's gives 13. The smallest such place wins when several names repeat.
        std::sort(names.begin(), names.end());
        std::optional<std::pair<std::string, std::size_t>> first_twice;
        for (std::size_t i = 1; i < names.size(); ++i) {
            if (names[i].first == names[i - 1].first && (!first_twice || names[i].second < first_twice->second)) {
                first_twice = names[i];
            }
        }
        if (first_twice) {
            // A place already passed: its line is counted again from the text's start.
            std::size_t line_start = 0;
            int line = 1;
            for (std::size_t i = 0; i < first_twice->second; ++i) {
                if (text_[i] == '\n') {
                    ++line;
                    line_start = i + 1;
                }
            }
            int column = 1;
            for (std::size_t i = line_start; i < first_twice->second; ++i) {
                column += (static_cast<unsigned char>(text_[i]) & 0xC0) != 0x80 ? 1 : 0;
            }
            error_ = JsonError{"the name \"" + first_twice->first + "\" twice in one object", line, column};
        }
    }

    static int hex(char c) {
        if (c >= '0' && c <= '9') {
            return c - '0';
        }
        if (c >= 'a' && c <= 'f') {
            return c - 'a' + 10;
        }
        if (c >= 'A' && c <= 'F') {
            return c - 'A' + 10;
        }
        return -1;
    }

    // Four hex digits after "\u", or -1.
    long hex4(std::size_t from) const {
        // The length is checked first, so a text that ends inside the escape gives -1 and nothing
        // is read past its end.
        if (from + 4 > text_.size()) {
            return -1;
        }
        long v = 0;
        for (std::size_t i = from; i < from + 4; ++i) {
            const int h = hex(text_[i]);
            if (h < 0) {
                return -1;
            }
            v = v * 16 + h;
        }
        return v;
    }

    // Expects a code point that is no surrogate and at most U+10FFFF, which escape ensures. U+00E9
    // takes the two-byte form: 0xC0 | 3 and 0x80 | 0x29, that is C3 A9.
    static void append_utf8(std::string& out, std::uint32_t c) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }

    // The length of a well-formed UTF-8 sequence at `at` (no overlong form, no surrogate,
    // nothing beyond U+10FFFF), or 0.
    std::size_t utf8_length(std::size_t at) const {
        // Past the end this gives 0, which is no continuation byte, so a sequence cut off by the
        // end of the text fails without a separate length check.
        const auto byte = [this](std::size_t i) {
            return i < text_.size() ? static_cast<unsigned char>(text_[i]) : 0u;
        };
        const unsigned b0 = byte(at);
        const auto continuation = [&](std::size_t i, unsigned low = 0x80, unsigned high = 0xBF) {
            return byte(i) >= low && byte(i) <= high;
        };
        // C0 and C1 could only begin overlong forms of ASCII, so the two-byte range starts at C2.
        if (b0 >= 0xC2 && b0 <= 0xDF) {
            return continuation(at + 1) ? 2 : 0;
        }
        if (b0 >= 0xE0 && b0 <= 0xEF) {
            // Only the second byte has a narrower range: after E0 it starts at A0 to shut out
            // overlong forms, and after ED it ends at 9F to shut out the surrogates D800 to DFFF.
            const unsigned low = b0 == 0xE0 ? 0xA0 : 0x80;
            const unsigned high = b0 == 0xED ? 0x9F : 0xBF;
            return continuation(at + 1, low, high) && continuation(at + 2) ? 3 : 0;
        }
        if (b0 >= 0xF0 && b0 <= 0xF4) {
            // After F0 the second byte starts at 90, as lower ones would be overlong; after F4 it
            // ends at 8F, which stops at U+10FFFF.
            const unsigned low = b0 == 0xF0 ? 0x90 : 0x80;
            const unsigned high = b0 == 0xF4 ? 0x8F : 0xBF;
            return continuation(at + 1, low, high) && continuation(at + 2) && continuation(at + 3) ? 4 : 0;
        }
        return 0;
    }

    // A string from its opening quote; its characters into `out` when kept.
    void string(std::string* out) {
        // The caller has already seen the opening quote. On success at_ ends just past the closing
        // one; a null out means the same checks with nothing stored.
        ++at_;
        for (;;) {
            if (at_ >= text_.size()) {
                fail("the string is not closed: '\"' expected, found the end of the text");
                return;
            }
            const auto c = static_cast<unsigned char>(text_[at_]);
            if (c == '"') {
                ++at_;
                return;
            }
            if (c < 0x20) {
                fail("a string holds " + found() + ": write it as an escape (\\n, \\t, \\u00XX)");
                return;
            }
            if (c >= 0x80) {
                const std::size_t n = utf8_length(at_);
                if (n == 0) {
                    fail("not UTF-8: a byte that begins no character (0x" +
                         std::string{"0123456789ABCDEF"[c >> 4]} + "0123456789ABCDEF"[c & 15] + ")");
                    return;
                }
                if (out != nullptr) {
                    // The checked sequence is copied whole, so the stored text stays valid UTF-8.
                    out->append(text_.substr(at_, n));
                }
                at_ += n;
                continue;
            }
            if (c != '\\') {
                if (out != nullptr) {
                    *out += static_cast<char>(c);
                }
                ++at_;
                continue;
            }
            escape(out);
            if (failed()) {
                return;
            }
        }
    }

    // Entered with at_ on the backslash. The start is remembered because a surrogate error is
    // reported there, after at_ has moved on.
    void escape(std::string* out) {
        const std::size_t start = at_;
        const char e = at_ + 1 < text_.size() ? text_[at_ + 1] : '\0';
        static constexpr std::string_view simple = "\"\\/bfnrt";
        static constexpr std::string_view meant = "\"\\/\b\f\n\r\t";
        // The two tables run in parallel: n is at index 5 of simple, and index 5 of meant is the
        // line feed. A change to one needs the same change to the other.
        if (const std::size_t k = simple.find(e); e != '\0' && k != std::string_view::npos) {
            if (out != nullptr) {
                *out += meant[k];
            }
            at_ += 2;
            return;
        }
        if (e != 'u') {
            fail("an unknown escape: \\" + (at_ + 1 < text_.size() ? std::string(1, e) : std::string()) +
                 " (JSON has \\\" \\\\ \\/ \\b \\f \\n \\r \\t and \\uXXXX)");
            return;
        }
        const long unit = hex4(at_ + 2);
        if (unit < 0) {
            fail("\\u takes four hexadecimal digits");
            return;
        }
        at_ += 6;
        std::uint32_t code = static_cast<std::uint32_t>(unit);
        // A low surrogate is valid only as the second half of a pair, and the branch below
        // consumes it there, so one met here stands alone.
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
            fail_at(start, "a lone low surrogate: \\u" + std::string(text_.substr(start + 2, 4)));
            return;
        }
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            const long low = text_.substr(at_, 2) == "\\u" ? hex4(at_ + 2) : -1;
            if (low < 0xDC00 || low > 0xDFFF) {
                fail_at(start, "a high surrogate without its low one: \\u" + std::string(text_.substr(start + 2, 4)));
                return;
            }
            at_ += 6;
            // Each half carries ten bits above 0x10000: D83D and DE00 give 0x10000 + (0x3D << 10)
            // + 0x200 = 0x1F600.
            code = 0x10000 + ((static_cast<std::uint32_t>(unit) - 0xD800) << 10) + (static_cast<std::uint32_t>(low) - 0xDC00);
        }
        if (out != nullptr) {
            append_utf8(*out, code);
        }
    }

    static bool digit(char c) { return c >= '0' && c <= '9'; }

    // Checks the grammar with a separate index and converts afterwards, since strtod alone would
    // also take forms JSON does not have, such as hexadecimal or "inf". The caller has seen a
    // minus or a digit, so the first read is in range.
    double number() {
        const std::size_t start = at_;
        std::size_t i = at_;
        const auto digits = [this, &i]() {
            const std::size_t from = i;
            while (i < text_.size() && digit(text_[i])) {
                ++i;
            }
            return i - from;
        };
        if (text_[i] == '-') {
            ++i;
        }
        const std::size_t integer_at = i;
        const std::size_t integer = digits();
        if (integer == 0) {
            // found() describes the character at at_, so at_ must move to the offending place
            // before the message is built; the two checks below do the same.
            at_ = i;
            fail("a digit expected after '-', found " + found());
            return 0.0;
        }
        // A single 0 passes, so 0.5 and -0 are fine, while 01 and -012 are refused at the zero.
        if (integer > 1 && text_[integer_at] == '0') {
            fail_at(integer_at, "a number with a leading zero");
            return 0.0;
        }
        if (i < text_.size() && text_[i] == '.') {
            ++i;
            if (digits() == 0) {
                at_ = i;
                fail("a digit expected after the decimal point, found " + found());
                return 0.0;
            }
        }
        if (i < text_.size() && (text_[i] == 'e' || text_[i] == 'E')) {
            ++i;
            if (i < text_.size() && (text_[i] == '+' || text_[i] == '-')) {
                ++i;
            }
            if (digits() == 0) {
                at_ = i;
                fail("a digit expected in the exponent, found " + found());
                return 0.0;
            }
        }
        at_ = i;
        // The C library's conversion, correctly rounded: the shortest text the writer gives
        // reads back to its double. The tools never change the C locale's decimal point.
        const std::string digits_text(text_.substr(start, i - start));
        const double v = std::strtod(digits_text.c_str(), nullptr);
        // 1e400 overflows to infinity and is refused; a number too small for a double is not an
        // error here and comes back as strtod gives it.
        if (std::isinf(v)) {
            fail_at(start, "a number too large for a double: " + digits_text);
            return 0.0;
        }
        return v;
    }

    std::string_view text_;
    JsonLimits limits_;
    std::size_t at_ = 0;
    int line_ = 1;
    std::size_t line_start_ = 0;
    std::size_t column_at_ = 0;  // the place whose column is column_
    int column_ = 1;
    std::size_t kept_ = 0;
    std::optional<JsonError> error_;
};

}  // namespace

// A linear search in text order. On a value that is not an object the list is empty, so the answer
// is null. The pointer leads into members and holds only while that vector is left unchanged.
const JsonValue* JsonValue::member(std::string_view name) const {
    for (const auto& [n, v] : members) {
        if (n == name) {
            return &v;
        }
    }
    return nullptr;
}

std::variant<JsonValue, JsonError> read_json(std::string_view text, const JsonLimits& limits) {
    return Reader(text, limits).read();
}

std::string json_kind_words(const JsonValue& value) {
    switch (value.kind) {
        case JsonKind::null: return "null";
        case JsonKind::boolean: return value.boolean ? "true" : "false";
        case JsonKind::number: return "a number";
        case JsonKind::string: return "a string";
        case JsonKind::array: return "an array";
        case JsonKind::object: return "an object";
    }
    // Reached only for a kind outside the enumeration; the switch has no default, so a compiler
    // can warn when a new kind lacks its words.
    return "";
}

}  // namespace tolix::kit
