// How the tools write a number: the one place that spells numbers for the picture, the
// printed table, the CSV, the page's replies and the messages alike. Each kind of number a
// designer reads has one function here, and nothing else in the tools formats a double.
#pragma once

#include <cstdint>
#include <string>

namespace tolix::kit::number_text {

// The shortest text that reads back to the same double, as C++'s to_chars writes it (of the
// fixed and the scientific form the shorter), a zero without its sign: the CSV, the page's
// replies, the host's table entries. Writes into [first, last) (32 characters are always
// enough) and returns the end.
char* shortest(char* first, char* last, double v);
std::string shortest(double v);

// The same text from the shortest digits that {fmt} finds: what shortest() writes where the
// C++ library has no floating-point to_chars (emscripten's, the page's).
char* shortest_by_fmt(char* first, char* last, double v);

// A value as printf's %g writes it (six significant digits), a zero never signed: option
// values in titles, notes and messages, tick labels.
std::string general(double v);

// Four significant digits, and a value within rounding of zero on the scale it is read
// against (a centroid on the axis: -2.2e-16 against a spot of size 1) shown as 0: the
// picture's legends.
std::string significant(double v, double scale);

// A fixed number of decimals, a zero never signed ("-0.000000" becomes "0.000000").
std::string fixed(double v, int decimals);

// A length in the table: six decimals, or four significant digits with an exponent from
// 1000 on.
std::string table_length(double v);

// A share of the beam in per cent, two decimals: "25.50%".
std::string percent(double share);

// A point's two coordinates with the same decimals, four significant digits of the larger:
// "(-2.345, 0.000)". A coordinate within rounding of zero on `scale` (the plot it is read
// against) is 0.
std::string point(double x, double y, double scale);

// A whole number, and a count of things with its noun: "1 ray", "10201 rays".
std::string whole(std::int64_t v);
std::string count(std::int64_t n, const std::string& noun);

// The text of a printf-formatted number without the sign of a zero: a minus before
// nothing but zeros (up to an exponent) goes, not one before 1..9, inf or nan.
std::string unsigned_zero(std::string formatted);

// Picture coordinates. Pixels with two decimals (printf's %.2f); whole hundredths of a
// pixel ("12.34", for edges that two cells share); whole tenths ("-3.5", for the dots of a
// spot diagram). The last two are written without printf: a picture has thousands.
void append_pixels(std::string& out, double px);
void append_hundredths(std::string& out, long hundredths);
void append_tenths(std::string& out, long tenths);
// Every digit a reader needs to recover the double (%.17g): the facet map's data.
void append_exact(std::string& out, double v);

}  // namespace tolix::kit::number_text
