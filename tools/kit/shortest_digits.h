// The shortest decimal digits that read back to a double, and of those the nearest to it:
// what C++'s to_chars writes, for the C++ libraries that have no floating-point to_chars
// (the WebAssembly build's). Exact integer arithmetic on the double's bits: the double and
// the halfway points to its neighbours scaled by a 128-bit power of five, then the fewest
// digits that stay between the halfway points.
#pragma once

#include <cstdint>

namespace tolix::kit {

struct ShortestDigits {
    std::uint64_t digits;  // the significant digits, without trailing zeros
    int exponent;          // the value is digits x 10^exponent
};

// For a finite double other than zero, of either sign (the sign is not part of the answer).
ShortestDigits shortest_digits(double v);

}  // namespace tolix::kit
