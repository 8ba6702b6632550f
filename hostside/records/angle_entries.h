// Where a host puts the twelve angles: the four base angles in param[0..3], the four
// base-angle offsets in extra[1..4] and the four cross tilts in extra[5..8], in the order the
// module names them (NameParameter 0..3, NameExtra 1..8). Every program on the host's side
// fills and reads the angles through this table: the test buffers, the checks, the tools'
// host session. The module reads them on its own, and the plain reference too, so that the
// checks compare three readings, not one.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>

#include <tolix/host_records.h>

#include "hostside/records/record_bytes.h"
#include "hostside/records/request_fields.h"

namespace tolix::angle_entries {

enum class HostTable { param, extra };

// "param" or "extra", as a host's documentation names the tables.
constexpr const char* table_name(HostTable table) noexcept { return table == HostTable::param ? "param" : "extra"; }

// Which of the three arrays of four an angle belongs to.
enum class AngleKind { base_angle, base_offset, cross_tilt };

struct AngleEntry {
    AngleKind kind;
    std::size_t facet;  // 0 to 3, for facets 1 to 4
    HostTable table;
    int entry;          // its index in the table
};

inline constexpr std::size_t angle_count = 12;

// The first entry of each kind; the facets follow it in their order.
constexpr AngleEntry first_entry(AngleKind kind) noexcept {
    switch (kind) {
    case AngleKind::base_angle:
        return {kind, 0, HostTable::param, 0};
    case AngleKind::base_offset:
        return {kind, 0, HostTable::extra, 1};
    case AngleKind::cross_tilt:
        return {kind, 0, HostTable::extra, 5};
    }
    return {kind, 0, HostTable::param, 0};
}

// The twelve in the module's order: Angle B1..B4, Angle dB1..dB4, Angle dT1..dT4.
inline constexpr std::array<AngleEntry, angle_count> twelve = [] {
    std::array<AngleEntry, angle_count> entries{};
    const AngleKind kinds[3] = {AngleKind::base_angle, AngleKind::base_offset, AngleKind::cross_tilt};
    for (std::size_t i = 0; i < angle_count; ++i) {
        AngleEntry e = first_entry(kinds[i / 4]);
        e.facet = i % 4;
        e.entry += static_cast<int>(i % 4);
        entries[i] = e;
    }
    return entries;
}();

// Its byte offset in the host's SurfaceData.
constexpr std::size_t byte_offset(const AngleEntry& e) noexcept {
    return e.table == HostTable::param ? request_fields::param_entry(e.entry) : request_fields::extra_entry(e.entry);
}

// The twelve values in the module's order.
using TwelveAngles = std::array<double, angle_count>;

// The twelve of a record of angles with three arrays of four (base_angle, base_offset,
// cross_tilt, index 0 for facet 1), and such a record from the twelve.
template <class Angles>
constexpr TwelveAngles twelve_of(const Angles& a) noexcept {
    TwelveAngles values{};
    for (std::size_t i = 0; i < angle_count; ++i) {
        const AngleEntry& e = twelve[i];
        values[i] = e.kind == AngleKind::base_angle    ? a.base_angle[e.facet]
                    : e.kind == AngleKind::base_offset ? a.base_offset[e.facet]
                                                       : a.cross_tilt[e.facet];
    }
    return values;
}

template <class Angles>
constexpr Angles angles_of(const TwelveAngles& values) noexcept {
    Angles a{};
    for (std::size_t i = 0; i < angle_count; ++i) {
        const AngleEntry& e = twelve[i];
        auto& kind = e.kind == AngleKind::base_angle    ? a.base_angle
                     : e.kind == AngleKind::base_offset ? a.base_offset
                                                        : a.cross_tilt;
        kind[e.facet] = values[i];
    }
    return a;
}

// Puts the twelve into a host's SurfaceData held as bytes, or reads them from it.
inline void put_angles(record_bytes::Record& surface, const TwelveAngles& values) {
    for (std::size_t i = 0; i < angle_count; ++i) {
        record_bytes::put_field<double>(surface, byte_offset(twelve[i]), values[i]);
    }
}

// The same into a host's SurfaceData of the full layout, which holds extra[0..8].
inline void put_angles(SurfaceData& surface, const TwelveAngles& values) noexcept {
    auto* bytes = reinterpret_cast<unsigned char*>(&surface);
    for (std::size_t i = 0; i < angle_count; ++i) {
        std::memcpy(bytes + byte_offset(twelve[i]), &values[i], sizeof(double));
    }
}

inline TwelveAngles angles_in(const SurfaceData& surface) noexcept {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&surface);
    TwelveAngles values{};
    for (std::size_t i = 0; i < angle_count; ++i) {
        std::memcpy(&values[i], bytes + byte_offset(twelve[i]), sizeof(double));
    }
    return values;
}

inline TwelveAngles angles_in(const record_bytes::Record& surface) {
    TwelveAngles values{};
    for (std::size_t i = 0; i < angle_count; ++i) {
        values[i] = record_bytes::get_field<double>(surface, byte_offset(twelve[i]));
    }
    return values;
}

}  // namespace tolix::angle_entries
