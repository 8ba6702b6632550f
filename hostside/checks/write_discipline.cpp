/*
 * Judges one call by building, from the copies made before it, the bytes each record should hold
 * afterwards, then listing where the real records differ. The request is read from the surface
 * record, and a switch on it marks bytes in two expected records as owed a value or free. Sag and
 * the traces, whose values are not known here, are judged by properties of what they wrote. Both
 * comparisons come after the switch, because a byte not yet marked counts as a forbidden change.
 * One collector gathers the findings and stamps the request on each line.
 */
#include "hostside/checks/write_discipline.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string_view>

#include <tolix/host_records.h>

#include "hostside/records/request_fields.h"

namespace tolix::hostcheck {

namespace {

using request_fields::Fields;
using request_fields::direction_fields;
using request_fields::trace_fields;

// A bound on the dot product of direction and normal, not on a distance; check_hit uses it with a
// minus sign.
constexpr double hit_tolerance = 0x1p-126;

// Copies the bytes out rather than casting the pointer, since a byte vector holds no T to refer to
// and the offset need not suit its alignment. The caller must keep offset + sizeof(T) within the
// record.
template <class T>
T load(const std::vector<unsigned char>& record, std::size_t offset) {
    T v;
    std::memcpy(&v, record.data() + offset, sizeof v);
    return v;
}

// Negates in unsigned arithmetic, which wraps, where signed negation of INT32_MIN would be
// undefined. So 7 gives -7, while 0 and INT32_MIN give themselves; check_trace has to treat those
// two codes apart.
std::int32_t negated(std::int32_t code) {
    return static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(code));
}

// "80-87, 96" for the offsets 80 to 87 and 96.
std::string offset_runs(const std::vector<std::size_t>& offsets) {
    std::string text;
    // Each pass handles one run, with i at its start and j moved to its end. The offsets must
    // ascend: {80, 81, 82, 96} first gives i = 0 and j = 2, hence "80-82", then i = 3 adds ", 96".
    for (std::size_t i = 0; i < offsets.size();) {
        std::size_t j = i;
        while (j + 1 < offsets.size() && offsets[j + 1] == offsets[j] + 1) {
            ++j;
        }
        text += (text.empty() ? "" : ", ") + std::to_string(offsets[i]);
        if (j > i) {
            text += "-" + std::to_string(offsets[j]);
        }
        i = j + 1;
    }
    return text;
}

class Findings {
public:
    // The request is printed unsigned and the item signed, so request -1 appears as 4294967295
    // while item -1 stays -1.
    Findings(std::uint32_t request, std::int32_t item_index)
        : prefix_("request " + std::to_string(request) + " (item " + std::to_string(item_index) + "): ") {}
    void add(const std::string& what) { lines_.push_back(prefix_ + what); }
    // Moves the lines out, so it is called once, as the last use of the object.
    std::vector<std::string> take() { return std::move(lines_); }

private:
    std::string prefix_;
    std::vector<std::string> lines_;
};

// A record as the request must leave it: every byte kept as before, owed a known value, or
// free (a value that only a property can judge, such as a trace's hit point).
class ExpectedRecord {
public:
    // The copy starts as "nothing may change"; owe then overwrites the bytes that must take a new
    // value.
    explicit ExpectedRecord(const std::vector<unsigned char>& before) : bytes_(before) {}

    std::size_t size() const { return bytes_.size(); }

    // Stores the value in the expected bytes and remembers the span, which later decides how a
    // mismatch is worded. Nothing checks the range here, so offset + n must lie within the record.
    // A later call for the same bytes replaces the earlier value.
    void owe(std::size_t offset, const void* value, std::size_t n) {
        std::memcpy(bytes_.data() + offset, value, n);
        owed_.push_back({offset, offset + n});
    }
    void owe_double(std::size_t offset, double v) { owe(offset, &v, sizeof v); }
    void owe_text(std::uint32_t request, std::string_view text) {
        const request_fields::Span span = request_fields::ray_fields(static_cast<std::int32_t>(request), text.size());
        owe(span.begin, text.data(), text.size());
        // The terminator is owed separately because a string_view need not be followed by one.
        // "tolix_v1.0" thus owes 10 bytes and then 1; whatever followed them before the call must
        // still be there.
        owe(span.begin + text.size(), "", 1);
    }
    void leave_free(request_fields::Span span) { free_.push_back({span.begin, span.end}); }

    void compare(const char* record, const std::vector<unsigned char>& after, Findings& findings) const {
        // The free spans of this copy are filled with the expected bytes, so they can't show up as
        // differences. The record itself stays as the call left it. Both byte strings must have
        // the same length, which check_write_discipline ensures first.
        std::vector<unsigned char> judged = after;
        for (const Span& span : free_) {
            std::memcpy(judged.data() + span.begin, bytes_.data() + span.begin, span.end - span.begin);
        }
        if (judged == bytes_) {
            return;
        }
        std::vector<std::size_t> stray;
        std::vector<std::size_t> wrong;
        for (std::size_t i = 0; i < bytes_.size(); ++i) {
            // Walking upwards keeps both lists ascending, as offset_runs needs. A differing byte
            // inside an owed span is a wrong answer; one outside is a write the request had no
            // right to make.
            if (judged[i] != bytes_[i]) {
                (within(owed_, i) ? wrong : stray).push_back(i);
            }
        }
        if (!stray.empty()) {
            findings.add(std::string(record) + " offsets " + offset_runs(stray) +
                         " changed, which the request does not own");
        }
        if (!wrong.empty()) {
            findings.add(std::string(record) + " offsets " + offset_runs(wrong) + " do not hold the request's answer");
        }
    }

private:
    struct Span {
        std::size_t begin;
        std::size_t end;
    };
    // Spans are half-open, so an empty one contains no offset and owing a text of no characters
    // marks nothing.
    static bool within(const std::vector<Span>& spans, std::size_t i) {
        return std::any_of(spans.begin(), spans.end(), [i](const Span& s) { return s.begin <= i && i < s.end; });
    }

    std::vector<unsigned char> bytes_;
    std::vector<Span> owed_;
    std::vector<Span> free_;
};

constexpr std::string_view parameter_names[] = {"Angle B1", "Angle B2", "Angle B3", "Angle B4"};
// Numbered from 1, unlike the parameter names: sub-index 1 is the first entry here and 5 is "Angle
// dT1".
constexpr std::string_view extra_names[] = {"Angle dB1", "Angle dB2", "Angle dB3", "Angle dB4",
                                            "Angle dT1", "Angle dT2", "Angle dT3", "Angle dT4"};

// The answer a text request owes; Describe with another sub-index owes nothing.
void expect_text(ExpectedRecord& ray, std::uint32_t request, std::int32_t item_index) {
    // As unsigned, a negative sub-index becomes huge and fails the same upper-bound test as one
    // that is too large: -1 turns into 4294967295, which is not below 4.
    const auto entry = static_cast<std::uint32_t>(item_index);
    if (request == Describe) {
        if (item_index == 0) {
            ray.owe_text(request, "tolix_v1.0");
        } else if (item_index == 1 || item_index == 2) {
            ray.owe_text(request, "");
        }
    } else if (request == NameParameter) {
        ray.owe_text(request, entry < std::size(parameter_names) ? parameter_names[entry] : "");
    } else {
        // Subtracting 1 wraps 0 to 4294967295, so sub-index 0 falls out of range together with 9
        // and above, and 1 to 8 map to entries 0 to 7.
        ray.owe_text(request, entry - 1u < std::size(extra_names) ? extra_names[entry - 1u] : "");
    }
}

// param[0..param_last] cleared (never past the table's last entry), the base angles 10.0,
// extra[0..extra_last] cleared.
void expect_defaults(ExpectedRecord& surface, const std::vector<unsigned char>& before, Findings& findings) {
    const std::int64_t param_last =
        request_fields::defaults_param_last(load<std::int32_t>(before, offsetof(SurfaceData, param_last)));
    // The 64-bit counter can't overflow at the bound, and a negative bound clears nothing.
    for (std::int64_t i = 0; i <= param_last; ++i) {
        surface.owe_double(request_fields::param_entry(i), 0.0);
    }
    // Must follow the clearing loop, which may already have owed 0.0 to these four entries; the
    // later value wins. They are owed 10.0 even when param_last is -1.
    for (std::int64_t k = 0; k < 4; ++k) {
        surface.owe_double(request_fields::param_entry(k), 10.0);
    }
    const std::int64_t extra_last =
        request_fields::defaults_extra_last(load<std::int32_t>(before, offsetof(SurfaceData, extra_last)));
    for (std::int64_t i = 0; i <= extra_last; ++i) {
        const std::size_t offset = request_fields::extra_entry(i);
        // Tested before owe, which would copy past the end of the record. The loop stops at the
        // first entry that does not fit, and the entries before it remain owed.
        if (offset + 8 > surface.size()) {
            findings.add("extra_last lies beyond the host's extra table");
            return;
        }
        surface.owe_double(offset, 0.0);
    }
}

// A trace that hit: the normal written faces against the ray (the facet's normal, negated,
// had dot(D, N) of at least 2^-126), and the path length is no negative distance.
void check_hit(const RecordBytes& before, const RecordBytes& after, Findings& findings) {
    // The direction comes from the copy made before the call, since a refracting trace replaces
    // it; the normal exists only afterwards.
    const auto d = [&](std::size_t i) { return load<double>(before.ray, offsetof(RayData, dir_x) + 8 * i); };
    const auto n = [&](std::size_t i) { return load<double>(after.ray, offsetof(RayData, normal_x) + 8 * i); };
    const double facing = (d(0) * n(0) + d(1) * n(1)) + d(2) * n(2);
    // Written as a negated comparison so that a NaN dot product is reported too. Direction (0, 0,
    // 1) with normal (0, 0, -1) gives -1 and passes.
    if (!(facing <= -hit_tolerance)) {
        findings.add("the normal written does not face against the ray (dot " + std::to_string(facing) + ")");
    }
    const double path_length = load<double>(after.ray, offsetof(RayData, path_length));
    // signbit also catches -0.0, which a test for less than zero would let through. The sign of a
    // NaN is not judged.
    if (!std::isnan(path_length) && std::signbit(path_length)) {
        findings.add("negative path length at offset 72");
    }
}

void check_trace(const RecordBytes& before, const RecordBytes& after, std::int32_t result, bool flat,
                 Findings& findings) {
    const std::int32_t fail_code = load<std::int32_t>(before.surface, offsetof(SurfaceData, fail_code));
    const std::int32_t negated_code = negated(fail_code);
    // Only offsets inside the trace fields are gathered; a change elsewhere in the ray is left to
    // ExpectedRecord::compare.
    std::vector<std::size_t> written;
    for (std::size_t i = trace_fields.begin; i < trace_fields.end; ++i) {
        if (before.ray[i] != after.ray[i]) {
            written.push_back(i);
        }
    }
    const auto direction = [](const std::vector<unsigned char>& record) {
        return record.begin() + static_cast<std::ptrdiff_t>(direction_fields.begin);
    };
    // Compares bytes, not doubles, so a NaN component left alone counts as kept and a change from
    // 0.0 to -0.0 does not.
    const bool direction_kept =
        std::equal(direction(before.ray), direction(before.ray) + static_cast<std::ptrdiff_t>(direction_fields.size()),
                   direction(after.ray));
    const auto reflected = [&] {
        check_hit(before, after, findings);
        if (!direction_kept) {
            findings.add("total internal reflection changed the direction, offsets 24-47");
        }
    };
    // With fail_code 7 the outcomes are distinct: 7 is a miss, -7 total internal reflection and 0
    // a refracted ray. Any other result is reported without looking at the writes.
    if (result != 0 && result != fail_code && result != negated_code) {
        findings.add("result " + std::to_string(result) + " is none of 0, fail_code " + std::to_string(fail_code) +
                     " and its negation");
    } else if (result == fail_code && fail_code != 0 && fail_code != negated_code) {
        if (!written.empty()) {
            findings.add("a miss (result fail_code) wrote RayData offsets " + offset_runs(written));
        }
    } else if (result == negated_code && fail_code != negated_code) {
        reflected();
    } else if (result == 0 && fail_code != 0) {
        check_hit(before, after, findings);
        // Tests all 64 bits, so -0.0 is refused as well. A flat trace that reflects takes the
        // branch above and is not held to this.
        if (flat && load<std::uint64_t>(after.ray, offsetof(RayData, pos_z)) != 0) {
            findings.add("TraceFlat left pos_z (offset 16) other than 0.0");
        }
    } else if (!written.empty()) {
        // fail_code 0 or INT32_MIN: the result alone does not tell the outcome, the writes do.
        if (fail_code == 0) {
            // Here a hit and a total internal reflection both return 0, so only the checks common
            // to both can be made.
            check_hit(before, after, findings);
        } else {
            // Result 0 was dealt with above, so a write under INT32_MIN can only mean total
            // internal reflection.
            reflected();
        }
    }
}

}  // namespace

std::vector<std::string> check_write_discipline(const RecordBytes& before, const RecordBytes& after,
                                                std::int32_t result) {
    const auto request = static_cast<std::uint32_t>(load<std::int32_t>(before.surface, offsetof(SurfaceData, request)));
    const std::int32_t item_index = load<std::int32_t>(before.surface, offsetof(SurfaceData, item_index));
    Findings findings(request, item_index);
    // Must come first, because everything below applies offsets from the old records to the new
    // ones.
    if (after.ray.size() != before.ray.size() || after.surface.size() != before.surface.size()) {
        findings.add("the records changed size");
        return findings.take();
    }

    ExpectedRecord ray(before.ray);
    ExpectedRecord surface(before.surface);
    const Fields fields_written = request_fields::fields_of(static_cast<std::int32_t>(request));
    const request_fields::Span fields = request_fields::ray_fields(static_cast<std::int32_t>(request));
    switch (fields_written) {
    case Fields::text:
        expect_text(ray, request, item_index);
        break;
    case Fields::sag:
        ray.leave_free(fields);
        // Compared as bits, so two identical NaNs agree, while 0.0 and -0.0 do not.
        if (load<std::uint64_t>(after.ray, offsetof(RayData, sag_primary)) !=
            load<std::uint64_t>(after.ray, offsetof(RayData, sag_secondary))) {
            findings.add("sag_primary (offset 80) and sag_secondary (offset 88) differ");
        }
        break;
    case Fields::trace:
        ray.leave_free(fields);
        check_trace(before, after, result, request == TraceFlat, findings);
        break;
    case Fields::index:
        // The bytes are taken straight from the surface record, so even a NaN must arrive with its
        // exact bits.
        ray.owe(offsetof(RayData, refr_index), before.surface.data() + offsetof(SurfaceData, index_after), 8);
        ray.owe_double(offsetof(RayData, grad_x), 0.0);
        ray.owe_double(offsetof(RayData, grad_y), 0.0);
        ray.owe_double(offsetof(RayData, grad_z), 0.0);
        break;
    case Fields::tables:
        expect_defaults(surface, before.surface, findings);
        break;
    case Fields::nothing:
        break;
    }
    ray.compare("RayData", after.ray, findings);
    surface.compare("SurfaceData", after.surface, findings);
    // A trace's result has already been judged in check_trace, against fail_code.
    if (fields_written != Fields::trace && result != 0) {
        findings.add("result " + std::to_string(result) + " where only 0 is allowed");
    }
    return findings.take();
}

}  // namespace tolix::hostcheck
