// Points and directions in the surface's local coordinates, and the four operations on them.
//
// Every operation rounds each product and sum to double in the order written: results are
// part of what hosts compare bit for bit, so nothing here may be reassociated or fused.
#pragma once

namespace tolix::optics {

struct Vector3 {
    double x;
    double y;
    double z;
};

// (a.x·b.x + a.y·b.y) + a.z·b.z
constexpr double dot(Vector3 a, Vector3 b) noexcept {
    return (a.x * b.x + a.y * b.y) + a.z * b.z;
}

// Right-handed, first operand on the left: swapping the operands reverses a ridge.
constexpr Vector3 cross(Vector3 a, Vector3 b) noexcept {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

constexpr Vector3 scale(Vector3 v, double s) noexcept {
    return {v.x * s, v.y * s, v.z * s};
}

// a − b
constexpr Vector3 difference(Vector3 a, Vector3 b) noexcept {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

}  // namespace tolix::optics
