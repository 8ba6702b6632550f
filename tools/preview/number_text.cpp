/*
 * Formats numbers as text, either returned as a new string or appended to the caller's. The
 * rounded forms of doubles that are returned pass through unsigned_zero, so a value rounding to
 * zero shows no minus sign; shortest and the append functions do not use it.
 */
#include "tools/preview/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tolix::preview::number_text {

namespace {

std::string printed(const char* format, double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, v);
    return buffer;
}

}  // namespace

// Returns the end of the text. The caller must not count on a terminating null, and must leave
// room for the longest double, 24 characters, plus the null that the snprintf branch writes.
char* shortest(char* first, char* last, double v) {
#if defined(__cpp_lib_to_chars)
    return std::to_chars(first, last, v).ptr;
#else
    // C++ libraries without floating-point to_chars (emscripten's, before LLVM 17): the
    // fewest significant digits that read back, and of printf's two forms of them the
    // shorter ("10", not "1e+01"), as to_chars chooses.
    int digits = 1;
    // Stops at the first precision that reads back as v. NaN never equals itself, so it needs its
    // own test; 17 digits are enough for any finite double.
    for (; digits < 17; ++digits) {
        std::snprintf(first, static_cast<std::size_t>(last - first), "%.*g", digits, v);
        if (std::strtod(first, nullptr) == v || v != v) {
            break;
        }
    }
    char scientific[32];
    const int s = std::snprintf(scientific, sizeof scientific, "%.*e", digits - 1, v);
    const int f = std::snprintf(first, static_cast<std::size_t>(last - first), "%.*g", digits, v);
    char fixed_form[400];
    const double magnitude = v < 0 ? -v : v;
    int n = f;
    if (magnitude >= 1.0 && magnitude < 1e17) {
        // As many digits as the integer part has, and no more after the point than needed.
        int integer_digits = std::snprintf(fixed_form, sizeof fixed_form, "%.0f", magnitude);
        const int after = digits > integer_digits ? digits - integer_digits : 0;
        n = std::snprintf(fixed_form, sizeof fixed_form, "%.*f", after, v);
        // The plain form must read back and be no longer than the scientific one: 10 stays "10"
        // against "1e+01", but 100000 becomes "1e+05".
        if (std::strtod(fixed_form, nullptr) != v || n > s) {
            n = std::snprintf(first, static_cast<std::size_t>(last - first), "%s", scientific);
        } else {
            n = std::snprintf(first, static_cast<std::size_t>(last - first), "%s", fixed_form);
        }
    }
    return first + n;
#endif
}

std::string shortest(double v) {
    char buffer[32];
    return std::string(buffer, shortest(buffer, buffer + sizeof buffer, v));
}

std::string general(double v) { return unsigned_zero(printed("%g", v)); }

// Rounding noise is judged against scale: 3e-17 with scale 1 prints "0".
std::string significant(double v, double scale) {
    if (std::fabs(v) <= 1e-9 * std::fabs(scale)) {
        v = 0.0;
    }
    return unsigned_zero(printed("%.4g", v));
}

// The largest double has 309 digits before the point, hence the large buffer.
std::string fixed(double v, int decimals) {
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
    return unsigned_zero(buffer);
}

std::string table_length(double v) { return std::fabs(v) < 1e3 ? fixed(v, 6) : unsigned_zero(printed("%.4g", v)); }

// The share must already be in percent: 12.5 gives "12.50%".
std::string percent(double share) { return fixed(share, 2) + "%"; }

std::string whole(std::int64_t v) { return std::to_string(v); }

std::string count(std::int64_t n, const std::string& noun) {
    return whole(n) + " " + noun + (n == 1 ? "" : "s");
}

std::string unsigned_zero(std::string text) {
    if (text.size() < 2 || text[0] != '-') {
        return text;
    }
    bool zero = false;
    // Only the digits before an exponent decide: "-0.00" loses its sign, "-0.01" keeps it. The
    // letters i and n keep "-inf" and "-nan" whole.
    for (std::size_t i = 1; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
        if ((text[i] >= '1' && text[i] <= '9') || text[i] == 'i' || text[i] == 'n') {
            return text;
        }
        zero = zero || text[i] == '0';
    }
    return zero ? text.substr(1) : text;
}

void append_pixels(std::string& out, double px) {
    char buffer[48];
    const int n = std::snprintf(buffer, sizeof buffer, "%.2f", px);
    out.append(buffer, static_cast<std::size_t>(n));
}

void append_hundredths(std::string& out, long h) {
    char buffer[32];
    char* end = buffer + sizeof buffer;
    char* p = end;
    // Negating as unsigned also holds for the lowest long.
    unsigned long m = h < 0 ? 0ul - static_cast<unsigned long>(h) : static_cast<unsigned long>(h);
    // Fills the buffer from its end, with at least three digits: 5 gives "0.05", -1234 gives
    // "-12.34".
    for (int digit = 0; digit < 3 || m > 0; ++digit) {
        if (digit == 2) {
            *--p = '.';
        }
        *--p = static_cast<char>('0' + m % 10);
        m /= 10;
    }
    if (h < 0) {
        *--p = '-';
    }
    out.append(p, end);
}

void append_tenths(std::string& out, long t) {
    if (t < 0) {
        out += '-';
        t = -t;
    }
    char digits[24];
    int n = 0;
    // Digits come out last first, at least two of them, so 5 gives "0.5" and 123 gives "12.3".
    do {
        digits[n++] = static_cast<char>('0' + t % 10);
        t /= 10;
    } while (t > 0 || n < 2);
    while (n > 1) {
        out += digits[--n];
    }
    out += '.';
    out += digits[0];
}

// Reads back as the same double but is not the shortest form: 0.1 gives "0.10000000000000001".
void append_exact(std::string& out, double v) {
    char buffer[48];
    const int n = std::snprintf(buffer, sizeof buffer, "%.17g", v);
    out.append(buffer, static_cast<std::size_t>(n));
}

}  // namespace tolix::preview::number_text
