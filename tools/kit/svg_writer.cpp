/*
 * Builds SVG markup by appending to strings. SvgWriter writes the tags, and each attribute goes
 * through AttributeValue::append_to, which formats it by its kind and escapes plain text. PathData
 * gathers path commands in a string of its own and hands it over as Trusted, so it skips the
 * escaping. Open elements are not tracked: the caller must match each open() with a close() of the
 * same tag.
 */
#include "tools/kit/svg_writer.h"

#include "tools/kit/number_text.h"

namespace tolix::kit {

// Works byte by byte; the bytes of a multi-byte UTF-8 character match no case and pass through
// unchanged. A single quote is left alone, which is enough because start() puts attribute values
// in double quotes.
void append_escaped(std::string& out, std::string_view text) {
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
}

// kind_ says which one of the three value fields holds the value. text_ is only a view, so the
// string behind it must still be alive when this runs.
void AttributeValue::append_to(std::string& out) const {
    switch (kind_) {
        case Kind::text: append_escaped(out, text_); break;
        case Kind::trusted: out += text_; break;
        case Kind::pixels: number_text::append_pixels(out, number_); break;
        case Kind::hundredths: number_text::append_hundredths(out, whole_); break;
        case Kind::exact: number_text::append_exact(out, number_); break;
        case Kind::whole: out += std::to_string(whole_); break;
    }
}

// Leaves the tag unfinished for open() to end with > or leaf() with />. The tag and the attribute
// names are written without escaping.
void SvgWriter::start(std::string_view tag, Attributes attributes) {
    text_ += '<';
    text_ += tag;
    for (const Attribute& a : attributes) {
        text_ += ' ';
        text_ += a.name;
        text_ += "=\"";
        a.value.append_to(text_);
        text_ += '"';
    }
}

SvgWriter& SvgWriter::open(std::string_view tag, Attributes attributes) {
    start(tag, attributes);
    text_ += '>';
    return *this;
}

SvgWriter& SvgWriter::leaf(std::string_view tag, Attributes attributes) {
    start(tag, attributes);
    text_ += "/>";
    return *this;
}

SvgWriter& SvgWriter::text(std::string_view tag, Attributes attributes, std::string_view content) {
    open(tag, attributes);
    append_escaped(text_, content);
    return close(tag);
}

SvgWriter& SvgWriter::close(std::string_view tag) {
    text_ += "</";
    text_ += tag;
    text_ += '>';
    return *this;
}

SvgWriter& SvgWriter::line() {
    text_ += '\n';
    return *this;
}

// Nothing is escaped here, so the markup must already be well formed.
SvgWriter& SvgWriter::raw(std::string_view markup) {
    text_ += markup;
    return *this;
}

// No separator follows the second number, since the letter of the next command ends it.
PathData& PathData::point(char command, Px x, Px y) {
    text_ += command;
    number_text::append_pixels(text_, x.v);
    text_ += ' ';
    number_text::append_pixels(text_, y.v);
    return *this;
}

PathData& PathData::step(char command, Hundredths h) {
    text_ += command;
    number_text::append_hundredths(text_, h.v);
    return *this;
}

PathData& PathData::move(Px x, Px y) { return point('M', x, y); }
PathData& PathData::line(Px x, Px y) { return point('L', x, y); }

PathData& PathData::move(Hundredths x, Hundredths y) {
    step('M', x);
    text_ += ' ';
    number_text::append_hundredths(text_, y.v);
    return *this;
}

PathData& PathData::horizontal_by(Hundredths dx) { return step('h', dx); }
PathData& PathData::vertical_by(Hundredths dy) { return step('v', dy); }
PathData& PathData::horizontal_to(Hundredths x) { return step('H', x); }

PathData& PathData::horizontal_by(long pixels) {
    text_ += 'h' + std::to_string(pixels);
    return *this;
}

PathData& PathData::vertical_by(long pixels) {
    text_ += 'v' + std::to_string(pixels);
    return *this;
}

// The first dot is absolute and later ones are offsets: (100, 200) then (103, 198) writes the
// second as 3 and -2 tenths. The differences are between integers, so no rounding error builds up
// along the path. Only dot() keeps last_x_ and last_y_ current, so a path of dots should hold no
// other commands.
PathData& PathData::dot(long x, long y) {
    if (text_.empty()) {
        text_ += 'M';
        number_text::append_tenths(text_, x);
        text_ += ' ';
        number_text::append_tenths(text_, y);
    } else {
        text_ += 'm';
        number_text::append_tenths(text_, x - last_x_);
        text_ += ' ';
        number_text::append_tenths(text_, y - last_y_);
    }
    // A stroke of no length leaves the current point on the dot, which is where the next relative
    // move starts from.
    text_ += "h0";
    last_x_ = x;
    last_y_ = y;
    return *this;
}

PathData& PathData::close() {
    text_ += 'z';
    return *this;
}

// SVG gives z and Z the same meaning; the two methods differ only in the letter written.
PathData& PathData::close_outline() {
    text_ += 'Z';
    return *this;
}

}  // namespace tolix::kit
