// The number policy: every kind of number the preview writes, against C++'s own to_chars
// or a value worked out by hand.
#include "tools/kit/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include <gtest/gtest.h>

namespace {

using namespace tolix::kit;

std::string plain_to_chars(double v) {
    char out[40];
    return std::string(out, std::to_chars(out, out + sizeof out, v).ptr);
}

// What the page writes, where its C++ library has no floating-point to_chars: {fmt}'s
// shortest digits, spelled as to_chars spells them. It must give to_chars' own text, digit
// for digit.
std::string as_the_page_writes_it(double v) {
    char out[40];
    return std::string(out, number_text::shortest_by_fmt(out, out + sizeof out, v));
}

TEST(NumberText, ThePagesDigitsAreToCharsOwnText) {
    for (const double v : {1.0, -1.0, 0.1, 1e-5, 1.5e-5, 123456.0, 1e15, 1e16, 1e17, 1.2345e20, 1e21, 1e22,
                           100.0, 1000.0, 1e-7, 0.001, 0.00012, 5e-324, 1.7976931348623157e308, -2.5e-308,
                           0.30000000000000004, 9007199254740993.0, 123.456, 1e-10, 12345678901234567890.0,
                           -12345678901234567890.0, 9.999999999999998e15, 1e23, -1e15, 5e-5, 1e-4, -1e-4, -1e-5,
                           HUGE_VAL, -HUGE_VAL, std::nan(""), -std::nan("")}) {
        EXPECT_EQ(as_the_page_writes_it(v), plain_to_chars(v)) << v;
    }
    // Every power of two and of ten, and their neighbours: where the digits change in number.
    for (int e = -1074; e <= 1023; ++e) {
        const double p = std::ldexp(1.0, e);
        for (const double v : {p, std::nextafter(p, 0.0), std::nextafter(p, INFINITY)}) {
            if (std::isfinite(v) && v > 0.0) {
                ASSERT_EQ(as_the_page_writes_it(v), plain_to_chars(v)) << v;
            }
        }
    }
    for (int e = -323; e <= 308; ++e) {
        const double p = std::strtod(("1e" + std::to_string(e)).c_str(), nullptr);
        for (const double v : {p, std::nextafter(p, 0.0), std::nextafter(p, INFINITY), -p}) {
            ASSERT_EQ(as_the_page_writes_it(v), plain_to_chars(v)) << v;
        }
    }
    // Seeded doubles of every magnitude, whole numbers, and the short decimals a designer types.
    std::mt19937_64 random(20261101);
    for (int i = 0; i < 1000000; ++i) {
        std::uint64_t bits = random();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        if (!std::isfinite(v) || v == 0.0) {
            continue;
        }
        ASSERT_EQ(as_the_page_writes_it(v), plain_to_chars(v)) << bits;
        const double typed = static_cast<double>(static_cast<std::int64_t>(random() % 2000001) - 1000000) /
                             std::pow(10.0, static_cast<int>(random() % 12));
        const double whole = static_cast<double>(random() >> (random() % 64));
        for (const double v : {typed, whole}) {
            if (v != 0.0) {
                ASSERT_EQ(as_the_page_writes_it(v), plain_to_chars(v)) << v;
            }
        }
    }
}

TEST(NumberText, ShortestReadsBackAndNeverSignsAZero) {
    EXPECT_EQ(number_text::shortest(-0.0), "0");
    EXPECT_EQ(number_text::shortest(0.0), "0");
    EXPECT_EQ(number_text::shortest(0.1), "0.1");
    EXPECT_EQ(number_text::shortest(-1.5e-7), "-1.5e-07");
    const double third = 1.0 / 3.0;
    EXPECT_EQ(std::strtod(number_text::shortest(third).c_str(), nullptr), third);
}

TEST(NumberText, EachKind) {
    struct Case {
        std::string got;
        std::string expected;
    };
    const Case cases[] = {
        {number_text::general(-0.0), "0"},
        {number_text::general(12.5), "12.5"},
        {number_text::general(1e-20), "1e-20"},
        {number_text::fixed(-0.0000001, 6), "0.000000"},
        {number_text::fixed(-1.25, 1), "-1.2"},  // printf's rounding of the double 1.25: to even
        {number_text::table_length(1234.5), "1234"},
        {number_text::table_length(-0.5), "-0.500000"},
        {number_text::percent(25.5), "25.50%"},
        {number_text::significant(-2.2e-16, 1.0), "0"},
        {number_text::significant(0.012345, 1.0), "0.01235"},
        {number_text::count(1, "ray"), "1 ray"},
        {number_text::count(0, "ray"), "0 rays"},
        {number_text::count(10201, "ray"), "10201 rays"},
        // Both coordinates of a point with the same decimals, four digits of the larger.
        {number_text::point(0.4833, -0.007523, 4.0), "(0.4833, -0.0075)"},
        {number_text::point(-2.3456, 2.8e-17, 4.0), "(-2.346, 0.000)"},
        {number_text::point(-156.25, 0.01, 10.0), "(-156.2, 0.0)"},
        {number_text::point(1e-20, -1e-20, 4.0), "(0, 0)"},
        {number_text::point(12345.0, 1.0, 1e4), "(12345, 1)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.got, c.expected);
    }
}

TEST(NumberText, PictureCoordinates) {
    std::string out;
    number_text::append_hundredths(out, -5);
    out += ' ';
    number_text::append_hundredths(out, 12345);
    out += ' ';
    number_text::append_tenths(out, -3);
    out += ' ';
    number_text::append_tenths(out, 120);
    out += ' ';
    number_text::append_pixels(out, 0.125);
    EXPECT_EQ(out, "-0.05 123.45 -0.3 12.0 0.12");
}

// Pixels are written without printf where they can be: the same text as %.2f, also at a
// half hundredth, a negative zero, far out and for a value that is not a number.
TEST(NumberText, PixelsAsPrintfWritesThem) {
    const auto printed = [](double v) {
        char buffer[400];
        std::snprintf(buffer, sizeof buffer, "%.2f", v);
        return std::string(buffer);
    };
    const auto appended = [](double v) {
        std::string out;
        number_text::append_pixels(out, v);
        return out;
    };
    const double fixed_cases[] = {0.0,  -0.0,         0.125, 0.375, -0.125,   2.675,     1.005,    -0.004, -0.005,
                                  0.005, 19999999.995, 2e7,   -3e9,  1e300, HUGE_VAL, -HUGE_VAL, std::nan("")};
    for (double v : fixed_cases) {
        EXPECT_EQ(appended(v), printed(v)) << v;
    }
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> exponent(-4.0, 7.5);
    std::uniform_int_distribution<int> cents(-200000000, 200000000);
    for (int i = 0; i < 200000; ++i) {
        const double v = (i % 2 == 0 ? 1.0 : -1.0) * std::pow(10.0, exponent(random));
        ASSERT_EQ(appended(v), printed(v)) << v;
        // Halves of a hundredth and their neighbours, where rounding decides.
        const double half = (cents(random) + 0.5) / 100.0;
        ASSERT_EQ(appended(half), printed(half)) << half;
        ASSERT_EQ(appended(std::nextafter(half, 0.0)), printed(std::nextafter(half, 0.0))) << half;
    }
}

}  // namespace
