#include "tools/kit/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>


#include "tools/kit/shortest_digits.h"

namespace tolix::kit::number_text {

namespace {

std::string printed(const char* format, double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, v);
    return buffer;
}

}  // namespace

char* spell_shortest(char* out, double v, const char* digits, int count, int exponent) {
    char scientific[32];
    int s = 0;
    scientific[s++] = digits[0];
    if (count > 1) {
        scientific[s++] = '.';
        for (int i = 1; i < count; ++i) {
            scientific[s++] = digits[i];
        }
    }
    scientific[s++] = 'e';
    scientific[s++] = exponent < 0 ? '-' : '+';
    const int magnitude = exponent < 0 ? -exponent : exponent;
    if (magnitude < 10) {
        scientific[s++] = '0';
    }
    if (magnitude >= 100) {
        scientific[s++] = static_cast<char>('0' + magnitude / 100);
    }
    if (magnitude >= 10) {
        scientific[s++] = static_cast<char>('0' + magnitude / 10 % 10);
    }
    scientific[s++] = static_cast<char>('0' + magnitude % 10);
    const int fixed_length = exponent >= 0 ? (count <= exponent + 1 ? exponent + 1 : count + 1) : 1 - exponent + count;

    if (s < fixed_length) {
        if (v < 0) {
            *out++ = '-';
        }
        for (int i = 0; i < s; ++i) {
            *out++ = scientific[i];
        }
        return out;
    }
    if (count <= exponent) {
        // A whole number with more digits than its shortest ones: every digit of the double.
        return out + std::snprintf(out, 32, "%.0f", v);
    }
    if (v < 0) {
        *out++ = '-';
    }
    if (exponent < 0) {
        *out++ = '0';
        *out++ = '.';
        for (int i = 1; i < -exponent; ++i) {
            *out++ = '0';
        }
        for (int i = 0; i < count; ++i) {
            *out++ = digits[i];
        }
        return out;
    }
    for (int i = 0; i < count; ++i) {
        if (i == exponent + 1) {
            *out++ = '.';
        }
        *out++ = digits[i];
    }
    return out;
}

#if defined(__cpp_lib_to_chars)

char* shortest(char* first, char* last, double v) {
    if (v == 0.0) {
        *first = '0';
        return first + 1;
    }
    return std::to_chars(first, last, v).ptr;
}

#else

// C++ libraries without floating-point to_chars (emscripten's): the same shortest digits,
// found by exact integer arithmetic, spelled as to_chars spells them.
char* shortest(char* first, char*, double v) {
    if (v == 0.0) {
        *first = '0';
        return first + 1;
    }
    if (!std::isfinite(v)) {
        const char* text = std::isnan(v) ? (std::signbit(v) ? "-nan" : "nan") : v < 0 ? "-inf" : "inf";
        while (*text != '\0') {
            *first++ = *text++;
        }
        return first;
    }
    const ShortestDigits d = shortest_digits(v);
    char reversed[24];
    int count = 0;
    for (std::uint64_t rest = d.digits; rest > 0; rest /= 10) {
        reversed[count++] = static_cast<char>('0' + rest % 10);
    }
    char digits[24];
    for (int i = 0; i < count; ++i) {
        digits[i] = reversed[count - 1 - i];
    }
    return spell_shortest(first, v, digits, count, d.exponent + count - 1);
}

#endif

std::string shortest(double v) {
    char buffer[32];
    return std::string(buffer, shortest(buffer, buffer + sizeof buffer, v));
}

std::string general(double v) { return unsigned_zero(printed("%g", v)); }

std::string significant(double v, double scale) {
    if (std::fabs(v) <= 1e-9 * std::fabs(scale)) {
        v = 0.0;
    }
    return unsigned_zero(printed("%.4g", v));
}

std::string fixed(double v, int decimals) {
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
    return unsigned_zero(buffer);
}

std::string table_length(double v) { return std::fabs(v) < 1e3 ? fixed(v, 6) : unsigned_zero(printed("%.4g", v)); }

std::string percent(double share) { return fixed(share, 2) + "%"; }

std::string point(double x, double y, double scale) {
    const double zero = 1e-9 * std::fabs(scale);
    x = std::fabs(x) <= zero ? 0.0 : x;
    y = std::fabs(y) <= zero ? 0.0 : y;
    const double larger = std::max(std::fabs(x), std::fabs(y));
    if (larger == 0.0 || !std::isfinite(larger)) {
        return "(" + general(x) + ", " + general(y) + ")";
    }
    const int decimals = std::clamp(3 - static_cast<int>(std::floor(std::log10(larger))), 0, 17);
    return "(" + fixed(x, decimals) + ", " + fixed(y, decimals) + ")";
}

std::string whole(std::int64_t v) { return std::to_string(v); }

std::string count(std::int64_t n, const std::string& noun) {
    return whole(n) + " " + noun + (n == 1 ? "" : "s");
}

std::string unsigned_zero(std::string text) {
    if (text.size() < 2 || text[0] != '-') {
        return text;
    }
    bool zero = false;
    for (std::size_t i = 1; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
        if ((text[i] >= '1' && text[i] <= '9') || text[i] == 'i' || text[i] == 'n') {
            return text;
        }
        zero = zero || text[i] == '0';
    }
    return zero ? text.substr(1) : text;
}

void append_pixels(std::string& out, double px) {
    // Whole hundredths, as %.2f rounds them: px * 100 is within a few units of its last
    // binary digit of the exact value, so away from a half hundredth its nearest whole number
    // is the one %.2f gives. Near a half, far out, or not a number: printf itself. A picture
    // has thousands of coordinates, and printf is slow in WebAssembly.
    const double hundredths = px * 100.0;
    if (std::fabs(hundredths) < 2e9) {  // a long holds it, also where it has 32 bits
        const double whole = std::nearbyint(hundredths);
        if (std::fabs(hundredths - whole) < 0.499 && !(whole == 0.0 && std::signbit(px))) {
            append_hundredths(out, static_cast<long>(whole));
            return;
        }
    }
    // Room for every digit of the largest double (309 before the point).
    char buffer[400];
    const int n = std::snprintf(buffer, sizeof buffer, "%.2f", px);
    out.append(buffer, static_cast<std::size_t>(n));
}

void append_hundredths(std::string& out, long h) {
    char buffer[32];
    char* end = buffer + sizeof buffer;
    char* p = end;
    unsigned long m = h < 0 ? 0ul - static_cast<unsigned long>(h) : static_cast<unsigned long>(h);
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

void append_exact(std::string& out, double v) {
    char buffer[48];
    const int n = std::snprintf(buffer, sizeof buffer, "%.17g", v);
    out.append(buffer, static_cast<std::size_t>(n));
}

}  // namespace tolix::kit::number_text
