// The two records as a host fills them: raw byte buffers, fields set at their offsets.
//
// Every byte starts as a fill pattern, so a test can snapshot the buffers, call the
// module and see exactly which bytes it wrote.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <tolix/host_records.h>

#include "hostside/records/angle_entries.h"
#include "hostside/records/record_bytes.h"
#include "hostside/records/request_fields.h"
#include "optics/facet_model.h"
#include "optics/vector3.h"

namespace tolix::testing {

// Not zero, so a field nobody set does not pass for a cleared one: an untouched int32 reads as
// 0xA5A5A5A5, a negative number. A call that happens to write A5 over A5 leaves no trace.
inline constexpr unsigned char fill_byte = 0xA5;

// Enough RayData for the fields and a 64-byte text buffer.
inline constexpr std::size_t ray_bytes = offsetof(RayData, text) + 64;

// Owns both records as plain bytes, so copying the struct takes a full snapshot. Fields that no
// setter touched keep the fill pattern.
struct HostBuffers {
    std::vector<unsigned char> ray;
    std::vector<unsigned char> surface;

    // The offset of entry n serves as the buffer size, so the surface ends right after entry n -
    // 1. The default 16 leaves room for extras 0 to 15, and extra_last can then be at most 15.
    explicit HostBuffers(std::size_t extra_entries = 16)
        : ray(ray_bytes, fill_byte), surface(request_fields::extra_entry(static_cast<std::int64_t>(extra_entries)), fill_byte) {}

    // Both pointers look into the vectors' storage, so they are good only while the buffers live
    // and are not resized.
    RayData* ray_record() { return reinterpret_cast<RayData*>(ray.data()); }
    SurfaceData* surface_record() { return reinterpret_cast<SurfaceData*>(surface.data()); }

    void set_request(std::int32_t request, std::int32_t item_index = 0) {
        record_bytes::put_field<std::int32_t>(surface, offsetof(SurfaceData, request), request);
        record_bytes::put_field<std::int32_t>(surface, offsetof(SurfaceData, item_index), item_index);
    }
    void set_fail_code(std::int32_t code) { record_bytes::put_field<std::int32_t>(surface, offsetof(SurfaceData, fail_code), code); }
    // Both are last indices, not counts: 3 covers parameters 0 to 3.
    void set_bounds(std::int32_t param_last, std::int32_t extra_last) {
        record_bytes::put_field<std::int32_t>(surface, offsetof(SurfaceData, param_last), param_last);
        record_bytes::put_field<std::int32_t>(surface, offsetof(SurfaceData, extra_last), extra_last);
    }
    void set_indices(double before, double after) {
        record_bytes::put_field<double>(surface, offsetof(SurfaceData, index_before), before);
        record_bytes::put_field<double>(surface, offsetof(SurfaceData, index_after), after);
    }
    void set_param(std::size_t i, double v) { record_bytes::put_field<double>(surface, param_offset(i), v); }
    void set_extra(std::size_t i, double v) { record_bytes::put_field<double>(surface, extra_offset(i), v); }
    double param(std::size_t i) const { return record_bytes::get_field<double>(surface, param_offset(i)); }
    double extra(std::size_t i) const { return record_bytes::get_field<double>(surface, extra_offset(i)); }

    void set_angles(const optics::PyramidAngles& a) { angle_entries::put_angles(surface, angle_entries::twelve_of(a)); }
    // Sets start and direction only; the normal, path length and later fields keep what they held.
    // The direction is stored as given, without being scaled to unit length.
    void set_ray(optics::Vector3 start, optics::Vector3 direction) {
        record_bytes::put_field<double>(ray, offsetof(RayData, pos_x), start.x);
        record_bytes::put_field<double>(ray, offsetof(RayData, pos_y), start.y);
        record_bytes::put_field<double>(ray, offsetof(RayData, pos_z), start.z);
        record_bytes::put_field<double>(ray, offsetof(RayData, dir_x), direction.x);
        record_bytes::put_field<double>(ray, offsetof(RayData, dir_y), direction.y);
        record_bytes::put_field<double>(ray, offsetof(RayData, dir_z), direction.z);
    }
    double ray_field(std::size_t offset) const { return record_bytes::get_field<double>(ray, offset); }
    // Reads three doubles in a row, so the offset must be that of an x component. Offset 24,
    // dir_x, reads 24, 32 and 40.
    optics::Vector3 ray_vector(std::size_t offset) const {
        return {record_bytes::get_field<double>(ray, offset), record_bytes::get_field<double>(ray, offset + 8), record_bytes::get_field<double>(ray, offset + 16)};
    }
    // Reads up to the first zero byte, so a terminated text must be in the buffer; the fill
    // pattern contains no zero.
    std::string text() const {
        return std::string(reinterpret_cast<const char*>(ray.data() + offsetof(RayData, text)));
    }

private:
    static std::size_t param_offset(std::size_t i) { return request_fields::param_entry(static_cast<std::int64_t>(i)); }
    static std::size_t extra_offset(std::size_t i) { return request_fields::extra_entry(static_cast<std::int64_t>(i)); }
};

// The default pyramid: base angles 10, offsets and cross tilts 0.
inline optics::PyramidAngles default_angles() {
    return {{10.0, 10.0, 10.0, 10.0}, {0.0, 0.0, 0.0, 0.0}, {0.0, 0.0, 0.0, 0.0}};
}

inline optics::PyramidAngles uniform_base_angles(double degrees) {
    return {{degrees, degrees, degrees, degrees}, {0.0, 0.0, 0.0, 0.0}, {0.0, 0.0, 0.0, 0.0}};
}

// A host's records with the default pyramid and a ray from `start` along `direction`.
inline HostBuffers host_with_ray(optics::Vector3 start, optics::Vector3 direction,
                                 const optics::PyramidAngles& angles = default_angles()) {
    // The request is left at the fill pattern, so the caller still has to use set_request before
    // making a call.
    HostBuffers host;
    host.set_angles(angles);
    host.set_ray(start, direction);
    host.set_indices(1.0, 1.5);
    // Nonzero and not its own negation, so a miss (1), total internal reflection (-1) and a hit
    // (0) give three different results.
    host.set_fail_code(1);
    // Covers parameters 0 to 3 and extras 0 to 8, within the sixteen extras a default HostBuffers
    // has.
    host.set_bounds(3, 8);
    return host;
}

// Byte offsets at which two buffers differ.
inline std::vector<std::size_t> changed_offsets(const std::vector<unsigned char>& before,
                                                const std::vector<unsigned char>& after) {
    // Offsets come out in ascending order. Only the common length is compared, so a difference in
    // size does not show, nor does a byte rewritten with its old value.
    std::vector<std::size_t> changed;
    for (std::size_t i = 0; i < before.size() && i < after.size(); ++i) {
        if (before[i] != after[i]) {
            changed.push_back(i);
        }
    }
    return changed;
}

// Lets a test compare doubles exactly: +0 and -0 differ, and a NaN equals one with the same
// payload.
inline std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

}  // namespace tolix::testing
