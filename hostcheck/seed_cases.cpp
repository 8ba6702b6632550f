/*
 * Builds a fixed table of named surface calls, from ordinary rays to non-finite numbers,
 * out-of-range item indices and unknown requests. A row starts from host_case, and the helpers
 * then replace groups of fields on a copy, so nested calls apply from the inside out and a row
 * states only what differs from the worked example. fuzz/make_corpus.cpp writes the encoded
 * sequence of each row to a file under the row's name, so names must be unique and usable as file
 * names: a repeated one would overwrite the earlier file.
 */
#include "hostcheck/seed_cases.h"

#include <cstdint>
#include <limits>

namespace tolix::hostcheck {

namespace {

// Ordered comparisons with NaN are false, so a limit tested with < or > does not catch it.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
// Its magnitude does not fit in an int32_t, so negating it overflows; it serves both as a request
// and as a fail code.
constexpr std::int32_t int32_min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t int32_max = std::numeric_limits<std::int32_t>::max();

// The default pyramid and the ray of the worked example: (1, 0, -5) along +z, index 1 to 1.5.
SurfaceCase host_case(std::int32_t request, std::int32_t item_index = 0) {
    SurfaceCase c;
    // Non-zero, because a stray zero written over zero bytes would leave no trace.
    c.fill = 0xA5;
    c.request = request;
    c.item_index = item_index;
    c.fail_code = 1;
    // Highest valid indices, not counts: the tables run from 0 to 3 and from 0 to 8.
    c.param_last = 3;
    c.extra_last = 8;
    c.index_before = 1.0;
    c.index_after = 1.5;
    c.position = {1.0, 0.0, -5.0};
    c.direction = {0.0, 0.0, 1.0};
    c.base_angle = {10.0, 10.0, 10.0, 10.0};
    return c;
}

SurfaceCase with_ray(SurfaceCase c, std::array<double, 3> position, std::array<double, 3> direction) {
    c.position = position;
    c.direction = direction;
    return c;
}

// extra_angle[0] to [7] stand for extra[1] to extra[8], so the 90.0 in fifth place below is
// extra[5], a cross tilt. Leaving out the last argument sets the extras to zero, even if c carried
// others.
SurfaceCase with_angles(SurfaceCase c, std::array<double, 4> base_angle, std::array<double, 8> extra_angle = {}) {
    c.base_angle = base_angle;
    c.extra_angle = extra_angle;
    return c;
}

SurfaceCase with_indices(SurfaceCase c, double before, double after) {
    c.index_before = before;
    c.index_after = after;
    return c;
}

SurfaceCase with_fail_code(SurfaceCase c, std::int32_t fail_code) {
    c.fail_code = fail_code;
    return c;
}

// A bound of -1 leaves a table with no valid index, and 1 with 4 admits param[0..1] and
// extra[0..4].
SurfaceCase with_bounds(SurfaceCase c, std::int32_t param_last, std::int32_t extra_last) {
    c.param_last = param_last;
    c.extra_last = extra_last;
    return c;
}

// Close to the apex, nearly level, towards -x: the given ray meets no facet, and whether the
// retry does depends on the jitter that the warm-up calls leave for it. With the module's
// generator, two warm-up calls give a retry that hits and none one that misses.
SurfaceCase retry_case(std::uint8_t warm_up_calls) {
    // Request 5 is a trace; the named constant is local to seed_cases. A change to this ray, the
    // default angles or the generator can alter which warm-up counts hit, and the two retry rows
    // then need new counts.
    SurfaceCase c = with_ray(host_case(5), {0.0005, 0.001, 0.0}, {-1.0, 0.0, 0.1});
    c.warm_up_calls = warm_up_calls;
    return c;
}

// The rows use 3 and 5: a shift by an odd number of bytes takes both 32-bit integers and doubles
// off their natural alignment.
SurfaceCase misaligned(SurfaceCase c, std::uint8_t bytes) {
    c.misalignment = bytes;
    return c;
}

}  // namespace

std::vector<NamedCase> seed_cases() {
    // Known requests run from 0 to 7; the last rows pass 8, 9, 10, -1 and int32_min to go outside
    // them.
    constexpr int describe = 0, name_parameter = 1, name_extra = 2, sag = 3, trace_flat = 4, trace = 5,
                  index = 6, defaults = 7;
    // Steep enough for total internal reflection: a ray along z meets a 60-degree facet at 60
    // degrees, and from index 1.5 to 1.0 the refracted sine would be 1.5 * 0.866 = 1.299, above 1.
    // At the default 10 degrees it is 0.26 and the ray passes.
    const std::array<double, 4> steep{60.0, 60.0, 60.0, 60.0};
    const std::array<double, 4> level{0.0, 0.0, 0.0, 0.0};
    const std::array<double, 8> no_extra{};
    // Written out eight times because a single nan in the braces would leave the other seven at
    // zero.
    const std::array<double, 8> nan_extra{nan, nan, nan, nan, nan, nan, nan, nan};
    // In the cancelling-offset row, base angle 5.0 and offset -5.0 sum to zero. The mirror row's
    // index_after is the negative of index_before, and its direction has unit length: 0.36 + 0.64
    // = 1.
    return {
        {"describe-answer", host_case(describe, 0)},
        {"describe-empty", host_case(describe, 2)},
        {"describe-nothing", host_case(describe, 3)},
        {"describe-negative", host_case(describe, -1)},
        {"name-parameter-first", host_case(name_parameter, 0)},
        {"name-parameter-out-of-range", host_case(name_parameter, 4)},
        {"name-parameter-negative", host_case(name_parameter, -1)},
        {"name-extra-zero", host_case(name_extra, 0)},
        {"name-extra-cross-tilt", host_case(name_extra, 5)},
        {"name-extra-last", host_case(name_extra, 8)},
        {"name-extra-out-of-range", host_case(name_extra, 9)},
        {"sag-worked-example", host_case(sag)},
        {"sag-double-miss", with_ray(host_case(sag), {1.0, 0.0, -5.0}, {0.0, 0.0, -1.0})},
        {"trace-worked-example", host_case(trace)},
        {"traceflat-worked-example", host_case(trace_flat)},
        {"trace-equal-indices", with_indices(host_case(trace), 1.5, 1.5)},
        {"trace-hit-behind-start", with_ray(host_case(trace), {1.0, 0.0, 5.0}, {0.0, 0.0, 1.0})},
        {"trace-facet-1", with_ray(host_case(trace), {1.0, 0.5, 0.0}, {0.0, 0.0, 1.0})},
        {"trace-facet-2", with_ray(host_case(trace), {0.5, 1.0, 0.0}, {0.0, 0.0, 1.0})},
        {"trace-facet-3", with_ray(host_case(trace), {-1.0, 0.5, 0.0}, {0.0, 0.0, 1.0})},
        {"trace-facet-4", with_ray(host_case(trace), {0.5, -1.0, 0.0}, {0.0, 0.0, 1.0})},
        {"trace-apex", with_ray(host_case(trace), {0.0, 0.0, 0.0}, {0.0, 0.0, 1.0})},
        {"trace-total-internal-reflection", with_fail_code(with_indices(with_angles(host_case(trace), steep), 1.5, 1.0), 7)},
        {"traceflat-total-internal-reflection",
         with_fail_code(with_indices(with_angles(host_case(trace_flat), steep), 1.5, 1.0), 7)},
        {"trace-mirror", with_ray(with_indices(host_case(trace), 1.0, -1.0), {1.0, 0.0, -5.0}, {0.0, 0.6, 0.8})},
        {"trace-miss", with_fail_code(with_ray(host_case(trace), {1.0, 0.0, -5.0}, {0.0, 0.0, -1.0}), -3)},
        {"trace-miss-fail-code-min",
         with_fail_code(with_ray(host_case(trace), {1.0, 0.0, -5.0}, {0.0, 0.0, -1.0}), int32_min)},
        {"trace-total-internal-reflection-fail-code-min",
         with_fail_code(with_indices(with_angles(host_case(trace), steep), 1.5, 1.0), int32_min)},
        {"trace-fail-code-zero", with_fail_code(with_indices(with_angles(host_case(trace), steep), 1.5, 1.0), 0)},
        {"trace-retry-hits", retry_case(2)},
        {"trace-retry-misses", retry_case(0)},
        {"trace-degenerate-wedges",
         with_ray(with_angles(host_case(trace), {10.0, 10.0, -10.0, 10.0}), {-0.5, 0.2, 0.0}, {0.0, 0.0, 1.0})},
        {"trace-angle-floor-short-ridges", with_ray(with_angles(host_case(trace), level), {-1.0, -0.5, 0.0}, {0.0, 0.0, 1.0})},
        {"trace-angle-floor-every-facet-passes",
         with_ray(with_angles(host_case(trace), level), {-1e-7, -5e-8, 0.0}, {0.0, 0.0, 1.0})},
        {"trace-cancelling-offset", with_angles(host_case(trace), {5.0, 10.0, 10.0, 10.0}, {-5.0, 0, 0, 0, 0, 0, 0, 0})},
        {"trace-cross-tilt-90", with_angles(host_case(trace), {10.0, 10.0, 10.0, 10.0}, {0, 0, 0, 0, 90.0, 0, 0, 0})},
        {"trace-nan-angles", with_angles(host_case(trace), {nan, nan, nan, nan}, nan_extra)},
        {"trace-infinite-start", with_ray(host_case(trace), {inf, 0.0, -5.0}, {0.0, 0.0, 1.0})},
        {"trace-subnormal-direction", with_ray(host_case(trace), {1.0, 0.0, -5.0}, {0.0, 0.0, 4.9e-324})},
        {"trace-huge-values", with_angles(with_ray(host_case(trace), {1e308, -1e308, 1e308}, {1e-300, 0.0, 1.0}),
                                          {1e300, -1e300, 1e300, 10.0}, no_extra)},
        {"trace-misaligned", misaligned(host_case(trace), 3)},
        {"sag-nan-ray", with_ray(host_case(sag), {nan, nan, nan}, {nan, nan, nan})},
        {"index", with_indices(host_case(index), nan, 1.5)},
        {"index-nan-angles", with_angles(host_case(index), {nan, nan, nan, nan}, nan_extra)},
        {"describe-nan-angles", with_angles(host_case(describe), {nan, nan, nan, nan}, nan_extra)},
        {"defaults", with_angles(host_case(defaults), steep, {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0})},
        {"defaults-negative-bounds", with_bounds(host_case(defaults), -1, -1)},
        {"defaults-partial-extra", with_bounds(host_case(defaults), 1, 4)},
        {"defaults-long-tables", with_bounds(host_case(defaults), 10, max_extra_last)},
        {"defaults-param-past-its-table", with_bounds(host_case(defaults), int32_max, -1)},
        {"defaults-misaligned", misaligned(with_bounds(host_case(defaults), 201, 12), 5)},
        {"request-8", host_case(8)},
        {"request-9", host_case(9)},
        {"request-10", host_case(10)},
        {"request-negative", host_case(-1)},
        {"request-min", host_case(int32_min)},
    };
}

}  // namespace tolix::hostcheck
