// A double as the shortest text that reads back to the same bits.
#pragma once

#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace tolix::preview {

// Writes into [first, last) (32 characters are always enough) and returns the end.
inline char* shortest_number(char* first, char* last, double v) {
#if defined(__cpp_lib_to_chars)
    return std::to_chars(first, last, v).ptr;
#else
    // C++ libraries without floating-point to_chars (emscripten's, before LLVM 17): the
    // fewest significant digits that read back, and of printf's two forms of them the
    // shorter ("10", not "1e+01"), as to_chars chooses.
    int digits = 1;
    for (; digits < 17; ++digits) {
        std::snprintf(first, static_cast<std::size_t>(last - first), "%.*g", digits, v);
        if (std::strtod(first, nullptr) == v || v != v) {
            break;
        }
    }
    char scientific[32];
    const int s = std::snprintf(scientific, sizeof scientific, "%.*e", digits - 1, v);
    const int f = std::snprintf(first, static_cast<std::size_t>(last - first), "%.*g", digits, v);
    char fixed[400];
    const double magnitude = v < 0 ? -v : v;
    int n = f;
    if (magnitude >= 1.0 && magnitude < 1e17) {
        // As many digits as the integer part has, and no more after the point than needed.
        int integer_digits = std::snprintf(fixed, sizeof fixed, "%.0f", magnitude);
        const int after = digits > integer_digits ? digits - integer_digits : 0;
        n = std::snprintf(fixed, sizeof fixed, "%.*f", after, v);
        if (std::strtod(fixed, nullptr) != v || n > s) {
            n = std::snprintf(first, static_cast<std::size_t>(last - first), "%s", scientific);
        } else {
            n = std::snprintf(first, static_cast<std::size_t>(last - first), "%s", fixed);
        }
    }
    return first + n;
#endif
}

}  // namespace tolix::preview
