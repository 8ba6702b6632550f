/*
 * Puts questions to the surface module through two byte buffers that live as long as the session.
 * Each question writes its inputs into them and goes through ask, which adds the request code and
 * item and makes the module call; the answer is then read from the fields that call left behind.
 * Angles and indices stay in the surface record from one question to the next, so they must be set
 * before the question that depends on them.
 */
#include "tools/kit/host_session.h"

#include <cstring>

#include <tolix/host_records.h>
#include <tolix/surface_export.h>

#include "hostside/records/angle_entries.h"
#include "hostside/records/record_bytes.h"
#include "hostside/records/request_fields.h"

namespace tolix::kit {

namespace {

// Room for every answer the module gives, and more.
constexpr std::size_t text_bytes = 64;
// The record ends 64 bytes into its text field. text_answer limits its search with the same
// constant, so a text without a terminator is still read inside the buffer.
constexpr std::size_t ray_record_bytes = offsetof(RayData, text) + text_bytes;
// The extra table holds entries 0..8: the surface uses no more.
constexpr std::size_t extra_entries = TOLIX_EXTRA_USED_ENTRIES;
// Entry number extra_entries is one past the last used, so the record ends where that entry would
// begin.
constexpr std::size_t surface_record_bytes = request_fields::extra_entry(extra_entries);

}  // namespace

TableEntry angle_table_entry(std::size_t kind, std::size_t k) {
    // Four facets to a kind: kind 1, facet 2 gives 1 * 4 + 2 = 6. The remainders keep the index
    // within 0 to 11, so kind 3 wraps to kind 0.
    const angle_entries::AngleEntry& e = angle_entries::twelve[(kind % 3) * 4 + k % 4];
    return {angle_entries::table_name(e.table), e.entry};
}

HostSession::HostSession() : ray_(ray_record_bytes, 0), surface_(surface_record_bytes, 0) {
    record_bytes::put_field<std::int32_t>(surface_, offsetof(SurfaceData, param_last), 3);
    // The field takes the highest index, not the count, hence the minus one.
    record_bytes::put_field<std::int32_t>(surface_, offsetof(SurfaceData, extra_last), static_cast<std::int32_t>(extra_entries) - 1);
    record_bytes::put_field<std::int32_t>(surface_, offsetof(SurfaceData, fail_code), trace_fail_code);
}

std::int32_t HostSession::ask(std::int32_t request, std::int32_t item) {
    record_bytes::put_field<std::int32_t>(surface_, offsetof(SurfaceData, request), request);
    record_bytes::put_field<std::int32_t>(surface_, offsetof(SurfaceData, item_index), item);
    // The module reads and writes single fields; the records need no alignment of their own.
    return UserDefinedSurface3(reinterpret_cast<RayData*>(ray_.data()),
                               reinterpret_cast<SurfaceData*>(surface_.data()));
}

std::string HostSession::text_answer() const {
    const char* text = reinterpret_cast<const char*>(ray_.data() + offsetof(RayData, text));
    return std::string(text, strnlen(text, text_bytes));
}

void HostSession::reset_to_defaults() { ask(Defaults, 0); }

const SurfaceAngles& HostSession::module_defaults() {
    // The first call runs the Defaults request on this session's own surface record, so angles set
    // before it are replaced; later calls return the kept copy and leave the record alone.
    if (!defaults_) {
        reset_to_defaults();
        defaults_ = angles();
    }
    return *defaults_;
}

std::string HostSession::describe(std::int32_t item) {
    ray_[offsetof(RayData, text)] = 0;  // Describe leaves the text alone for items it does not know
    ask(Describe, item);
    return text_answer();
}

std::string HostSession::parameter_name(std::int32_t entry) {
    ask(NameParameter, entry);
    return text_answer();
}

std::string HostSession::extra_name(std::int32_t entry) {
    ask(NameExtra, entry);
    return text_answer();
}

SurfaceAngles HostSession::angles() const {
    return angle_entries::angles_of<SurfaceAngles>(angle_entries::angles_in(surface_));
}

void HostSession::set_angles(const SurfaceAngles& angles) {
    angle_entries::put_angles(surface_, angle_entries::twelve_of(angles));
}

void HostSession::set_indices(double before, double after) {
    record_bytes::put_field<double>(surface_, offsetof(SurfaceData, index_before), before);
    record_bytes::put_field<double>(surface_, offsetof(SurfaceData, index_after), after);
}

double HostSession::index_answer() {
    ask(Index, 0);
    return record_bytes::get_field<double>(ray_, offsetof(RayData, refr_index));
}

// Writes three doubles in a row from the offset of the x field, so y and z must follow x at 8 and
// 16 bytes.
void HostSession::put_ray_vector(std::size_t offset, Vec3 v) {
    record_bytes::put_field<double>(ray_, offset, v.x);
    record_bytes::put_field<double>(ray_, offset + 8, v.y);
    record_bytes::put_field<double>(ray_, offset + 16, v.z);
}

Vec3 HostSession::ray_vector(std::size_t offset) const {
    return {record_bytes::get_field<double>(ray_, offset), record_bytes::get_field<double>(ray_, offset + 8), record_bytes::get_field<double>(ray_, offset + 16)};
}

TraceAnswer HostSession::trace(Vec3 start, Vec3 direction) {
    put_ray_vector(offsetof(RayData, pos_x), start);
    put_ray_vector(offsetof(RayData, dir_x), direction);
    TraceAnswer answer{};
    answer.result = ask(Trace, 0);
    // Position and direction come back in the fields that held the start and the incoming
    // direction, so both inputs are written afresh for each trace.
    answer.position = ray_vector(offsetof(RayData, pos_x));
    answer.normal = ray_vector(offsetof(RayData, normal_x));
    answer.direction = ray_vector(offsetof(RayData, dir_x));
    answer.path_length = record_bytes::get_field<double>(ray_, offsetof(RayData, path_length));
    return answer;
}

double HostSession::sag(double x, double y) {
    put_ray_vector(offsetof(RayData, pos_x), {x, y, 0.0});
    put_ray_vector(offsetof(RayData, dir_x), {0.0, 0.0, 1.0});
    ask(Sag, 0);
    return record_bytes::get_field<double>(ray_, offsetof(RayData, sag_primary));
}

}  // namespace tolix::kit
