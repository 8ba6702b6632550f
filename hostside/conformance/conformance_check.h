// Running the shared table through an entry point, and what every answer must satisfy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <tolix/host_records.h>

#include "hostside/buffers/host_buffers.h"
#include "hostside/conformance/conformance_cases.h"

namespace tolix::conformance {

// The result of one call and both records, byte for byte, as the host got them back.
struct Answer {
    std::int32_t result = 0;
    std::vector<unsigned char> ray;
    std::vector<unsigned char> surface;
};

// The records a host fills for the case: the fill pattern wherever the case sets nothing.
testing::HostBuffers host_buffers_for(const ConformanceCase& c);

// Calls entry(RayData*, SurfaceData*) once for each case, in order, on the calling thread.
template <class Entry>
std::vector<Answer> run_cases(Entry&& entry) {
    std::vector<Answer> answers;
    for (const ConformanceCase& c : conformance_cases()) {
        testing::HostBuffers host = host_buffers_for(c);
        const std::int32_t result = entry(host.ray_record(), host.surface_record());
        answers.push_back({result, std::move(host.ray), std::move(host.surface)});
    }
    return answers;
}

// What is wrong with the answer to case `index` when it was that thread's call `index`
// (empty when nothing is): the result, every byte written and every byte left alone.
std::vector<std::string> check_answer(std::size_t index, const Answer& got);

// Whether the retry of case `index` (a needs_retry case) meets a facet at that call.
bool retry_hits(std::size_t index);

}  // namespace tolix::conformance
