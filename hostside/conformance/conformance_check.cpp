/*
 * Judges one answer of the case table by rebuilding the records the host filled, applying to that
 * copy the writes the request may make, and comparing the result with what came back. check_answer
 * settles SurfaceData first, then hands RayData to the checker for the request's kind of fields.
 * Where the written values are not known in advance, the checker accepts those fields from the
 * answer, proves that nothing beside them changed, and then tests the fields by rule. Cases that
 * need the retry are recomputed with the plain reference and must agree bit for bit. Failures
 * gather in a Report, so one answer can yield several messages.
 */
#include "hostside/conformance/conformance_check.h"

#include <cmath>
#include <cstring>
#include <sstream>

#include "hostside/plain/plain_reference.h"
#include "hostside/records/record_bytes.h"
#include "hostside/records/request_fields.h"
#include "jitter/jitter.h"

namespace tolix::conformance {

namespace {

using testing::HostBuffers;
using request_fields::Fields;
using request_fields::direction_fields;
using request_fields::Span;
using request_fields::text_offset;
using request_fields::trace_fields;

// The bytes of `from` within `span` copied into `to`.
void copy_span(std::vector<unsigned char>& to, const std::vector<unsigned char>& from, Span span) {
    // Nothing checks the bounds here: both vectors must reach at least to the end of the span,
    // which has the same offsets in each.
    std::memcpy(to.data() + span.begin, from.data() + span.begin, span.size());
}

// Compares bytes, not numbers, so a NaN equals its own copy and -0.0 differs from +0.0.
bool same_span(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b, Span span) {
    return std::memcmp(a.data() + span.begin, b.data() + span.begin, span.size()) == 0;
}

// The raw bits of a double field, for comparisons that must tell -0.0 from +0.0 or match a NaN.
std::uint64_t bits_at(const std::vector<unsigned char>& record, std::size_t offset) {
    return record_bytes::get_field<std::uint64_t>(record, offset);
}

double double_at(const std::vector<unsigned char>& record, std::size_t offset) {
    return record_bytes::get_field<double>(record, offset);
}

void put_double(std::vector<unsigned char>& record, std::size_t offset, double v) {
    record_bytes::put_field(record, offset, v);
}

// Subtracts as unsigned because negating the smallest int32 would overflow; here that value wraps
// to itself. 1 gives -1, and 0 stays 0.
std::int32_t negated(std::int32_t code) {
    return static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(code));
}

// Collects failures instead of stopping at the first one; an empty list means the answer passed.
struct Report {
    std::vector<std::string> messages;

    template <class... Parts>
    void fail(const Parts&... parts) {
        std::ostringstream out;
        // 17 significant digits tell any two doubles apart, so values that differ only in the last
        // bit do not print alike.
        out.precision(17);
        (out << ... << parts);
        messages.push_back(out.str());
    }

    // Every byte of `got` must equal `want`; names the first few that do not.
    void expect_bytes(const char* record, const std::vector<unsigned char>& got,
                      const std::vector<unsigned char>& want) {
        std::ostringstream wrong;
        int shown = 0;
        // The counter goes up for each differing byte, but only the first eight offsets are
        // listed: 12 differences report 12 and name 8. The loop stops at the shorter record, and a
        // difference in size alone still fails below, with a count of 0.
        for (std::size_t i = 0; i < got.size() && i < want.size(); ++i) {
            if (got[i] != want[i] && shown++ < 8) {
                wrong << ' ' << i;
            }
        }
        if (got.size() != want.size() || shown > 0) {
            fail(record, ": ", shown, " bytes differ from the expected record, at offsets", wrong.str());
        }
    }

    void expect_result(std::int32_t got, std::int32_t want) {
        if (got != want) {
            fail("result ", got, ", expected ", want);
        }
    }

    void expect_near(const char* what, double got, double want) {
        // Written as a negated <= so that a NaN, for which the comparison is false, is reported
        // rather than accepted.
        if (!(std::fabs(got - want) <= 1e-8)) {
            fail(what, " is ", got, ", expected ", want);
        }
    }
};

// From the plain reference, not from the module's core that the table checks.
struct RetryPrediction {
    optics::PyramidHit first;  // the given ray
    optics::PyramidHit retry;  // the ray from the start jittered by this call's draw
};

// Replays the thread's jitter from a new generator: index + 1 draws, so case 0 uses the first draw
// and case 3 the fourth. This holds only if each earlier case made exactly one call on that
// thread, in table order.
RetryPrediction predict_retry(std::size_t index, const ConformanceCase& c) {
    jitter::Generator generator;
    jitter::Jitter j{};
    for (std::size_t i = 0; i <= index; ++i) {
        j = jitter::draw_jitter(generator);
    }
    const optics::Pyramid pyramid = plain::build_pyramid(c.angles);
    return {plain::intersect_pyramid(c.start, c.direction, pyramid),
            plain::intersect_pyramid(plain::jittered_start(c.start, j), c.direction, pyramid)};
}

// With no expected text the whole ray record must come back unchanged. Otherwise the span is sized
// from the text's length and that many bytes are read from the literal, so it may reach no further
// than the closing null. Bytes behind it must still be what the host left.
void check_text(Report& r, const ConformanceCase& c, const HostBuffers& before, const Answer& got) {
    std::vector<unsigned char> want = before.ray;
    if (c.expected.text != nullptr) {
        const Span text = request_fields::ray_fields(c.request, std::strlen(c.expected.text));
        std::memcpy(want.data() + text.begin, c.expected.text, text.size());
    }
    r.expect_bytes("RayData", got.ray, want);
    r.expect_result(got.result, 0);
}

// All the values are known here, so the whole record is compared at once. The gradients must be
// +0.0 exactly; -0.0 fails the byte comparison.
void check_index(Report& r, const ConformanceCase& c, const HostBuffers& before, const Answer& got) {
    std::vector<unsigned char> want = before.ray;
    std::memcpy(want.data() + offsetof(RayData, refr_index), &c.index_after, sizeof c.index_after);
    for (std::size_t offset : {offsetof(RayData, grad_x), offsetof(RayData, grad_y), offsetof(RayData, grad_z)}) {
        put_double(want, offset, 0.0);
    }
    r.expect_bytes("RayData", got.ray, want);
    r.expect_result(got.result, 0);
}

void check_sag(Report& r, std::size_t index, const ConformanceCase& c, const HostBuffers& before,
               const Answer& got) {
    std::vector<unsigned char> want = before.ray;
    const std::size_t primary = offsetof(RayData, sag_primary);
    const std::size_t secondary = offsetof(RayData, sag_secondary);
    // Taking the answer's own sag fields into the expected record leaves only stray writes to be
    // found by the comparison.
    copy_span(want, got.ray, request_fields::ray_fields(c.request));
    r.expect_bytes("RayData beside the sag fields", got.ray, want);
    if (bits_at(got.ray, primary) != bits_at(got.ray, secondary)) {
        r.fail("the two sag fields differ: ", double_at(got.ray, primary), " and ", double_at(got.ray, secondary));
    }
    if (c.expected.sag) {
        r.expect_near("sag", double_at(got.ray, primary), *c.expected.sag);
    }
    if (c.expected.needs_retry) {
        const RetryPrediction p = predict_retry(index, c);
        // Guards the table itself: if the given ray already hit, the case would pass without ever
        // exercising the retry.
        if (p.first.hit_facet != 0) {
            r.fail("the given ray hits facet ", p.first.hit_facet, ": the case needs no retry");
        }
        // Holds even when the retry misses too, since intersect_pyramid then still returns a
        // point, that of the first facet's plane.
        if (bits_at(got.ray, primary) != std::bit_cast<std::uint64_t>(p.retry.point.z)) {
            r.fail("sag ", double_at(got.ray, primary), ", expected the retry's ", p.retry.point.z);
        }
    }
    r.expect_result(got.result, 0);
}

// Reads the outcome from the answer itself: unchanged trace fields mean a miss, the negated fail
// code means total internal reflection, and 0 means a refracted hit. With fail_code 1 these are 1,
// -1 and 0.
void check_trace(Report& r, std::size_t index, const ConformanceCase& c, const HostBuffers& before,
                 const Answer& got) {
    const bool flat = c.request == TraceFlat;
    const std::int32_t fail_code = c.fail_code;
    // With fail_code 0 this is 0 as well, so the result cannot tell reflection from refraction,
    // and the reflection branch below is skipped.
    const std::int32_t reflected = negated(fail_code);

    std::vector<unsigned char> want = before.ray;
    copy_span(want, got.ray, request_fields::ray_fields(c.request));
    r.expect_bytes("RayData beside the trace fields", got.ray, want);
    if (c.expected.result) {
        r.expect_result(got.result, *c.expected.result);
    }

    const bool untouched = same_span(got.ray, before.ray, trace_fields);
    if (untouched) {
        r.expect_result(got.result, fail_code);  // a miss, and nothing else, leaves the ray
    } else if (got.result != 0 && got.result != reflected) {
        r.fail("result ", got.result, " after a hit: expected 0 or ", reflected);
    } else if (got.result == reflected && reflected != 0) {
        // Total internal reflection: hit, normal and path length written, direction kept.
        if (!same_span(got.ray, before.ray, direction_fields)) {
            r.fail("the direction changed on total internal reflection");
        }
    } else if (flat && bits_at(got.ray, offsetof(RayData, pos_z)) != 0) {
        // Tests the bits against 0, so -0.0 is refused too.
        r.fail("TraceFlat left pos_z ", double_at(got.ray, offsetof(RayData, pos_z)), ", expected +0.0");
    }
    if (!untouched && double_at(got.ray, offsetof(RayData, path_length)) < 0.0) {
        r.fail("negative path length ", double_at(got.ray, offsetof(RayData, path_length)));
    }
    // pos_z is compared as the record holds it, after any flattening, so a TraceFlat case that
    // refracts needs a hit with z 0.
    if (c.expected.hit) {
        r.expect_near("pos_x", double_at(got.ray, offsetof(RayData, pos_x)), c.expected.hit->x);
        r.expect_near("pos_y", double_at(got.ray, offsetof(RayData, pos_y)), c.expected.hit->y);
        r.expect_near("pos_z", double_at(got.ray, offsetof(RayData, pos_z)), c.expected.hit->z);
    }

    if (c.expected.needs_retry) {
        const RetryPrediction p = predict_retry(index, c);
        if (p.first.hit_facet != 0) {
            r.fail("the given ray hits facet ", p.first.hit_facet, ": the case needs no retry");
        }
        // When both rays miss there is no hit to compare, so the check ends after the fail code
        // and the untouched ray.
        if (p.retry.hit_facet == 0) {
            r.expect_result(got.result, fail_code);
            if (!untouched) {
                r.fail("the ray was written although the retry misses too");
            }
            return;
        }
        // The hit of the jittered ray, the path measured from the start the host gave.
        const optics::Vector3 h = p.retry.point;
        // The squares are summed in the reference's order, z and x first, then y. Floating-point
        // addition depends on order, and the length is compared bit for bit.
        const double dz = c.start.z - h.z;
        const double dx = c.start.x - h.x;
        const double dy = c.start.y - h.y;
        const double path = std::sqrt((dz * dz + dx * dx) + dy * dy);
        const std::pair<std::size_t, double> fields[] = {{offsetof(RayData, pos_x), h.x},
                                                         {offsetof(RayData, pos_y), h.y},
                                                         {offsetof(RayData, pos_z), flat ? 0.0 : h.z},
                                                         {offsetof(RayData, path_length), path}};
        for (const auto& [offset, value] : fields) {
            if (bits_at(got.ray, offset) != std::bit_cast<std::uint64_t>(value)) {
                r.fail("field at offset ", offset, " is ", double_at(got.ray, offset), ", the retry gives ", value);
            }
        }
        // A retry that hits must also refract; total internal reflection would return the negated
        // fail code and fail here.
        r.expect_result(got.result, 0);
    }
}

}  // namespace

// Used both to fill the records for the call and to rebuild them in check_answer, so it must give
// the same bytes each time for the same case. The earlier text is copied last, with its closing
// null, and must fit between text_offset and the end of the record.
HostBuffers host_buffers_for(const ConformanceCase& c) {
    HostBuffers host;
    host.set_angles(c.angles);
    host.set_ray(c.start, c.direction);
    host.set_indices(c.index_before, c.index_after);
    host.set_fail_code(c.fail_code);
    host.set_bounds(c.param_last, c.extra_last);
    host.set_request(c.request, c.item_index);
    if (c.text_before != nullptr) {
        std::memcpy(host.ray.data() + text_offset, c.text_before, std::strlen(c.text_before) + 1);
    }
    return host;
}

// The index selects the case and also the jitter draw, so it must be the answer's position in the
// run and lie within the table.
std::vector<std::string> check_answer(std::size_t index, const Answer& got) {
    const ConformanceCase& c = conformance_cases()[index];
    const HostBuffers before = host_buffers_for(c);
    Report r;

    // SurfaceData: only Defaults writes, and only table entries within its bounds.
    std::vector<unsigned char> want_surface = before.surface;
    if (request_fields::fields_of(c.request) == Fields::tables) {
        // The default of -1 runs this loop zero times. The clearing must come before the four 10.0
        // values: with a last entry of 5, entries 0 to 3 end as 10.0 and entries 4 and 5 as 0.0.
        for (std::int32_t i = 0; i <= c.expected.params_cleared_through; ++i) {
            put_double(want_surface, request_fields::param_entry(i), 0.0);
        }
        for (std::int32_t i = 0; i < 4; ++i) {
            put_double(want_surface, request_fields::param_entry(i), 10.0);
        }
        for (std::int32_t i = 0; i <= c.expected.extras_cleared_through; ++i) {
            put_double(want_surface, request_fields::extra_entry(i), 0.0);
        }
    }
    // For a request other than Defaults the expected record is still the one the host filled, so
    // any write to it is reported.
    r.expect_bytes("SurfaceData", got.surface, want_surface);

    switch (request_fields::fields_of(c.request)) {
    case Fields::text:
        check_text(r, c, before, got);
        break;
    case Fields::index:
        check_index(r, c, before, got);
        break;
    case Fields::sag:
        check_sag(r, index, c, before, got);
        break;
    case Fields::trace:
        check_trace(r, index, c, before, got);
        break;
    case Fields::tables:   // Defaults writes SurfaceData alone
    case Fields::nothing:  // and every kind with no operation nothing at all
        r.expect_bytes("RayData", got.ray, before.ray);
        r.expect_result(got.result, 0);
        break;
    }
    return r.messages;
}

bool retry_hits(std::size_t index) {
    return predict_retry(index, conformance_cases()[index]).retry.hit_facet != 0;
}

}  // namespace tolix::conformance
