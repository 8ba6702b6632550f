// What the facet kernel needs of its element beyond + - * / and the comparisons: the few
// lane operations that have no portable spelling, for two or four doubles side by side (one
// facet to a lane), the two widths the kernel is compiled for (optics/kernel_variants.cpp).
//
// Internal to optics/. Each lane of a vector is the IEEE 754 operation a lone double gets
// (no fused multiply-add under -ffp-contract=off), so a lane gives exactly the bits of the
// scalar operation; selections move bits, they never compute them. Double4 is only for code
// compiled for AVX2 (optics/facet_kernel_avx2.cpp).
#pragma once

#include <cmath>
#include <cstdint>

#include "optics/vector3.h"

namespace tolix::optics::lanes {

typedef double Double2 __attribute__((vector_size(16)));
typedef double Double4 __attribute__((vector_size(32)));

template <class L>
inline constexpr int width = static_cast<int>(sizeof(L) / sizeof(double));

// What a comparison gives: each lane all ones or all zeros.
template <class L>
using Mask = decltype(L{} < L{});

#define TOLIX_LANES_INLINE [[gnu::always_inline]] inline
#define TOLIX_LANES_LAMBDA __attribute__((always_inline))

// x in every lane, copied (adding x to zeros would turn -0 into +0).
template <class L>
TOLIX_LANES_INLINE L every(double x) noexcept {
    if constexpr (width<L> == 2) {
        return L{x, x};
    } else {
        return L{x, x, x, x};
    }
}

template <class L>
TOLIX_LANES_INLINE Vec3<L> every(Vector3 v) noexcept {
    return {every<L>(v.x), every<L>(v.y), every<L>(v.z)};
}

// Lane i holds v[first + i]: facets first + 1 to first + width of a row of four.
template <class L>
TOLIX_LANES_INLINE L load(const double (&v)[4], int first) noexcept {
    if constexpr (width<L> == 2) {
        return L{v[first], v[first + 1]};
    } else {
        static_cast<void>(first);  // 0: the four facets in one vector
        return L{v[0], v[1], v[2], v[3]};
    }
}

// v[first + i] := lane i: the inverse of load.
// One store of the whole vector: a load of the same lanes is then served from it.
template <class L>
TOLIX_LANES_INLINE void store(double (&v)[4], int first, L value) noexcept {
    __builtin_memcpy(v + first, &value, sizeof value);
}

// Lane i of v.
template <class L>
TOLIX_LANES_INLINE double lane(const L& v, int i) noexcept {
    return v[i];
}

// The bits of `yes` where the mask is set, else those of `no`.
template <class L>
TOLIX_LANES_INLINE L select(Mask<L> mask, L yes, L no) noexcept {
    return reinterpret_cast<L>((mask & reinterpret_cast<Mask<L>>(yes)) | (~mask & reinterpret_cast<Mask<L>>(no)));
}

template <class L>
TOLIX_LANES_INLINE Vec3<L> select(Mask<L> mask, Vec3<L> yes, Vec3<L> no) noexcept {
    return {select<L>(mask, yes.x, no.x), select<L>(mask, yes.y, no.y), select<L>(mask, yes.z, no.z)};
}

// The mask with every lane unset, and a mask's complement.
template <class L>
TOLIX_LANES_INLINE Mask<L> none() noexcept {
    return Mask<L>{};
}

template <class L>
TOLIX_LANES_INLINE Mask<L> complement(Mask<L> mask) noexcept {
    return ~mask;
}

// Bit i set where lane i of the mask is set.
template <class L>
TOLIX_LANES_INLINE unsigned bits(Mask<L> mask) noexcept {
    // Where the instruction set has it, the sign bits in one instruction: a comparison sets
    // the sign bit together with every other bit of its lane.
#if defined(__SSE2__)
    if constexpr (width<L> == 2) {
        return static_cast<unsigned>(__builtin_ia32_movmskpd(reinterpret_cast<Double2>(mask)));
    } else
#endif
#if defined(__AVX__)
    if constexpr (width<L> == 4) {
        return static_cast<unsigned>(__builtin_ia32_movmskpd256(reinterpret_cast<Double4>(mask)));
    } else
#endif
    {
        unsigned b = 0;
        for (int i = 0; i < width<L>; ++i) {
            b |= static_cast<unsigned>(mask[i] & 1) << i;
        }
        return b;
    }
}

// |x| in every lane: the sign bit cleared, as fabs does.
template <class L>
TOLIX_LANES_INLINE L magnitude(L x) noexcept {
    const Mask<L> sign = reinterpret_cast<Mask<L>>(every<L>(-0.0));
    return reinterpret_cast<L>(reinterpret_cast<Mask<L>>(x) & ~sign);
}

// The correctly rounded square root in every lane, of lanes that are never negative (the
// callers see to it), so the C library's error handling never has anything to do.
template <class L>
TOLIX_LANES_INLINE L root(L x) noexcept {
#if defined(__SSE2__)
    if constexpr (width<L> == 2) {
        return __builtin_ia32_sqrtpd(x);
    } else
#endif
#if defined(__AVX__)
    if constexpr (width<L> == 4) {
        return __builtin_ia32_sqrtpd256(x);
    } else
#endif
    {
        for (int i = 0; i < width<L>; ++i) {
            x[i] = std::sqrt(x[i]);
        }
        return x;
    }
}

// Facet k + 1 is the first facet whose bit is set; 4 when none is.
TOLIX_LANES_INLINE int first_set(unsigned facet_bits) noexcept {
    return __builtin_ctz(facet_bits | 16u);
}

}  // namespace tolix::optics::lanes
