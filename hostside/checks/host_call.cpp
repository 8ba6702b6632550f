/*
 * Puts one case to the module and gathers what is needed to judge the answer. host_records lays
 * the case out as two byte images; call_module gives the module one copy in guarded heap blocks
 * and the plain reference another, runs both on the same thread and keeps the images from before
 * and after. check_outcome works from that outcome alone, so judging needs no second call. The two
 * generators must advance through the same calls in the same order, or their jitter would differ
 * and the comparison would mean nothing.
 */
#include "hostside/checks/host_call.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <thread>

#include <tolix/surface_export.h>

#include "hostside/checks/plain_agreement.h"
#include "hostside/plain/plain_reference.h"
#include "hostside/records/angle_entries.h"
#include "hostside/records/record_bytes.h"
#include "hostside/records/request_fields.h"
#include "jitter/generator.h"

namespace tolix::hostcheck {

namespace {

// One heap block per record: the guard bytes of the misalignment, then the record, and
// nothing after it.
class RecordBlock {
public:
    RecordBlock(const std::vector<unsigned char>& record, std::size_t misalignment, unsigned char guard)
        : misalignment_(misalignment), size_(record.size()),
          block_(std::make_unique<unsigned char[]>(misalignment + record.size())) {
        std::fill(block_.get(), block_.get() + misalignment, guard);
        std::copy(record.begin(), record.end(), record_bytes());
    }
    unsigned char* record_bytes() { return block_.get() + misalignment_; }
    std::vector<unsigned char> contents() { return {record_bytes(), record_bytes() + size_}; }
    // Indices count from the start of the block, so with a misalignment of 3 they run from 0 to 2,
    // and both records' blocks may add the same index to one list. A stray write that happens to
    // store the guard value goes unseen.
    void guard_changes(unsigned char guard, std::vector<std::size_t>& changed) const {
        for (std::size_t i = 0; i < misalignment_; ++i) {
            if (block_[i] != guard) {
                changed.push_back(i);
            }
        }
    }

private:
    std::size_t misalignment_;
    std::size_t size_;
    std::unique_ptr<unsigned char[]> block_;
};

}  // namespace

// The offset of the entry after the last one is the record's size. An extra_last of -1 is raised
// to 8, so the record ends where entry 9 would start; with 12 it ends where entry 13 would. The
// one is added in 64 bits, so even the largest int32 does not overflow.
std::size_t surface_record_bytes(std::int32_t extra_last) {
    const std::size_t last = static_cast<std::size_t>(std::max(extra_last, 8));
    return request_fields::extra_entry(static_cast<std::int64_t>(last) + 1);
}

RecordBytes host_records(const SurfaceCase& c) {
    RecordBytes r{std::vector<unsigned char>(ray_record_bytes, c.fill),
                  std::vector<unsigned char>(surface_record_bytes(c.extra_last), c.fill)};
    record_bytes::put_field(r.surface, offsetof(SurfaceData, request), c.request);
    record_bytes::put_field(r.surface, offsetof(SurfaceData, item_index), c.item_index);
    record_bytes::put_field(r.surface, offsetof(SurfaceData, fail_code), c.fail_code);
    record_bytes::put_field(r.surface, offsetof(SurfaceData, param_last), c.param_last);
    record_bytes::put_field(r.surface, offsetof(SurfaceData, extra_last), c.extra_last);
    record_bytes::put_field(r.surface, offsetof(SurfaceData, index_before), c.index_before);
    record_bytes::put_field(r.surface, offsetof(SurfaceData, index_after), c.index_after);
    // All twelve angles are stored whatever extra_last says, which the floor of 8 in
    // surface_record_bytes leaves room for.
    angle_entries::put_angles(r.surface, twelve_angles(c));
    for (std::size_t i = 0; i < 3; ++i) {
        // Relies on x, y and z being consecutive doubles in RayData, for the position and the
        // direction alike.
        record_bytes::put_field(r.ray, offsetof(RayData, pos_x) + 8 * i, c.position[i]);
        record_bytes::put_field(r.ray, offsetof(RayData, dir_x) + 8 * i, c.direction[i]);
    }
    return r;
}

namespace {

// The plain reference's generator for the calls call_module makes on this thread: it starts
// where the module's starts on a new thread, and every call advances both alike.
jitter::Generator& plain_generator_of_this_thread() {
    thread_local jitter::Generator generator;
    return generator;
}

}  // namespace

CallOutcome call_module(const SurfaceCase& c, CallThread thread) {
    CallOutcome outcome;
    outcome.before = host_records(c);
    outcome.plain_after = outcome.before;
    // The complement differs from the fill in every bit, so record filler copied into the guard
    // bytes shows up: a fill of 0xA5 gives a guard of 0x5A. The cast drops the high bits that
    // integer promotion sets.
    const auto guard = static_cast<unsigned char>(~c.fill);
    RecordBlock ray(outcome.before.ray, c.misalignment, guard);
    RecordBlock surface(outcome.before.surface, c.misalignment, guard);
    const auto calls = [&] {
        // Fetched inside the lambda because the generator is thread-local: taken outside, a fresh
        // thread would be handed the caller's generator, which may already have moved on.
        jitter::Generator& plain = plain_generator_of_this_thread();
        // Unrecognised requests on records of the full layout: they only move the generator.
        RayData warm_ray{};
        SurfaceData warm_surface{};
        warm_surface.request = 8;
        for (int i = 0; i < c.warm_up_calls; ++i) {
            UserDefinedSurface3(&warm_ray, &warm_surface);
            plain::ray_request(&warm_ray, &warm_surface, plain);
        }
        outcome.result = UserDefinedSurface3(reinterpret_cast<RayData*>(ray.record_bytes()),
                                             reinterpret_cast<SurfaceData*>(surface.record_bytes()));
        // The reference works in place on its own copy of the images, so neither answer can affect
        // the other. It runs for every request, even those check_outcome does not compare, to keep
        // its generator in step.
        outcome.plain_result = plain::ray_request(reinterpret_cast<RayData*>(outcome.plain_after.ray.data()),
                                                  reinterpret_cast<SurfaceData*>(outcome.plain_after.surface.data()),
                                                  plain);
    };
    if (thread == CallThread::fresh) {
        // The lambda writes to locals by reference, so the thread has to be joined before the
        // outcome and the blocks are read below.
        std::thread(calls).join();
    } else {
        calls();
    }
    // Copied out without the guard bytes, so an offset means the same here as in the images from
    // before the call.
    outcome.after = {ray.contents(), surface.contents()};
    ray.guard_changes(guard, outcome.guard_bytes_changed);
    surface.guard_changes(guard, outcome.guard_bytes_changed);
    return outcome;
}

std::vector<std::string> check_outcome(const CallOutcome& outcome) {
    std::vector<std::string> findings = check_write_discipline(outcome.before, outcome.after, outcome.result);
    // Read from the image before the call, since a faulty call could have overwritten the field
    // and would then be judged as another request.
    const std::int32_t request = record_bytes::get_field<std::int32_t>(outcome.before.surface, offsetof(SurfaceData, request));
    if (!outcome.guard_bytes_changed.empty()) {
        findings.push_back("request " + std::to_string(request) + ": wrote " +
                           std::to_string(outcome.guard_bytes_changed.size()) + " bytes ahead of a record");
    }
    if (request == Sag || request == TraceFlat || request == Trace) {
        for (const std::string& line :
             plain_differences(outcome.after, outcome.result, outcome.plain_after, outcome.plain_result)) {
            findings.push_back("request " + std::to_string(request) + ": " + line);
        }
    }
    return findings;
}

std::vector<std::string> check_case(const SurfaceCase& c, CallThread thread) {
    return check_outcome(call_module(c, thread));
}

}  // namespace tolix::hostcheck
