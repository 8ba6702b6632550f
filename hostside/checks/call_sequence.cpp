/*
 * Replays a host's run of calls from a compact byte form and stops at the first one that breaks a
 * rule. decode_sequence and encode_sequence share one layout, a case followed by fixed-size steps,
 * and check_sequence passes the result to run on the caller's thread or a new one. run holds the
 * current angles of every pyramid: a step alters one of them, step_pyramids says which are called,
 * and the angles a call leaves in the host's table become that pyramid's. The pyramid, change,
 * angle and request bytes are reduced by remainder, so every byte value is a usable choice.
 */
#include "hostside/checks/call_sequence.h"

#include <bit>
#include <thread>

#include <tolix/host_records.h>

#include "hostside/records/angle_entries.h"

namespace tolix::hostcheck {

namespace {

// Base angles, offsets, cross tilts, as the host's tables hold them.
using Angles = angle_entries::TwelveAngles;

constexpr std::uint64_t sign_bit = std::uint64_t{1} << 63;

double changed(double angle, AngleChange change, std::uint8_t value) {
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(angle);
    // Bit 7 of `value` gives the sign and its low seven bits go to bits 45 to 51 of the
    // significand. A nan_payload with value 0x81 thus gives 0xFFF0200000000001.
    const std::uint64_t sign = (value & 0x80) != 0 ? sign_bit : 0;
    // Never zero, so the exponent's all ones make a NaN and its zeros a subnormal.
    const std::uint64_t significand = (std::uint64_t{value & 0x7Fu} << 45) | 1;
    switch (change) {
    case AngleChange::none:
    case AngleChange::copy_pyramid:
        return angle;
    case AngleChange::flip_bit:
        // The remainder keeps the shift below 64; a wider shift would be undefined.
        return std::bit_cast<double>(bits ^ (std::uint64_t{1} << (value % 64)));
    case AngleChange::flip_sign:
        return std::bit_cast<double>(bits ^ sign_bit);
    case AngleChange::nan_payload:
        return std::bit_cast<double>(sign | 0x7FF0000000000000 | significand);
    case AngleChange::subnormal:
        return std::bit_cast<double>(sign | significand);
    case AngleChange::zero:
        return (value & 1) != 0 ? -0.0 : 0.0;
    }
    return angle;
}

std::int32_t request_of(StepRequest request, const SurfaceCase& first) {
    switch (request) {
    case StepRequest::trace:
        return Trace;
    case StepRequest::trace_flat:
        return TraceFlat;
    case StepRequest::sag:
        return Sag;
    case StepRequest::first_case:
        return first.request;
    case StepRequest::describe:
        return Describe;
    case StepRequest::defaults:
        return Defaults;
    case StepRequest::index:
        return Index;
    }
    return first.request;
}

std::array<double, 3> direction_of(std::uint8_t turn, const SurfaceCase& first) {
    const auto& d = first.direction;
    // Only bits 0 and 1 choose the direction; the higher bits of `turn` belong to step_pyramids.
    switch (turn % 4) {
    case 1:
        return {0.0, 0.0, 1.0};
    case 2:
        return {0.0, 0.0, -1.0};
    case 3:
        return {-d[0], -d[1], -d[2]};
    default:
        return d;
    }
}

// The call of a step, on the angles its pyramid holds now.
SurfaceCase step_case(const SurfaceCase& first, const SequenceStep& step, const Angles& angles) {
    // Each step starts from the first case again, so moves do not add up from step to step; only
    // the angles carry over.
    SurfaceCase c = first;
    c.warm_up_calls = 0;
    set_twelve_angles(c, angles);
    c.request = request_of(static_cast<StepRequest>(step.request % step_requests), first);
    // The signed byte moves the start by -2 to +1.984375 in steps of 1/64, all exact in binary.
    c.position[0] = first.position[0] + step.move_x / 64.0;
    c.position[1] = first.position[1] + step.move_y / 64.0;
    c.direction = direction_of(step.turn, first);
    return c;
}

// The twenty pyramids at the start: the first case's angles, and in each other one bit of
// them flipped.
std::array<Angles, sequence_pyramids> first_pyramids(const SurfaceCase& first) {
    std::array<Angles, sequence_pyramids> pyramids;
    pyramids.fill(twelve_angles(first));
    const std::size_t angles = pyramids[0].size();
    for (std::size_t i = 1; i < sequence_pyramids; ++i) {
        // Pyramid 1 flips bit 0 of angle 0, pyramid 12 bit 0 of angle 11, and pyramid 13 starts
        // over with bit 1 of angle 0. No two share both bit and angle, so all differ.
        double& angle = pyramids[i][(i - 1) % angles];
        angle = std::bit_cast<double>(std::bit_cast<std::uint64_t>(angle) ^ (std::uint64_t{1} << ((i - 1) / angles)));
    }
    return pyramids;
}

SequenceFindings run(const CallSequence& s) {
    SequenceFindings findings;
    std::array<Angles, sequence_pyramids> pyramids = first_pyramids(s.first);
    // The call on one pyramid, and its checks; false when it broke a rule.
    const auto call_on = [&](const SurfaceCase& c, std::size_t which) {
        // Stays on the current thread so that the whole sequence meets the state the module built
        // up in its earlier calls.
        const CallOutcome outcome = call_module(c, CallThread::current);
        // Recorded before the check, so the failing call is in the lists too and its index is the
        // size less one.
        findings.results.push_back(outcome.result);
        findings.requests.push_back(c.request);
        findings.lines = check_outcome(outcome);
        if (!findings.lines.empty()) {
            findings.call = findings.results.size() - 1;
            return false;
        }
        pyramids[which] = angle_entries::angles_in(outcome.after.surface);  // only Defaults changes them
        return true;
    };
    if (!call_on(s.first, 0)) {
        return findings;
    }
    for (const SequenceStep& step : s.steps) {
        Angles& angles = pyramids[step.pyramid % sequence_pyramids];
        const auto change = static_cast<AngleChange>(step.change % angle_changes);
        if (change == AngleChange::copy_pyramid) {
            angles = pyramids[step.value % sequence_pyramids];
        } else {
            // A reference into the stored pyramid, so the change lasts for later steps that use
            // it.
            double& angle = angles[step.angle % angles.size()];
            angle = changed(angle, change, step.value);
        }
        for (const std::size_t which : step_pyramids(step)) {
            // The angles are read afresh for each call: when a Defaults step repeats, its second
            // call already starts from what the first one left.
            if (!call_on(step_case(s.first, step, pyramids[which]), which)) {
                return findings;
            }
        }
    }
    return findings;
}

}  // namespace

std::vector<std::size_t> step_pyramids(const SequenceStep& step) {
    const std::size_t first = step.pyramid % sequence_pyramids;
    // Bits 4 and 5 hold the rounds less one, giving 1 to 4. A single call ignores them.
    const std::size_t rounds = 1 + ((step.turn >> 4) & 0x3);
    std::size_t per_round = 1;
    std::size_t cycle = 1;
    switch (static_cast<StepRun>((step.turn >> 2) & 0x3)) {
    case StepRun::once:
        return {first};
    case StepRun::repeat:
        // cycle stays 1, so i % cycle is 0 and every call falls on the step's own pyramid.
        per_round = 2;
        break;
    case StepRun::alternate:
        per_round = cycle = 2;
        break;
    case StepRun::cycle:
        per_round = cycle = (step.turn & cycle_all_bit) != 0 ? sequence_pyramids : cycle_pyramids;
        break;
    }
    std::vector<std::size_t> calls;
    // With turn 0x1C and pyramid 10, a cycle of 16 runs for two rounds: 10 to 19, then 0 to 5,
    // then the same again, 32 calls in all.
    for (std::size_t i = 0; i < rounds * per_round; ++i) {
        calls.push_back((first + i % cycle) % sequence_pyramids);
    }
    return calls;
}

std::vector<unsigned char> encode_sequence(const CallSequence& s) {
    std::vector<unsigned char> bytes = encode_case(s.first);
    for (const SequenceStep& step : s.steps) {
        // The order must match the one decode_sequence reads. Moves go out as unsigned bytes and
        // are cast back there, so -1 travels as 0xFF.
        for (const std::uint8_t b : {step.pyramid, step.change, step.angle, step.value, step.request,
                                     static_cast<std::uint8_t>(step.move_x), static_cast<std::uint8_t>(step.move_y),
                                     step.turn}) {
            bytes.push_back(b);
        }
    }
    return bytes;
}

CallSequence decode_sequence(const unsigned char* data, std::size_t size) {
    CallSequence s{decode_case(data, size), {}};
    // A step is read only when all its bytes are there: 20 bytes after the case give two steps and
    // leave four unread. Input no longer than the case gives no steps.
    for (std::size_t at = case_bytes; at + step_bytes <= size && s.steps.size() < max_steps; at += step_bytes) {
        const unsigned char* b = data + at;
        s.steps.push_back({b[0], b[1], b[2], b[3], b[4], static_cast<std::int8_t>(b[5]), static_cast<std::int8_t>(b[6]),
                           b[7]});
    }
    return s;
}

SequenceFindings check_sequence(const CallSequence& s, CallThread thread) {
    if (thread == CallThread::current) {
        return run(s);
    }
    SequenceFindings findings;
    // A new thread carries none of the caller's per-thread state. It is joined at once, so
    // `findings` is complete before it is returned and the captured references stay valid.
    std::thread([&] { findings = run(s); }).join();
    return findings;
}

}  // namespace tolix::hostcheck
