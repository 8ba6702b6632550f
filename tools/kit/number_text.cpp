#include "tools/kit/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include <fmt/compile.h>

namespace tolix::kit::number_text {

namespace {

std::string printed(const char* format, double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, v);
    return buffer;
}

// Whether to_chars writes a double of `count` shortest digits, the first one at the power
// `exponent` of ten, in the scientific form ("1.2e-04", "1.5e+20"): when it is shorter than
// the fixed one ("0.00012", "1500").
bool scientific_is_shorter(int count, int exponent) {
    const int magnitude = exponent < 0 ? -exponent : exponent;
    const int scientific = count + (count > 1 ? 1 : 0) + 2 + (magnitude >= 100 ? 3 : 2);
    const int fixed = exponent >= 0 ? (count <= exponent + 1 ? exponent + 1 : count + 1) : 1 - exponent + count;
    return scientific < fixed;
}

// The shortest form of a double from its shortest digits, as C++'s to_chars writes it: of
// the fixed ("0.00012", "1500") and the scientific form ("1.2e-04", "1.5e+20") the shorter,
// the fixed one when both are as long. `digits` are the significant digits, the first one
// not 0; `exponent` is the power of ten of the first; `v` the double itself, whose exact
// digits a whole number beyond them takes, as to_chars writes it.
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

    if (scientific_is_shorter(count, exponent)) {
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

}  // namespace

// {fmt}'s text for a double ("{}") has the shortest digits that read back, and of those the
// nearest to the double, as to_chars chooses them (Dragonbox), in a form of its own (fixed
// from 1e-4 up to 1e16, scientific outside), spelled as to_chars spells that form. Where
// to_chars would choose the other form, it is spelled again from those digits.
char* shortest_by_fmt(char* first, char*, double v) {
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
    // Room for at most 17 digits in either form, also fixed from the largest double (309
    // digits before the point) to the smallest (323 zeros after it).
    char text[400];
    char* const end = fmt::format_to(text, FMT_COMPILE("{}"), v);
    char* const body = text + (text[0] == '-' ? 1 : 0);
    char* const e = std::find(body, end, 'e');
    char* const point = std::find(body, e, '.');
    int power = 0;
    if (e != end && e + 1 != end) {
        for (const char* p = e + (e[1] == '-' || e[1] == '+' ? 2 : 1); p != end; ++p) {
            power = power * 10 + (*p - '0');
        }
        power = e[1] == '-' ? -power : power;
    }
    // The digits from the first one that is not 0 ("0.00012") to the last one that is not
    // 0 ("1500"), and the power of ten of the first.
    char* significant = body;
    while (significant != e && (*significant == '0' || *significant == '.')) {
        ++significant;
    }
    char* last = e;
    while (last != significant + 1 && (last[-1] == '0' || last[-1] == '.')) {
        --last;
    }
    const int exponent = static_cast<int>(point - body) - 1 -
                         static_cast<int>(significant - body) + (significant > point ? 1 : 0) + power;
    const int count = static_cast<int>(last - significant) - (point > significant && point < last ? 1 : 0);
    // {fmt}'s text as it stands where it is in to_chars' form, but for a whole number from
    // 1e15 on with more digits than its shortest ones: to_chars writes every digit of the
    // double there. (Below, every whole number is a double, its digits the shortest ones and
    // zeros.)
    const bool scientific = e != end;
    if (scientific_is_shorter(count, exponent) == scientific && (scientific || count > exponent || exponent < 15)) {
        return std::copy(text, end, first);
    }
    char digits[sizeof text];
    int n = 0;
    for (const char* p = significant; p != last; ++p) {
        if (*p != '.') {
            digits[n++] = *p;
        }
    }
    return spell_shortest(first, v, digits, count, exponent);
}

char* shortest(char* first, char* last, double v) {
#if defined(__cpp_lib_to_chars)
    // The C++ library's own, where it has one: the same text (the tests hold the two to
    // each other), and faster.
    if (v == 0.0) {
        *first = '0';
        return first + 1;
    }
    return std::to_chars(first, last, v).ptr;
#else
    return shortest_by_fmt(first, last, v);
#endif
}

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
