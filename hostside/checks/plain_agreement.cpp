/*
 * Compares two answers to the same records and describes each kind of difference in text. The
 * result comes first, then the leading doubles of the ray record one by one, then the remaining
 * bytes of both records. Equal sizes are a precondition of everything after the first check,
 * because the loops take their bounds from one side and index both.
 */
#include "hostside/checks/plain_agreement.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include <tolix/host_records.h>

namespace tolix::hostcheck {

namespace {

// The doubles a Sag or a trace may write: position, direction, normal, path length and the
// two sags, offsets 0 to 95.
constexpr std::size_t written_doubles_end = offsetof(RayData, refr_index);

// Copies the bytes out because a byte vector holds no double objects to point at; the bit pattern
// is kept, NaN payloads included.
double double_at(const std::vector<unsigned char>& record, std::size_t offset) {
    double v;
    std::memcpy(&v, record.data() + offset, sizeof v);
    return v;
}

// Stops at the first differing byte, so a record adds at most one line: if bytes 100 and 140 both
// differ, only 100 is named.
void compare_bytes(const char* record, const std::vector<unsigned char>& got, const std::vector<unsigned char>& want,
                   std::size_t from, std::vector<std::string>& lines) {
    for (std::size_t i = from; i < got.size(); ++i) {
        if (got[i] != want[i]) {
            lines.push_back(std::string(record) + " offset " + std::to_string(i) + " is " + std::to_string(got[i]) +
                            ", the plain reference's " + std::to_string(want[i]));
            return;
        }
    }
}

}  // namespace

std::vector<std::string> plain_differences(const RecordBytes& after, std::int32_t result, const RecordBytes& plain_after,
                                           std::int32_t plain_result) {
    std::vector<std::string> lines;
    if (after.ray.size() != plain_after.ray.size() || after.surface.size() != plain_after.surface.size()) {
        lines.push_back("the records differ in size from the plain reference's");
        return lines;
    }
    if (result != plain_result) {
        lines.push_back("result " + std::to_string(result) + ", the plain reference's " + std::to_string(plain_result));
    }
    for (std::size_t offset = 0; offset < written_doubles_end; offset += sizeof(double)) {
        const double got = double_at(after.ray, offset);
        const double want = double_at(plain_after.ray, offset);
        if (std::isnan(got) && std::isnan(want)) {
            continue;
        }
        // Comparing bits rather than values makes +0 and -0 differ, which == would let pass. The
        // line prints with %a, whose hexadecimal form shows even a difference in the last bit.
        if (std::memcmp(&got, &want, sizeof got) != 0) {
            char text[120];
            std::snprintf(text, sizeof text, "RayData offset %zu holds %a, the plain reference's %a", offset, got, want);
            lines.emplace_back(text);
        }
    }
    compare_bytes("RayData", after.ray, plain_after.ray, written_doubles_end, lines);
    compare_bytes("SurfaceData", after.surface, plain_after.surface, 0, lines);
    return lines;
}

}  // namespace tolix::hostcheck
