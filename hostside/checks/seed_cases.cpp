#include "hostside/checks/seed_cases.h"

#include <cstdint>
#include <limits>

namespace tolix::hostcheck {

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr std::int32_t int32_min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t int32_max = std::numeric_limits<std::int32_t>::max();

// The default pyramid and the ray of the worked example: (1, 0, -5) along +z, index 1 to 1.5.
SurfaceCase host_case(std::int32_t request, std::int32_t item_index = 0) {
    SurfaceCase c;
    c.fill = 0xA5;
    c.request = request;
    c.item_index = item_index;
    c.fail_code = 1;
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

SurfaceCase with_bounds(SurfaceCase c, std::int32_t param_last, std::int32_t extra_last) {
    c.param_last = param_last;
    c.extra_last = extra_last;
    return c;
}

// Close to the apex, nearly level, towards -x: the given ray meets no facet, and whether the
// retry does depends on the jitter that the warm-up calls leave for it. With the module's
// generator, two warm-up calls give a retry that hits and none one that misses.
SurfaceCase retry_case(std::uint8_t warm_up_calls) {
    SurfaceCase c = with_ray(host_case(5), {0.0005, 0.001, 0.0}, {-1.0, 0.0, 0.1});
    c.warm_up_calls = warm_up_calls;
    return c;
}

SurfaceCase misaligned(SurfaceCase c, std::uint8_t bytes) {
    c.misalignment = bytes;
    return c;
}

// A step's pieces: on pyramid `p`, a trace (or another request) with the first case's ray
// moved by (x, y) / 64; `then` changes an angle of the pyramid first.
constexpr std::uint8_t trace_step = 0, trace_flat_step = 1, sag_step = 2, describe_step = 4, defaults_step = 5;

SequenceStep call_on(std::uint8_t p, std::uint8_t request = trace_step, std::int8_t x = 0, std::int8_t y = 0) {
    SequenceStep s;
    s.pyramid = p;
    s.request = request;
    s.move_x = x;
    s.move_y = y;
    return s;
}

SequenceStep then(SequenceStep s, AngleChange change, std::uint8_t angle, std::uint8_t value = 0) {
    s.change = static_cast<std::uint8_t>(change);
    s.angle = angle;
    s.value = value;
    return s;
}

// Where the default pyramid's rays along +z from the worked example's start, moved so, land:
// facets 1, 2, 3 and 4, a ridge, the apex.
constexpr std::int8_t moves[][2] = {{0, 32}, {-32, 64}, {-128, 32}, {-32, -64}, {0, 64}, {-64, 0}};

SequenceStep across(std::uint8_t p, int i, std::uint8_t request = trace_step) {
    return call_on(p, request, moves[i % 6][0], moves[i % 6][1]);
}

// Two faces of one system traced ray by ray: the second's base angle differs by one bit in
// its significand's middle, so that only the key's every bit tells them apart.
std::vector<SequenceStep> alternating_faces() {
    std::vector<SequenceStep> steps{then(across(1, 0), AngleChange::flip_bit, 1, 40)};
    for (int i = 1; i < 12; ++i) {
        steps.push_back(across(static_cast<std::uint8_t>(i % 2), i, i % 3 == 2 ? sag_step : trace_step));
    }
    return steps;
}

// The step made as a run of calls: `rounds` (1 to 4) of it repeated, alternated with the next
// pyramid, or cycled through sixteen pyramids or all twenty.
SequenceStep run_of(SequenceStep s, StepRun run, std::uint8_t rounds, bool all_twenty = false) {
    s.turn = static_cast<std::uint8_t>((s.turn & 0x3) | static_cast<std::uint8_t>(run) << 2 | (rounds - 1) << 4 |
                                       (all_twenty ? cycle_all_bit : 0));
    return s;
}

// All twenty pyramids in turn, with an angle of some changed on the way: more than a thread
// keeps, so that each call meets a pyramid that has given its place to another.
std::vector<SequenceStep> more_faces_than_kept() {
    return {then(across(3, 1), AngleChange::flip_bit, 4, 50), run_of(across(0, 0), StepRun::cycle, 2, true),
            then(across(7, 2), AngleChange::flip_bit, 9, 20), run_of(across(5, 4), StepRun::cycle, 2, true),
            run_of(across(0, 1, sag_step), StepRun::cycle, 1)};
}

// One surface's rays one after another, a bit of an angle changed between the runs, and back.
std::vector<SequenceStep> repeated_surface() {
    return {run_of(across(0, 0), StepRun::repeat, 4), then(run_of(across(0, 1), StepRun::repeat, 3), AngleChange::flip_bit, 6, 3),
            then(run_of(across(0, 2, sag_step), StepRun::repeat, 2), AngleChange::flip_bit, 6, 3),
            run_of(across(0, 3, trace_flat_step), StepRun::repeat, 4)};
}

// Two faces ray by ray, a bit of one changed between the runs, then its sign.
std::vector<SequenceStep> alternating_runs() {
    return {run_of(across(0, 0), StepRun::alternate, 4), then(run_of(across(1, 1), StepRun::alternate, 4), AngleChange::flip_bit, 2, 30),
            then(run_of(across(0, 2, sag_step), StepRun::alternate, 3), AngleChange::flip_sign, 11),
            run_of(across(1, 5), StepRun::alternate, 2)};
}

// A system of sixteen faces traced ray by ray, then one bit changed at one face after
// another while the cycle goes on: each must be met as the pyramid it is now.
std::vector<SequenceStep> cycle_of_sixteen() {
    std::vector<SequenceStep> steps{run_of(across(0, 0), StepRun::cycle, 4)};
    for (std::uint8_t p = 0; p < 16; p += 3) {
        steps.push_back(then(run_of(across(p, p), StepRun::cycle, 1), AngleChange::flip_bit,
                             static_cast<std::uint8_t>(p % 12), static_cast<std::uint8_t>(p * 5)));
    }
    steps.push_back(run_of(across(4, 2, sag_step), StepRun::cycle, 2));
    steps.push_back(then(run_of(across(8, 1), StepRun::cycle, 1), AngleChange::copy_pyramid, 0, 9));
    return steps;
}

// The last cross tilt +0, then -0 (its sine -0, facet 4's normal.x -0), and back.
std::vector<SequenceStep> signed_zero() {
    return {then(across(1, 3), AngleChange::flip_sign, 11), across(0, 3), across(1, 3), across(0, 3),
            then(across(1, 3, trace_flat_step), AngleChange::flip_sign, 11), across(1, 3)};
}

// NaN base angles whose payloads differ (no pyramid: every ray misses it), the first case's
// pyramid between them, and the NaN pyramids made finite again.
std::vector<SequenceStep> nan_payloads() {
    return {then(across(1, 0), AngleChange::nan_payload, 0, 0x01), across(0, 0),
            then(across(2, 0), AngleChange::nan_payload, 0, 0x42), across(1, 0, sag_step),
            then(across(1, 0), AngleChange::zero, 0), then(across(2, 0, sag_step), AngleChange::nan_payload, 0, 0xC2),
            then(across(2, 0), AngleChange::copy_pyramid, 0, 0), across(1, 0), across(0, 0)};
}

// A subnormal cross tilt and offset, then zeros of either sign in their place.
std::vector<SequenceStep> subnormal_angles() {
    return {then(across(1, 0), AngleChange::subnormal, 8, 0x7F), across(0, 0),
            then(across(1, 0), AngleChange::zero, 8, 1), then(across(1, 0), AngleChange::zero, 8, 0),
            then(across(2, 3), AngleChange::subnormal, 7, 0x81), across(0, 3), across(2, 3)};
}

// Defaults between traces: the next trace meets the pyramid the reset tables describe.
std::vector<SequenceStep> defaults_between_traces() {
    return {across(0, 0), call_on(0, defaults_step), across(0, 0), across(0, 2), call_on(0, describe_step),
            across(0, 2)};
}

// As many steps as a sequence holds: every change, every request, pyramids in and out.
std::vector<SequenceStep> longest() {
    std::vector<SequenceStep> steps;
    for (std::size_t i = 0; i < max_steps; ++i) {
        SequenceStep s = across(static_cast<std::uint8_t>((i * 5) % sequence_pyramids), static_cast<int>(i),
                                static_cast<std::uint8_t>(i % step_requests));
        steps.push_back(then(s, static_cast<AngleChange>(i % angle_changes), static_cast<std::uint8_t>(i % 12),
                             static_cast<std::uint8_t>(37 * i)));
    }
    return steps;
}

}  // namespace

std::vector<NamedCase> seed_cases() {
    constexpr int describe = 0, name_parameter = 1, name_extra = 2, sag = 3, trace_flat = 4, trace = 5,
                  index = 6, defaults = 7;
    const std::array<double, 4> steep{60.0, 60.0, 60.0, 60.0};
    const std::array<double, 4> level{0.0, 0.0, 0.0, 0.0};
    const std::array<double, 8> no_extra{};
    const std::array<double, 8> nan_extra{nan, nan, nan, nan, nan, nan, nan, nan};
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
        {"sequence-alternating-faces", host_case(trace), alternating_faces()},
        {"sequence-more-faces-than-kept", host_case(trace), more_faces_than_kept()},
        {"sequence-repeated-surface", host_case(trace), repeated_surface()},
        {"sequence-alternating-runs", host_case(trace), alternating_runs()},
        {"sequence-cycle-of-sixteen", host_case(trace), cycle_of_sixteen()},
        {"sequence-signed-zero", host_case(trace), signed_zero()},
        {"sequence-nan-payloads", host_case(trace), nan_payloads()},
        {"sequence-subnormal-angles", host_case(trace), subnormal_angles()},
        {"sequence-defaults-between-traces", with_angles(host_case(trace), steep, {0.5, 0.5, 0.5, 0.5, 1, 2, 3, 4}),
         defaults_between_traces()},
        {"sequence-longest", with_ray(host_case(index), {0.5, 0.25, -5.0}, {0.0, 0.1, 0.99}), longest()},
    };
}

}  // namespace tolix::hostcheck
