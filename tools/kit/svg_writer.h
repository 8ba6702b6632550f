// A small SVG writer: elements with named attributes, each attribute value of one kind, and
// each kind of number written by one rule (tools/kit/number_text.h). The panels hand it
// their layout; it knows nothing of pyramids.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace tolix::kit {

// Picture coordinates, by how they are written.
struct Px {  // pixels, two decimals
    double v;
};
struct Hundredths {  // whole hundredths of a pixel, for edges two cells share
    long v;
};
struct Exact {  // every digit of the double, for a reader of the picture's data
    double v;
};
// Text that needs no escaping: a path's data, a list of numbers.
struct Trusted {
    std::string_view text;
};

class AttributeValue {
public:
    AttributeValue(const char* text) : kind_(Kind::text), text_(text) {}
    AttributeValue(std::string_view text) : kind_(Kind::text), text_(text) {}
    AttributeValue(const std::string& text) : kind_(Kind::text), text_(text) {}
    AttributeValue(Trusted t) : kind_(Kind::trusted), text_(t.text) {}
    AttributeValue(Px p) : kind_(Kind::pixels), number_(p.v) {}
    AttributeValue(Hundredths h) : kind_(Kind::hundredths), whole_(h.v) {}
    AttributeValue(Exact e) : kind_(Kind::exact), number_(e.v) {}
    AttributeValue(int n) : kind_(Kind::whole), whole_(n) {}
    AttributeValue(long n) : kind_(Kind::whole), whole_(n) {}
    AttributeValue(std::size_t n) : kind_(Kind::whole), whole_(static_cast<long>(n)) {}

    void append_to(std::string& out) const;

private:
    enum class Kind { text, trusted, pixels, hundredths, exact, whole };
    Kind kind_;
    std::string_view text_{};
    double number_ = 0.0;
    long whole_ = 0;
};

struct Attribute {
    std::string_view name;
    AttributeValue value;
};

using Attributes = std::initializer_list<Attribute>;

class SvgWriter {
public:
    SvgWriter& open(std::string_view tag, Attributes attributes = {});  // <tag ...>
    SvgWriter& leaf(std::string_view tag, Attributes attributes);       // <tag .../>
    SvgWriter& text(std::string_view tag, Attributes attributes, std::string_view content);
    SvgWriter& close(std::string_view tag);                             // </tag>
    SvgWriter& line();                                                  // a line break
    SvgWriter& raw(std::string_view markup);  // a whole piece written by another SvgWriter
    const std::string& markup() const { return text_; }
    std::string take() { return std::move(text_); }

private:
    void start(std::string_view tag, Attributes attributes);
    std::string text_;
};

// The text of a path's d attribute, in one kind of number per path.
class PathData {
public:
    PathData& move(Px x, Px y);  // M x y
    PathData& line(Px x, Px y);  // L x y
    PathData& move(Hundredths x, Hundredths y);
    PathData& horizontal_by(Hundredths dx);  // h dx
    PathData& vertical_by(Hundredths dy);    // v dy
    PathData& horizontal_to(Hundredths x);   // H x
    PathData& horizontal_by(long pixels);
    PathData& vertical_by(long pixels);
    // A dot of a spot diagram: a zero-length stroke at (x, y) in tenths of a pixel, each
    // moved to from the one before, so that the numbers stay short.
    PathData& dot(long x_tenths, long y_tenths);
    PathData& close();  // z
    PathData& close_outline();  // Z
    bool empty() const { return text_.empty(); }
    Trusted text() const { return {text_}; }

private:
    PathData& point(char command, Px x, Px y);
    PathData& step(char command, Hundredths h);
    std::string text_;
    long last_x_ = 0;  // the last dot, in tenths
    long last_y_ = 0;
};

// Text for an element's content or an attribute: & < > " escaped.
void append_escaped(std::string& out, std::string_view text);

}  // namespace tolix::kit
