// A case put to the module as a minimal host would: records allocated at exactly the size
// such a host uses, so that AddressSanitizer sees a single byte read or written past them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <tolix/host_records.h>

#include "hostside/checks/surface_case.h"
#include "hostside/checks/write_discipline.h"

namespace tolix::hostcheck {

// Offsets 0 to 178: the fields and the 11-byte text buffer the longest answer needs.
inline constexpr std::size_t ray_record_bytes = offsetof(RayData, text) + 11;

// Through extra[extra_last], and never short of extra[8], which every call reads. The
// param table is always whole: the module clears at most up to its last entry.
std::size_t surface_record_bytes(std::int32_t extra_last);

// The records as the host fills them before the call.
RecordBytes host_records(const SurfaceCase& c);

struct CallOutcome {
    RecordBytes before;
    RecordBytes after;
    std::int32_t result = 0;
    std::vector<std::size_t> guard_bytes_changed;  // in the misalignment bytes ahead of either record
    // The plain reference's answer to the same records, with its generator where the module's
    // is: for Sag, TraceFlat and Trace the module's answer must be this one.
    RecordBytes plain_after;
    std::int32_t plain_result = 0;
};

// Where the case's warm-up calls and the call itself run. On a fresh thread the generator
// starts from its fixed state, so the jitter depends on the case alone; on the calling
// thread it goes on from that thread's earlier calls, and no thread is created.
//
// The plain reference's generator follows the module's of the thread the calls run on: on
// the calling thread that holds while every call the thread has made went through
// call_module (the fuzzer's thread, or a thread started for the checks).
enum class CallThread { fresh, current };

CallOutcome call_module(const SurfaceCase& c, CallThread thread = CallThread::fresh);

// Every rule the call broke: the write discipline, and for Sag, TraceFlat and Trace any
// difference from the plain reference's answer. Empty when there is none.
std::vector<std::string> check_outcome(const CallOutcome& outcome);

// The call and every rule it broke; empty when it kept to its fields.
std::vector<std::string> check_case(const SurfaceCase& c, CallThread thread = CallThread::fresh);

}  // namespace tolix::hostcheck
