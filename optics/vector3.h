// Points and directions in the surface's local coordinates, and the operations on them.
//
// `Vec3` is generic over its element: a double (a `Vector3`), or a vector of doubles that
// holds one facet per lane (optics/lanes.h), so that the facet kernel is written once and
// each lane is the operation a lone double would get. Every operation rounds each product
// and sum to the element in the order written: results are part of what hosts compare bit
// for bit, so nothing here may be reassociated or fused. Always inlined, so that no copy
// compiled for one instruction set stands in for another's (optics/facet_kernel_avx2.cpp).
#pragma once

#include <type_traits>

namespace tolix::optics {

template <class T>
struct Vec3 {
    T x;
    T y;
    T z;
};

using Vector3 = Vec3<double>;

// (a.x·b.x + a.y·b.y) + a.z·b.z
template <class T>
[[gnu::always_inline]] constexpr T dot(Vec3<T> a, Vec3<T> b) noexcept {
    return (a.x * b.x + a.y * b.y) + a.z * b.z;
}

// Right-handed, first operand on the left: swapping the operands reverses a ridge.
template <class T>
[[gnu::always_inline]] constexpr Vec3<T> cross(Vec3<T> a, Vec3<T> b) noexcept {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

template <class T>
[[gnu::always_inline]] constexpr Vec3<T> scale(Vec3<T> v, std::type_identity_t<T> s) noexcept {
    return {v.x * s, v.y * s, v.z * s};
}

// a − b
template <class T>
[[gnu::always_inline]] constexpr Vec3<T> difference(Vec3<T> a, Vec3<T> b) noexcept {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

// Each component negated (its sign bit flipped, so +0 becomes -0).
template <class T>
[[gnu::always_inline]] constexpr Vec3<T> negation(Vec3<T> v) noexcept {
    return {-v.x, -v.y, -v.z};
}

}  // namespace tolix::optics
