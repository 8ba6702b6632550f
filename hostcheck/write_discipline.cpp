/*
 * Judges one call from byte snapshots of both records taken before and after it, and from its
 * result. check_write_discipline copies the earlier snapshot, applies the writes the request owes,
 * and has Findings compare that copy with what the call left. Bytes whose values cannot be
 * predicted are marked free and judged by rules: the two sags must agree, and a trace is sorted by
 * its result and the bytes it changed. Request, item index and fail code come from the earlier
 * snapshot, so a call that overwrites them cannot change how it is judged. An empty list means no
 * rule was broken.
 */
#include "hostcheck/write_discipline.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "surface/host_records.h"

namespace tolix::hostcheck {

namespace {

// 2^-126, about 1.2e-38. check_hit wants the dot product at or below its negative, so a zero
// normal fails as well as one that points along the ray.
constexpr double hit_tolerance = 0x1p-126;
constexpr std::size_t ray_fields_end = offsetof(RayData, sag_primary);  // a trace owns 0 to 79
// The three direction doubles end where the normal begins. check_trace compares them as bytes, so
// -0 in place of +0 counts as a change.
constexpr std::size_t direction_begin = offsetof(RayData, dir_x);
constexpr std::size_t direction_end = offsetof(RayData, normal_x);

// Copies the bytes out instead of casting the pointer, which would break the aliasing rules. The
// offset is not checked, so the caller keeps offset + 8 within the record.
double load_double(const std::vector<unsigned char>& record, std::size_t offset) {
    double v;
    std::memcpy(&v, record.data() + offset, sizeof v);
    return v;
}

// For comparisons by bit pattern, where +0 and -0 must differ and a NaN must match a NaN with the
// same bits.
std::uint64_t load_bits(const std::vector<unsigned char>& record, std::size_t offset) {
    std::uint64_t v;
    std::memcpy(&v, record.data() + offset, sizeof v);
    return v;
}

std::int32_t load_int32(const std::vector<unsigned char>& record, std::size_t offset) {
    std::int32_t v;
    std::memcpy(&v, record.data() + offset, sizeof v);
    return v;
}

void store_double(std::vector<unsigned char>& record, std::size_t offset, double v) {
    std::memcpy(record.data() + offset, &v, sizeof v);
}

// Stores the characters and one terminating zero, 11 bytes for "tolix_v1.0" and a single byte for
// an empty text. The rest of the buffer keeps its earlier bytes, so a call that alters anything
// past the terminator is reported.
void store_text(std::vector<unsigned char>& ray, std::string_view text) {
    std::memcpy(ray.data() + offsetof(RayData, text), text.data(), text.size());
    ray[offsetof(RayData, text) + text.size()] = 0;
}

// Negates in unsigned arithmetic, where wrapping is defined. INT32_MIN comes back as itself, as 0
// does, and check_trace has to treat those two codes apart.
std::int32_t negated(std::int32_t code) {
    return static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(code));
}

// "80-87, 96" for the offsets 80 to 87 and 96.
std::string offset_runs(const std::vector<std::size_t>& offsets) {
    // Needs ascending offsets. i opens a run and j moves on while the next offset is one higher:
    // 80, 81, 82, 96 stops j at index 2 for "80-82", then i = 3 gives "96" alone.
    std::string text;
    for (std::size_t i = 0; i < offsets.size();) {
        std::size_t j = i;
        while (j + 1 < offsets.size() && offsets[j + 1] == offsets[j] + 1) {
            ++j;
        }
        if (!text.empty()) {
            text += ", ";
        }
        text += std::to_string(offsets[i]);
        if (j > i) {
            text += "-" + std::to_string(offsets[j]);
        }
        i = j + 1;
    }
    return text;
}

// Gathers the messages of one call, each prefixed with its request and item index so that a line
// can be read on its own.
class Findings {
public:
    Findings(std::uint32_t request, std::int32_t item_index)
        : prefix_("request " + std::to_string(request) + " (item " + std::to_string(item_index) + "): ") {}

    void add(const std::string& what) { lines_.push_back(prefix_ + what); }

    // Bytes outside `owned` must be as before; bytes the request owns must be as expected.
    void compare(const char* record, const std::vector<unsigned char>& before,
                 const std::vector<unsigned char>& expected, const std::vector<unsigned char>& after,
                 const std::vector<bool>& free) {
        // The whole-record comparison settles the usual case; offsets are sorted out only once
        // something is known to differ.
        if (same_outside(expected, after, free)) {
            return;
        }
        std::vector<std::size_t> stray;
        std::vector<std::size_t> wrong;
        // A mismatch is sorted by whether the answer asked for a change there. With A5 before, A5
        // expected and 00 after, the byte is stray; with A5 before, 00 expected and A5 after, it
        // is wrong.
        for (std::size_t i = 0; i < before.size(); ++i) {
            if (free[i] || after[i] == expected[i]) {
                continue;
            }
            (expected[i] == before[i] ? stray : wrong).push_back(i);
        }
        if (!stray.empty()) {
            add(std::string(record) + " offsets " + offset_runs(stray) + " changed, which the request does not own");
        }
        if (!wrong.empty()) {
            add(std::string(record) + " offsets " + offset_runs(wrong) + " do not hold the request's answer");
        }
    }

    // Moves the messages out, so it is called last, as the return value of the check.
    std::vector<std::string> take() { return std::move(lines_); }

private:
    // Takes `after` by value because the free bytes are overwritten with the expected ones before
    // the comparison; the caller's snapshot stays as it was.
    static bool same_outside(const std::vector<unsigned char>& expected, std::vector<unsigned char> after,
                             const std::vector<bool>& free) {
        for (std::size_t i = 0; i < free.size(); ++i) {
            if (free[i]) {
                after[i] = expected[i];
            }
        }
        return after == expected;
    }

    std::string prefix_;
    std::vector<std::string> lines_;
};

// Looked up from item 0, while extra_names starts at item 1.
constexpr std::string_view parameter_names[] = {"Angle B1", "Angle B2", "Angle B3", "Angle B4"};
constexpr std::string_view extra_names[] = {"Angle dB1", "Angle dB2", "Angle dB3", "Angle dB4",
                                            "Angle dT1", "Angle dT2", "Angle dT3", "Angle dT4"};

// The answer a text request owes, or nothing for Describe with another sub-index.
void expect_text(std::vector<unsigned char>& ray, std::uint32_t request, std::int32_t item_index) {
    // As unsigned, a negative index becomes a huge one, so a single comparison covers both ends of
    // a table. In the last branch entry - 1u wraps item 0 to the largest value, which gives the
    // empty text; item 1 gives "Angle dB1" and item 8 "Angle dT4".
    const auto entry = static_cast<std::uint32_t>(item_index);
    if (request == Describe) {
        if (item_index == 0) {
            store_text(ray, "tolix_v1.0");
        } else if (item_index == 1 || item_index == 2) {
            store_text(ray, "");
        }
    } else if (request == NameParameter) {
        store_text(ray, entry < std::size(parameter_names) ? parameter_names[entry] : "");
    } else {
        store_text(ray, entry - 1u < std::size(extra_names) ? extra_names[entry - 1u] : "");
    }
}

void expect_defaults(std::vector<unsigned char>& surface, Findings& findings) {
    // Clamped so that the loop stays inside the parameter table. A negative bound zeroes nothing,
    // yet the four 10.0 values are owed whatever the bound is.
    const std::int64_t param_last = std::min<std::int64_t>(
        load_int32(surface, offsetof(SurfaceData, param_last)), TOLIX_PARAM_ENTRIES - 1);
    for (std::int64_t i = 0; i <= param_last; ++i) {
        store_double(surface, offsetof(SurfaceData, param) + 8 * static_cast<std::size_t>(i), 0.0);
    }
    // Must follow the zeroing, which would otherwise wipe these entries.
    for (std::size_t k = 0; k < 4; ++k) {
        store_double(surface, offsetof(SurfaceData, param) + 8 * k, 10.0);
    }
    // Held in 64 bits so that the counter can pass a bound of INT32_MAX without overflow.
    const std::int64_t extra_last = load_int32(surface, offsetof(SurfaceData, extra_last));
    for (std::int64_t i = 0; i <= extra_last; ++i) {
        const std::size_t offset = offsetof(SurfaceData, extra) + 8 * static_cast<std::size_t>(i);
        // The extra table ends where the host's surface buffer ends, so its length is known only
        // from the buffer size. The first entry that would cross the end gives a finding and stops
        // the loop.
        if (offset + 8 > surface.size()) {
            findings.add("extra_last lies beyond the host's extra table");
            return;
        }
        store_double(surface, offset, 0.0);
    }
}

// A trace that hit: the normal written faces against the ray, the path length is no
// negative distance.
void check_hit(const RecordBytes& before, const RecordBytes& after, Findings& findings) {
    // Takes the direction from before the call, since a refracting trace may replace it. Direction
    // (0, 0, 1) with normal (0, 0, -1) gives -1 and passes.
    const double facing = (load_double(before.ray, offsetof(RayData, dir_x)) * load_double(after.ray, offsetof(RayData, normal_x)) +
                           load_double(before.ray, offsetof(RayData, dir_y)) * load_double(after.ray, offsetof(RayData, normal_y))) +
                          load_double(before.ray, offsetof(RayData, dir_z)) * load_double(after.ray, offsetof(RayData, normal_z));
    // Written as a negated comparison so that a NaN dot product is reported too.
    if (!(facing <= -hit_tolerance)) {
        findings.add("the normal written does not face against the ray (dot " + std::to_string(facing) + ")");
    }
    const double path_length = load_double(after.ray, offsetof(RayData, path_length));
    // signbit also catches -0.0, which a test for < 0 would let through. A NaN path length is
    // accepted with either sign.
    if (!std::isnan(path_length) && std::signbit(path_length)) {
        findings.add("negative path length at offset 72");
    }
}

void check_trace(const RecordBytes& before, const RecordBytes& after, std::int32_t result, bool flat,
                 Findings& findings) {
    // With fail_code 1, a result of 1 is a miss that may change nothing, -1 is total internal
    // reflection, which keeps the direction, and 0 is a hit whose direction may change.
    const std::int32_t fail_code = load_int32(before.surface, offsetof(SurfaceData, fail_code));
    const std::int32_t negated_code = negated(fail_code);
    std::vector<std::size_t> written;
    for (std::size_t i = 0; i < ray_fields_end; ++i) {
        if (before.ray[i] != after.ray[i]) {
            written.push_back(i);
        }
    }
    const bool direction_kept = std::equal(before.ray.begin() + direction_begin, before.ray.begin() + direction_end,
                                           after.ray.begin() + direction_begin);
    if (result != 0 && result != fail_code && result != negated_code) {
        findings.add("result " + std::to_string(result) + " is none of 0, fail_code " + std::to_string(fail_code) +
                     " and its negation");
    } else if (result == fail_code && fail_code != 0 && fail_code != negated_code) {
        if (!written.empty()) {
            findings.add("a miss (result fail_code) wrote RayData offsets " + offset_runs(written));
        }
    } else if (result == negated_code && fail_code != negated_code) {
        check_hit(before, after, findings);
        if (!direction_kept) {
            findings.add("total internal reflection changed the direction, offsets 24-47");
        }
    } else if (result == 0 && fail_code != 0) {
        check_hit(before, after, findings);
        // Compared as bits, so -0.0 is reported as well.
        if (flat && load_bits(after.ray, offsetof(RayData, pos_z)) != 0) {
            findings.add("TraceFlat left pos_z (offset 16) other than 0.0");
        }
    } else if (!written.empty()) {
        // fail_code 0 or INT32_MIN: the result alone does not tell the outcome, the writes do.
        check_hit(before, after, findings);
        // With fail_code INT32_MIN, a miss and total internal reflection return the same value, so
        // changed bytes are taken as the reflection. With fail_code 0 a changed direction may be
        // an ordinary refraction, so it is not reported.
        if (fail_code != 0 && !direction_kept) {
            findings.add("total internal reflection changed the direction, offsets 24-47");
        }
    }
}

}  // namespace

std::vector<std::string> check_write_discipline(const RecordBytes& before, const RecordBytes& after,
                                                std::int32_t result) {
    const auto request = static_cast<std::uint32_t>(load_int32(before.surface, offsetof(SurfaceData, request)));
    const std::int32_t item_index = load_int32(before.surface, offsetof(SurfaceData, item_index));
    Findings findings(request, item_index);
    // Has to come first: the later checks apply offsets and lengths of the earlier snapshot to the
    // later one.
    if (after.ray.size() != before.ray.size() || after.surface.size() != before.surface.size()) {
        findings.add("the records changed size");
        return findings.take();
    }

    RecordBytes expected = before;
    std::vector<bool> free_ray(before.ray.size(), false);  // judged by the checks below instead
    // No surface byte is free, so SurfaceData must match the expected copy exactly, whatever the
    // request.
    const std::vector<bool> free_surface(before.surface.size(), false);
    const bool trace = request == TraceFlat || request == Trace;
    switch (request) {
    case Describe:
    case NameParameter:
    case NameExtra:
        expect_text(expected.ray, request, item_index);
        break;
    case Sag:
        // The sag value itself is not judged here, only that both fields hold the same bits.
        std::fill(free_ray.begin() + offsetof(RayData, sag_primary), free_ray.begin() + offsetof(RayData, refr_index),
                  true);
        if (load_bits(after.ray, offsetof(RayData, sag_primary)) != load_bits(after.ray, offsetof(RayData, sag_secondary))) {
            findings.add("sag_primary (offset 80) and sag_secondary (offset 88) differ");
        }
        break;
    case TraceFlat:
    case Trace:
        // Frees only the fields a trace owns; the rest of the ray record, its text included, must
        // still be unchanged.
        std::fill(free_ray.begin(), free_ray.begin() + ray_fields_end, true);
        check_trace(before, after, result, request == TraceFlat, findings);
        break;
    case Index:
        // Copied as bytes, so the exact bits of index_after are owed, even those of a NaN.
        std::memcpy(expected.ray.data() + offsetof(RayData, refr_index),
                    before.surface.data() + offsetof(SurfaceData, index_after), 8);
        store_double(expected.ray, offsetof(RayData, grad_x), 0.0);
        store_double(expected.ray, offsetof(RayData, grad_y), 0.0);
        store_double(expected.ray, offsetof(RayData, grad_z), 0.0);
        break;
    case Defaults:
        expect_defaults(expected.surface, findings);
        break;
    // For a request not listed above the expected copies stay as they were, so the call must leave
    // both records alone and return 0.
    default:
        break;
    }
    findings.compare("RayData", before.ray, expected.ray, after.ray, free_ray);
    findings.compare("SurfaceData", before.surface, expected.surface, after.surface, free_surface);
    // Trace results were already judged in check_trace, where nonzero values have a meaning.
    if (!trace && result != 0) {
        findings.add("result " + std::to_string(result) + " where only 0 is allowed");
    }
    return findings.take();
}

}  // namespace tolix::hostcheck
