// Single fields of the host's records, read and written at their byte offsets.
//
// Nothing here dereferences a whole record or assumes its alignment: a host may hand in a
// record shorter than sizeof (an 11-byte text buffer, an extra table of its own length)
// and at any address.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include <tolix/host_records.h>

namespace tolix::surface {

inline double load_double(const void* record, std::size_t offset) noexcept {
    double value;
    std::memcpy(&value, static_cast<const unsigned char*>(record) + offset, sizeof value);
    return value;
}

inline void store_double(void* record, std::size_t offset, double value) noexcept {
    std::memcpy(static_cast<unsigned char*>(record) + offset, &value, sizeof value);
}

inline std::int32_t load_int32(const void* record, std::size_t offset) noexcept {
    std::int32_t value;
    std::memcpy(&value, static_cast<const unsigned char*>(record) + offset, sizeof value);
    return value;
}

inline constexpr std::size_t table_entry_size = sizeof(double);

inline constexpr std::size_t param_entry(std::size_t i) noexcept {
    return offsetof(SurfaceData, param) + table_entry_size * i;
}

inline constexpr std::size_t extra_entry(std::size_t i) noexcept {
    return offsetof(SurfaceData, extra) + table_entry_size * i;
}

}  // namespace tolix::surface
