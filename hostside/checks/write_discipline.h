// What one call may change in the host's records, judged from a copy made before it.
//
// Each request owns a few fields: Describe and the names their text bytes from offset 168,
// Sag the two sag fields, the traces position, direction, normal and path length (and on a
// miss nothing at all), Index its four fields, Defaults the table entries within its bounds.
// Every other byte of both records, and all of SurfaceData outside Defaults, must come back
// as the host left it; the result is 0 except for a trace's fail_code or its negation.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tolix::hostcheck {

// The two records as byte strings, each exactly as long as the host allocated it.
struct RecordBytes {
    std::vector<unsigned char> ray;
    std::vector<unsigned char> surface;
};

// One line for each rule broken, naming the request and the offsets; empty when the call
// kept to its fields.
std::vector<std::string> check_write_discipline(const RecordBytes& before, const RecordBytes& after,
                                                std::int32_t result);

}  // namespace tolix::hostcheck
