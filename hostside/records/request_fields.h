// Which bytes of the host's records each request may write: the one table that every check
// on the host's side reads (the write-discipline checker, the conformance table's checks and
// the entry tests). A byte a request does not own must come back as the host left it.
//
//   Describe, NameParameter, NameExtra  the text answer from offset 168, its zero included
//   Sag                                 sag_primary and sag_secondary
//   TraceFlat, Trace                    position, direction, normal and path length; a miss
//                                       nothing
//   Index                               refr_index and the gradient
//   Defaults                            the param and extra entries within the bounds the
//                                       host gave (param never past its last entry)
//   any other code                      nothing
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include <tolix/host_records.h>

namespace tolix::request_fields {

// Bytes [begin, end) of a record.
struct Span {
    std::size_t begin;
    std::size_t end;

    constexpr bool holds(std::size_t offset) const noexcept { return begin <= offset && offset < end; }
    constexpr std::size_t size() const noexcept { return end - begin; }
};

inline constexpr Span nothing{0, 0};
inline constexpr Span trace_fields{offsetof(RayData, pos_x), offsetof(RayData, sag_primary)};
inline constexpr Span sag_fields{offsetof(RayData, sag_primary), offsetof(RayData, refr_index)};
inline constexpr Span index_fields{offsetof(RayData, refr_index), offsetof(RayData, unused_128)};
// Within the trace fields: what total internal reflection leaves as it came.
inline constexpr Span direction_fields{offsetof(RayData, dir_x), offsetof(RayData, normal_x)};
// A text answer starts here and is as long as the answer and its terminating zero.
inline constexpr std::size_t text_offset = offsetof(RayData, text);

// What a request answers with, and so which bytes it owns.
enum class Fields {
    nothing,  // an unknown code: no byte
    text,     // the text from text_offset
    sag,      // sag_fields
    trace,    // trace_fields
    index,    // index_fields
    tables,   // SurfaceData's table entries (defaults_param_last, defaults_extra_last)
};

constexpr Fields fields_of(std::int32_t request) noexcept {
    switch (request) {
    case Describe:
    case NameParameter:
    case NameExtra:
        return Fields::text;
    case Sag:
        return Fields::sag;
    case TraceFlat:
    case Trace:
        return Fields::trace;
    case Index:
        return Fields::index;
    case Defaults:
        return Fields::tables;
    default:
        return Fields::nothing;
    }
}

// The RayData bytes a request owns, given the length of its text answer (for the text
// requests; ignored otherwise). Only Defaults owns any byte of SurfaceData.
constexpr Span ray_fields(std::int32_t request, std::size_t text_length = 0) noexcept {
    switch (fields_of(request)) {
    case Fields::text:
        return {text_offset, text_offset + text_length + 1};
    case Fields::sag:
        return sag_fields;
    case Fields::trace:
        return trace_fields;
    case Fields::index:
        return index_fields;
    default:
        return nothing;
    }
}

// The last entry of each table that Defaults clears, inclusive: -1 and below clear nothing;
// param stops at its last entry, extra at the host's bound alone (the module cannot know how
// long the host made its extra table).
constexpr std::int64_t defaults_param_last(std::int32_t param_last) noexcept {
    return std::min<std::int64_t>(param_last, TOLIX_PARAM_ENTRIES - 1);
}
constexpr std::int64_t defaults_extra_last(std::int32_t extra_last) noexcept { return extra_last; }

// The offsets of table entries, as Defaults writes them.
constexpr std::size_t param_entry(std::int64_t i) noexcept {
    return offsetof(SurfaceData, param) + sizeof(double) * static_cast<std::size_t>(i);
}
constexpr std::size_t extra_entry(std::int64_t i) noexcept {
    return offsetof(SurfaceData, extra) + sizeof(double) * static_cast<std::size_t>(i);
}

}  // namespace tolix::request_fields
