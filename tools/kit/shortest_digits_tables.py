#!/usr/bin/env python3
"""Writes shortest_digits_tables.h: the powers of five that shortest_digits.cpp multiplies
by, each as 128 bits (low, high), exact integers computed here.

  inverse[q] = floor(2^(pow5bits(q) - 1 + 125) / 5^q) + 1   for q = 0 .. 341
  power[i]   = floor(5^i * 2^(125 - pow5bits(i)))           for i = 0 .. 325

with pow5bits(e) = ((e * 1217359) >> 19) + 1, the bits of 5^e.

Usage: python3 tools/kit/shortest_digits_tables.py > tools/kit/shortest_digits_tables.h
"""


def pow5bits(e):
    return ((e * 1217359) >> 19) + 1


def shifted(value, shift):
    return value << shift if shift >= 0 else value >> -shift


def main():
    inverse = [(1 << (pow5bits(q) - 1 + 125)) // 5 ** q + 1 for q in range(342)]
    power = [shifted(5 ** i, 125 - pow5bits(i)) for i in range(326)]
    mask = (1 << 64) - 1
    print("// Written by tools/kit/shortest_digits_tables.py: the powers of five of")
    print("// shortest_digits.cpp, 128 bits each as {low, high}. Do not edit; run the script.")
    print("#pragma once")
    print()
    print("#include <cstdint>")
    print()
    print("namespace tolix::kit::shortest_digits_tables {")
    print()
    for name, table in (("inverse_powers_of_five", inverse), ("powers_of_five", power)):
        assert all(v < (1 << 128) for v in table)
        print(f"inline constexpr std::uint64_t {name}[{len(table)}][2] = {{")
        for v in table:
            print(f"    {{0x{v & mask:016x}u, 0x{v >> 64:016x}u}},")
        print("};")
        print()
    print("}  // namespace tolix::kit::shortest_digits_tables")


if __name__ == "__main__":
    main()
