#include "tools/kit/shortest_digits.h"

#include <bit>
#include <cstring>

#include "tools/kit/shortest_digits_tables.h"

namespace tolix::kit {

namespace {

using shortest_digits_tables::inverse_powers_of_five;
using shortest_digits_tables::powers_of_five;

constexpr int mantissa_bits = 52;
constexpr int exponent_bias = 1023;
constexpr int power_bits = 125;  // the tables' powers of five are 2^124 .. 2^125

// The bits of 5^e (1 for e = 0), floor(log10(2^e)) and floor(log10(5^e)), for the ranges
// of a double's exponents.
constexpr int pow5bits(int e) { return static_cast<int>((static_cast<std::uint32_t>(e) * 1217359u) >> 19) + 1; }
constexpr int log10_pow2(int e) { return static_cast<int>((static_cast<std::uint32_t>(e) * 78913u) >> 18); }
constexpr int log10_pow5(int e) { return static_cast<int>((static_cast<std::uint32_t>(e) * 732923u) >> 20); }

// The high 64 bits of the 128-bit product a * b, and its low ones in `low`.
std::uint64_t multiply_high(std::uint64_t a, std::uint64_t b, std::uint64_t& low) {
    const std::uint64_t a_lo = a & 0xffffffffu, a_hi = a >> 32;
    const std::uint64_t b_lo = b & 0xffffffffu, b_hi = b >> 32;
    const std::uint64_t lo_lo = a_lo * b_lo;
    const std::uint64_t hi_lo = a_hi * b_lo;
    const std::uint64_t lo_hi = a_lo * b_hi;
    const std::uint64_t hi_hi = a_hi * b_hi;
    const std::uint64_t middle = hi_lo + (lo_lo >> 32) + (lo_hi & 0xffffffffu);
    low = (middle << 32) | (lo_lo & 0xffffffffu);
    return hi_hi + (middle >> 32) + (lo_hi >> 32);
}

// (m * power) >> shift for a 128-bit power, where 64 < shift < 128.
std::uint64_t multiply_shift(std::uint64_t m, const std::uint64_t power[2], int shift) {
    std::uint64_t low0 = 0;
    const std::uint64_t high0 = multiply_high(m, power[0], low0);
    std::uint64_t low1 = 0;
    std::uint64_t high1 = multiply_high(m, power[1], low1);
    const std::uint64_t sum = high0 + low1;
    if (sum < high0) {
        ++high1;
    }
    const int s = shift - 64;
    return (high1 << (64 - s)) | (sum >> s);
}

int factors_of_five(std::uint64_t v) {
    int count = 0;
    while (v % 5 == 0) {
        v /= 5;
        ++count;
    }
    return count;
}

bool multiple_of_power_of_five(std::uint64_t v, int p) { return factors_of_five(v) >= p; }
bool multiple_of_power_of_two(std::uint64_t v, int p) { return (v & ((std::uint64_t{1} << p) - 1)) == 0; }

}  // namespace

ShortestDigits shortest_digits(double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const std::uint64_t mantissa = bits & ((std::uint64_t{1} << mantissa_bits) - 1);
    const int biased = static_cast<int>((bits >> mantissa_bits) & 0x7ffu);

    // The double is m2 x 2^e2; its neighbours' halfway points are (4 m2 + 2) and
    // (4 m2 - 1 - mm_shift) times 2^(e2 - 2), all of them read back as the double when its
    // significand is even (round half to even).
    int e2 = 0;
    std::uint64_t m2 = 0;
    if (biased == 0) {
        e2 = 1 - exponent_bias - mantissa_bits - 2;
        m2 = mantissa;
    } else {
        e2 = biased - exponent_bias - mantissa_bits - 2;
        m2 = (std::uint64_t{1} << mantissa_bits) | mantissa;
    }
    const bool accept_bounds = (m2 & 1) == 0;
    const std::uint64_t mv = 4 * m2;
    const int mm_shift = mantissa != 0 || biased <= 1 ? 1 : 0;

    // The three points times 10^-e10, as integers: vr the double, vp and vm its bounds.
    std::uint64_t vr = 0, vp = 0, vm = 0;
    int e10 = 0;
    bool vm_trailing_zeros = false;
    bool vr_trailing_zeros = false;
    if (e2 >= 0) {
        const int q = log10_pow2(e2) - (e2 > 3 ? 1 : 0);
        e10 = q;
        const int k = power_bits + pow5bits(q) - 1;
        const int shift = -e2 + q + k;
        const std::uint64_t* power = inverse_powers_of_five[q];
        vr = multiply_shift(mv, power, shift);
        vp = multiply_shift(mv + 2, power, shift);
        vm = multiply_shift(mv - 1 - static_cast<std::uint64_t>(mm_shift), power, shift);
        if (q <= 21) {
            // Only one of mv, mv + 2 and mv - 1 - mm_shift can be a multiple of 5.
            if (mv % 5 == 0) {
                vr_trailing_zeros = multiple_of_power_of_five(mv, q);
            } else if (accept_bounds) {
                vm_trailing_zeros = multiple_of_power_of_five(mv - 1 - static_cast<std::uint64_t>(mm_shift), q);
            } else {
                vp -= multiple_of_power_of_five(mv + 2, q) ? 1 : 0;
            }
        }
    } else {
        const int q = log10_pow5(-e2) - (-e2 > 1 ? 1 : 0);
        e10 = q + e2;
        const int i = -e2 - q;
        const int k = pow5bits(i) - power_bits;
        const int shift = q - k;
        const std::uint64_t* power = powers_of_five[i];
        vr = multiply_shift(mv, power, shift);
        vp = multiply_shift(mv + 2, power, shift);
        vm = multiply_shift(mv - 1 - static_cast<std::uint64_t>(mm_shift), power, shift);
        if (q <= 1) {
            // mv has at least q trailing zero bits, so vr is exact.
            vr_trailing_zeros = true;
            if (accept_bounds) {
                vm_trailing_zeros = mm_shift == 1;
            } else {
                --vp;
            }
        } else if (q < 63) {
            vr_trailing_zeros = multiple_of_power_of_two(mv, q);
        }
    }

    // The fewest digits between the bounds, and of those the nearest to the double.
    int removed = 0;
    std::uint64_t output = 0;
    if (vm_trailing_zeros || vr_trailing_zeros) {
        int last_removed = 0;
        for (; vp / 10 > vm / 10; ++removed) {
            vm_trailing_zeros = vm_trailing_zeros && vm % 10 == 0;
            vr_trailing_zeros = vr_trailing_zeros && last_removed == 0;
            last_removed = static_cast<int>(vr % 10);
            vr /= 10;
            vp /= 10;
            vm /= 10;
        }
        if (vm_trailing_zeros) {
            for (; vm % 10 == 0; ++removed) {
                vr_trailing_zeros = vr_trailing_zeros && last_removed == 0;
                last_removed = static_cast<int>(vr % 10);
                vr /= 10;
                vp /= 10;
                vm /= 10;
            }
        }
        if (vr_trailing_zeros && last_removed == 5 && vr % 2 == 0) {
            last_removed = 4;  // exactly halfway: round to even
        }
        output = vr + ((vr == vm && (!accept_bounds || !vm_trailing_zeros)) || last_removed >= 5 ? 1 : 0);
    } else {
        bool round_up = false;
        for (; vp / 10 > vm / 10; ++removed) {
            round_up = vr % 10 >= 5;
            vr /= 10;
            vp /= 10;
            vm /= 10;
        }
        output = vr + (vr == vm || round_up ? 1 : 0);
    }
    int exponent = e10 + removed;
    // The digits without trailing zeros, as to_chars writes them.
    while (output % 10 == 0) {
        output /= 10;
        ++exponent;
    }
    return {output, exponent};
}

}  // namespace tolix::kit
