// The pyramid: four plane facets through the apex, built from twelve angles in degrees.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "optics/vector3.h"

namespace tolix::optics {

// Every facet's plane passes through the apex, the origin of the surface's coordinates.
inline constexpr Vector3 apex{0.0, 0.0, 0.0};

struct Facet {
    Vector3 normal;  // unit normal of the plane, pointing towards +z for angles inside ±90°
};

struct Pyramid {
    Facet facets[4];     // facets 1 to 4, in turn counterclockwise around the apex
    double orient_sign;  // +1.0 or -1.0, chosen by facet 1's normal.x
};

// One value of each facet, facet k + 1 at index k: the layout a group of facets is loaded
// into the lanes of a vector from. No alignment is asked for beyond a double's: a thread's
// copy in a Windows DLL's TLS block is only as aligned as the loader makes it.
struct FacetRow {
    double facet[4];
};

struct FacetRows {
    FacetRow x;
    FacetRow y;
    FacetRow z;

    // Always inlined: the AVX2 kernel uses it, and no copy compiled for AVX2 may stand in for
    // the portable code's.
    [[gnu::always_inline]] Vector3 at(int k) const noexcept { return {x.facet[k], y.facet[k], z.facet[k]}; }
};

// The four facet normals as rows by component, and orient_sign: the pyramid as the facet
// kernel reads it.
struct FacetNormals {
    FacetRows normal;
    double orient_sign;
};

// The twelve angles of the host's tables, in degrees, index 0 for facet 1.
struct PyramidAngles {
    std::array<double, 4> base_angle;   // "Angle B1".."Angle B4"
    std::array<double, 4> base_offset;  // "Angle dB1".."Angle dB4"
    std::array<double, 4> cross_tilt;   // "Angle dT1".."Angle dT4"
};

// 1e-9 degrees in radians: no facet is ever tilted by less than this.
inline constexpr double angle_floor = (1e-9 / 180.0) * 3.141592654;

// Base angle plus offset in radians (each converted on its own), kept at least
// angle_floor away from zero; NaN stays NaN.
double effective_tilt(double base_angle_degrees, double base_offset_degrees) noexcept;

// The normals of build_pyramid, by rows.
FacetNormals facet_normals(const PyramidAngles& angles) noexcept;

Pyramid build_pyramid(const PyramidAngles& angles) noexcept;

// Whether all twelve angles are finite. A NaN or infinite angle leaves its facet without a
// plane and the ridges beside it without a direction: the pyramid is then not defined.
//
// On the bits, since every call asks: an exponent field of all ones (infinity or NaN) is
// the one that carries into the sign bit when its lowest bit is added; the twelve carries
// are or-ed together, in two lanes.
inline bool angles_finite(const PyramidAngles& angles) noexcept {
    typedef std::uint64_t Bits2 __attribute__((vector_size(16)));
    constexpr Bits2 exponent = {0x7FF0000000000000, 0x7FF0000000000000};
    constexpr Bits2 exponent_unit = {0x0010000000000000, 0x0010000000000000};
    Bits2 carries = {0, 0};
    const auto add_carries = [&](const std::array<double, 4>& table) {
        for (std::size_t k = 0; k < 4; k += 2) {
            Bits2 bits;
            std::memcpy(&bits, &table[k], sizeof bits);
            carries |= (bits & exponent) + exponent_unit;
        }
    };
    add_carries(angles.base_angle);
    add_carries(angles.base_offset);
    add_carries(angles.cross_tilt);
    return ((carries[0] | carries[1]) >> 63) == 0;
}

}  // namespace tolix::optics
