// A run of calls as a host makes them on one thread, in a fixed byte layout: a first case
// (hostside/checks/surface_case.h), then steps, each one call or a run of calls made from the
// calls before it.
//
// The sequence keeps twenty pyramids, more than a thread of the module keeps: the first with
// the first case's twelve angles, each other with one bit of them flipped (pyramid i the
// lowest-but-((i - 1) / 12) bit of angle (i - 1) % 12), so that all twenty are different keys
// of nearly the same pyramid. A step picks one, may change one of its angles first (one bit
// flipped, the sign flipped, so -0 for +0, a NaN with a payload of its own, a subnormal, a zero
// of either sign, or all twelve copied from another), then makes a call on it: a trace, a
// sag, the first case's request, a text request or Defaults, with the first case's ray moved
// and perhaps turned. Its run says how many: the call once, the call repeated on the same
// pyramid, on it and the next alternately, or on it and the fifteen after it in turn (a
// system of sixteen faces traced ray by ray), or on all twenty in turn, one to four rounds
// each. After a Defaults call the pyramid holds what the call left in the host's table, as
// the host's would. Missing bytes read as zero; bytes after the last whole step are ignored.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "hostside/checks/host_call.h"
#include "hostside/checks/surface_case.h"

namespace tolix::hostcheck {

inline constexpr std::size_t sequence_pyramids = 20;
inline constexpr std::size_t step_bytes = 8;
inline constexpr std::size_t max_steps = 24;
// The longest input that means anything.
inline constexpr std::size_t max_sequence_bytes = case_bytes + max_steps * step_bytes;

enum class AngleChange : std::uint8_t {
    none,          // the same bits again
    flip_bit,      // bit `value` % 64 of the angle flipped
    flip_sign,     // the sign bit flipped: -0 for +0, -x for x
    nan_payload,   // a NaN: sign from bit 7 of `value`, payload from the rest
    subnormal,     // a subnormal: sign from bit 7 of `value`, significand from the rest
    zero,          // +0, or -0 when `value` is odd
    copy_pyramid,  // all twelve angles of pyramid `value` % sequence_pyramids
};
inline constexpr std::uint8_t angle_changes = 7;

// Which request a step makes.
enum class StepRequest : std::uint8_t { trace, trace_flat, sag, first_case, describe, defaults, index };
inline constexpr std::uint8_t step_requests = 7;

// How many calls a step makes, and on which pyramids: bits 2 and 3 of `turn`.
enum class StepRun : std::uint8_t {
    once,       // one call
    repeat,     // 2 per round, on the step's pyramid
    alternate,  // 2 per round, on it and the next in turn
    cycle,      // 16 per round (20 with bit 6 of `turn`), on it and the ones after it in turn
};
inline constexpr std::uint8_t cycle_all_bit = 0x40;
inline constexpr std::size_t cycle_pyramids = 16;

struct SequenceStep {
    std::uint8_t pyramid = 0;  // which of the six, % sequence_pyramids
    std::uint8_t change = 0;   // an AngleChange, % angle_changes
    std::uint8_t angle = 0;    // which of the twelve (base angles, offsets, cross tilts), % 12
    std::uint8_t value = 0;    // the bit, the payload or the pyramid of the change
    std::uint8_t request = 0;  // a StepRequest, % step_requests
    std::int8_t move_x = 0;    // the first case's start moved by move_x / 64 in x
    std::int8_t move_y = 0;    // and by move_y / 64 in y
    std::uint8_t turn = 0;     // bits 0-1: the first case's direction, +z, -z, or the first case's
                               // reversed; bits 2-3: the StepRun; bits 4-5: its rounds less one;
                               // bit 6: a cycle through all twenty
};

// The calls of a step, in turn: which pyramid each is made on.
std::vector<std::size_t> step_pyramids(const SequenceStep& step);

struct CallSequence {
    SurfaceCase first;
    std::vector<SequenceStep> steps;  // at most max_steps
};

std::vector<unsigned char> encode_sequence(const CallSequence& s);
CallSequence decode_sequence(const unsigned char* data, std::size_t size);

struct SequenceFindings {
    std::size_t call = 0;               // the first call that broke a rule, 0 for the first case,
                                        // counting every call of every step's run
    std::vector<std::string> lines;     // empty when every call kept every rule
    std::vector<std::int32_t> results;  // of every call made, the first case's first
    std::vector<std::int32_t> requests;  // the request of every call made
};

// Makes the calls in turn (on a new thread, or on this one, whose earlier calls must all have
// gone through call_module) and checks each as check_case does: the write discipline, and for
// Sag, TraceFlat and Trace the plain reference's answer. Stops at the first call that breaks
// a rule.
SequenceFindings check_sequence(const CallSequence& s, CallThread thread = CallThread::fresh);

}  // namespace tolix::hostcheck
