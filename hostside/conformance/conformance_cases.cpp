/*
 * Holds the fixed table of calls that each build is put through, with what is known of the right
 * answer. An entry names only the fields that matter to it, and the others keep the defaults of
 * ConformanceCase. The constants before the table are the numbers, pyramids and ray that several
 * entries share. Code elsewhere gets the table as a read-only view and picks cases by index, and
 * answer files are matched by that index and by name, so both the order and the names are relied
 * on.
 */
#include "hostside/conformance/conformance_cases.h"

#include <limits>

#include <tolix/host_records.h>

namespace tolix::conformance {

namespace {

// The one non-zero 32-bit value that is its own negation, so trace_tir_int32_min expects the fail
// code back unchanged. As both Defaults bounds it lies below 0, and nothing is cleared.
constexpr std::int32_t int32_min = std::numeric_limits<std::int32_t>::min();
// As param_last it reaches far beyond the table, and clearing is expected to end at entry 200. As
// a fail code it can still be negated: -2147483647 fits in 32 bits.
constexpr std::int32_t int32_max = std::numeric_limits<std::int32_t>::max();
// A quiet NaN, which arithmetic passes along without raising an exception. The Index case for a
// signaling NaN asks for its own value, because there the exact bits have to come through.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
// An infinite angle leaves no pyramid, so those cases expect a miss, or a sag of 0. Infinity as an
// index or a direction component comes without an expected answer.
constexpr double inf = std::numeric_limits<double>::infinity();
// The tangent of 10 degrees, which is the height of a 10 degree facet one unit from the axis. At x
// = -2 the sag is therefore 2 * tan10, about 0.3527, and on the inverted pyramid the hit lies at
// -tan10. It is a literal because std::tan can't be relied on in a constant expression, and so
// that the expected value does not depend on the runtime under test.
constexpr double tan10 = 0.17632698070846498;
// The tangent of 60 degrees, the height of the steep pyramid at x = 1, where both total internal
// reflection cases that state a hit expect it. The flat one expects that height as well, not 0.
constexpr double tan60 = 1.7320508075688772;

// Builds a pyramid from its four base angles in degrees, with every offset and cross tilt at zero.
// The three groups are, in order, base angles, base offsets and cross tilts; the entries that
// spell out their angles rely on the same order.
constexpr optics::PyramidAngles with_base(double b1, double b2, double b3, double b4) {
    return {{b1, b2, b3, b4}, {0.0, 0.0, 0.0, 0.0}, {0.0, 0.0, 0.0, 0.0}};
}
// Steep enough for total internal reflection. A ray along z meets a 60 degree facet at 60 degrees,
// and going from index 1.5 to 1.0 the sine would have to be 1.5 * 0.866 = 1.299, which is above 1.
// At 10 degrees it is only 0.26, so trace_into_air gets through.
constexpr optics::PyramidAngles steep = with_base(60.0, 60.0, 60.0, 60.0);
// All four facets lie in the plane z = 0, so nothing but the position tells them apart.
// trace_level starts in that plane and expects its own starting point as the hit; the second case
// does the same within about 1e-7 of the apex and expects only the result 0.
constexpr optics::PyramidAngles level = with_base(0.0, 0.0, 0.0, 0.0);
// Shows which requests depend on the angles. Describe and Defaults expect their usual answers in
// spite of the NaNs, while a trace expects to miss and return its fail_code, 6.
constexpr optics::PyramidAngles all_nan = {{nan, nan, nan, nan}, {nan, nan, nan, nan}, {nan, nan, nan, nan}};
// Four different base angles, with offsets and cross tilts of both signs and one offset of zero,
// so that mixing up two facets or dropping a sign changes the answer. The cases that use it state
// no expected hit.
constexpr optics::PyramidAngles crossed = {{10.0, 12.0, 8.0, 15.0}, {1.0, -2.0, 0.5, 0.0}, {20.0, -15.0, 30.0, 5.0}};
// Cross tilts of 90 and -90 degrees on the first and third facets, whose cosine should be zero. In
// doubles pi / 2 is not exact, so the computed cosine is a tiny number instead. The answer hangs
// on that rounding, and the cases state no expected values.
constexpr optics::PyramidAngles cross_90 = {{10.0, 10.0, 10.0, 10.0}, {0.0, 0.0, 0.0, 0.0}, {90.0, 0.0, -90.0, 0.0}};

// A ray leaning towards +x under the steep pyramid, 1e-6 past the edge of the region it
// hits at y = 0.5: the given ray misses, and the retry may move it back in.
constexpr optics::Vector3 near_miss_start = {-0.1495180530434323, 0.5, 0.0};
// Unit length, since 0.36 + 0.64 = 1, and without a y component, so y stays 0.5 all the way. On
// the steep pyramid the ray meets the plane z = tan60 * x after a length of about 1.0825, at x of
// about 0.4999967. That is just short of the diagonal x = y, where the facet's region ends. A
// change to either constant or to the steep angles moves this point, and the retry cases then no
// longer test a retry.
constexpr optics::Vector3 near_miss_direction = {0.6, 0.0, 0.8};

// At 25 characters it outlasts the answers expected over it: "tolix_v1.0" takes 11 bytes with its
// terminator and "Angle B1" takes 9. The rest of it must survive, which exposes a call that clears
// or pads the whole field. For describe_3, which owes no text, all of it has to remain.
constexpr const char* longer_text = "an earlier, longer answer";

// Append new cases rather than inserting them: an answer file written earlier is matched by
// position, and every case after an insertion would then be reported under the wrong name. A name
// must be one word without spaces, because the file is split at white space. An entry without
// .expected states no answer of its own. A case marked needs_retry gives no fixed hit either, as
// its start is jittered anew. trace_retry_again repeats the inputs of trace_retry exactly, so the
// two differ only in coming from separate calls.
const ConformanceCase cases[] = {
    // Text answers: the characters and the terminator, and not one byte more.
    {.name = "describe_0", .request = Describe, .item_index = 0, .text_before = longer_text,
     .expected = {.text = "tolix_v1.0"}},
    {.name = "describe_1", .request = Describe, .item_index = 1, .text_before = longer_text, .expected = {.text = ""}},
    {.name = "describe_2", .request = Describe, .item_index = 2, .expected = {.text = ""}},
    {.name = "describe_3", .request = Describe, .item_index = 3, .text_before = longer_text},
    {.name = "describe_minus_1", .request = Describe, .item_index = -1},
    {.name = "name_param_0", .request = NameParameter, .item_index = 0, .text_before = longer_text,
     .expected = {.text = "Angle B1"}},
    {.name = "name_param_3", .request = NameParameter, .item_index = 3, .expected = {.text = "Angle B4"}},
    {.name = "name_param_4", .request = NameParameter, .item_index = 4, .text_before = longer_text,
     .expected = {.text = ""}},
    {.name = "name_param_minus_1", .request = NameParameter, .item_index = -1, .expected = {.text = ""}},
    {.name = "name_extra_0", .request = NameExtra, .item_index = 0, .expected = {.text = ""}},
    {.name = "name_extra_1", .request = NameExtra, .item_index = 1, .expected = {.text = "Angle dB1"}},
    {.name = "name_extra_4", .request = NameExtra, .item_index = 4, .expected = {.text = "Angle dB4"}},
    {.name = "name_extra_5", .request = NameExtra, .item_index = 5, .text_before = longer_text,
     .expected = {.text = "Angle dT1"}},
    {.name = "name_extra_8", .request = NameExtra, .item_index = 8, .expected = {.text = "Angle dT4"}},
    {.name = "name_extra_9", .request = NameExtra, .item_index = 9, .expected = {.text = ""}},
    {.name = "name_extra_int32_min", .request = NameExtra, .item_index = int32_min, .expected = {.text = ""}},

    // Index: index_after as it stands, a zero gradient; index_before unused.
    {.name = "index", .request = Index, .index_before = 7.0, .index_after = 1.5},
    {.name = "index_negative", .request = Index, .index_after = -1.0},
    {.name = "index_nan", .request = Index, .index_before = nan, .index_after = nan},
    {.name = "index_signaling_nan", .request = Index, .index_after = std::numeric_limits<double>::signaling_NaN()},

    // Defaults: both bounds inclusive and signed; the base angles are 10 whatever they say.
    {.name = "defaults_3_8", .request = Defaults, .param_last = 3, .extra_last = 8,
     .expected = {.params_cleared_through = 3, .extras_cleared_through = 8}},
    {.name = "defaults_none", .request = Defaults, .param_last = -1, .extra_last = -1},
    {.name = "defaults_1_4", .request = Defaults, .param_last = 1, .extra_last = 4,
     .expected = {.params_cleared_through = 1, .extras_cleared_through = 4}},
    {.name = "defaults_10_15", .request = Defaults, .param_last = 10, .extra_last = 15,
     .expected = {.params_cleared_through = 10, .extras_cleared_through = 15}},
    {.name = "defaults_param_int32_max", .request = Defaults, .param_last = int32_max, .extra_last = -1,
     .expected = {.params_cleared_through = 200}},
    {.name = "defaults_int32_min", .request = Defaults, .param_last = int32_min, .extra_last = int32_min},
    {.name = "defaults_nan_angles", .request = Defaults, .angles = all_nan, .param_last = 3, .extra_last = 8,
     .expected = {.params_cleared_through = 3, .extras_cleared_through = 8}},

    // Kinds with no operation: nothing written, result 0.
    {.name = "request_8", .request = 8},
    {.name = "request_9", .request = 9},
    {.name = "request_10", .request = 10},
    {.name = "request_minus_1", .request = -1},
    {.name = "request_int32_min", .request = int32_min},
    {.name = "request_int32_max", .request = int32_max},
    {.name = "describe_nan_angles", .request = Describe, .angles = all_nan, .expected = {.text = "tolix_v1.0"}},
    {.name = "index_nan_angles", .request = Index, .angles = all_nan},

    // Sag.
    {.name = "sag_below", .request = Sag, .expected = {.sag = tan10}},
    {.name = "sag_above", .request = Sag, .start = {1.0, 0.0, 5.0}, .expected = {.sag = tan10}},
    {.name = "sag_facet_3", .request = Sag, .start = {-2.0, 0.5, 0.0}, .expected = {.sag = 2.0 * tan10}},
    {.name = "sag_miss", .request = Sag, .direction = {0.0, 0.0, -1.0}, .expected = {.sag = 0.0}},
    {.name = "sag_nan_start", .request = Sag, .start = {nan, 0.0, 0.0}},
    {.name = "sag_retry", .request = Sag, .angles = steep, .start = near_miss_start,
     .direction = near_miss_direction, .expected = {.needs_retry = true}},

    // Traces through the default pyramid, one per facet.
    {.name = "trace_facet_1", .request = Trace, .expected = {.result = 0, .hit = {{1.0, 0.0, tan10}}}},
    {.name = "flat_facet_1", .request = TraceFlat, .expected = {.result = 0, .hit = {{1.0, 0.0, 0.0}}}},
    {.name = "trace_facet_2", .request = Trace, .start = {0.2, 1.0, -5.0},
     .expected = {.result = 0, .hit = {{0.2, 1.0, tan10}}}},
    {.name = "trace_facet_3", .request = Trace, .start = {-1.0, 0.3, -5.0},
     .expected = {.result = 0, .hit = {{-1.0, 0.3, tan10}}}},
    {.name = "trace_facet_4", .request = Trace, .start = {0.4, -1.0, -5.0},
     .expected = {.result = 0, .hit = {{0.4, -1.0, tan10}}}},
    {.name = "trace_behind_start", .request = Trace, .start = {1.0, 0.0, 5.0},
     .expected = {.result = 0, .hit = {{1.0, 0.0, tan10}}}},
    {.name = "trace_oblique", .request = Trace, .start = {0.5, 0.25, -3.0},
     .direction = {0.1, -0.2, 0.9746794344808963}, .expected = {.result = 0}},
    {.name = "flat_oblique", .request = TraceFlat, .start = {-0.7, -0.45, -2.0},
     .direction = {-0.3, 0.1, 0.9486832980505138}, .expected = {.result = 0}},
    {.name = "trace_equal_indices", .request = Trace, .index_before = 1.5, .index_after = 1.5,
     .expected = {.result = 0, .hit = {{1.0, 0.0, tan10}}}},
    {.name = "trace_mirror", .request = Trace, .index_before = 1.0, .index_after = -1.0,
     .expected = {.result = 0, .hit = {{1.0, 0.0, tan10}}}},
    {.name = "trace_into_air", .request = Trace, .start = {0.3, 0.1, -1.0}, .index_before = 1.5, .index_after = 1.0,
     .expected = {.result = 0}},

    // Total internal reflection: -fail_code in 32-bit two's complement, the hit kept.
    {.name = "trace_tir", .request = Trace, .angles = steep, .index_before = 1.5, .index_after = 1.0,
     .fail_code = 7, .expected = {.result = -7, .hit = {{1.0, 0.0, tan60}}}},
    {.name = "flat_tir", .request = TraceFlat, .angles = steep, .index_before = 1.5, .index_after = 1.0,
     .fail_code = 7, .expected = {.result = -7, .hit = {{1.0, 0.0, tan60}}}},
    {.name = "trace_tir_int32_min", .request = Trace, .angles = steep, .index_before = 1.5, .index_after = 1.0,
     .fail_code = int32_min, .expected = {.result = int32_min}},
    {.name = "trace_tir_int32_max", .request = Trace, .angles = steep, .index_before = 1.5, .index_after = 1.0,
     .fail_code = int32_max, .expected = {.result = -int32_max}},

    // Misses: fail_code unchanged and the ray untouched.
    {.name = "trace_miss", .request = Trace, .direction = {0.0, 0.0, -1.0}, .fail_code = 3,
     .expected = {.result = 3}},
    {.name = "flat_miss", .request = TraceFlat, .direction = {0.0, 0.0, -1.0}, .fail_code = -3,
     .expected = {.result = -3}},
    {.name = "trace_miss_code_0", .request = Trace, .direction = {0.0, 0.0, -1.0}, .fail_code = 0,
     .expected = {.result = 0}},
    {.name = "trace_parallel", .request = Trace, .direction = {1.0, 0.0, 0.0}, .fail_code = 4,
     .expected = {.result = 4}},
    {.name = "trace_dot_1e_40", .request = Trace, .direction = {0.0, 0.0, 1e-40}, .fail_code = 5,
     .expected = {.result = 5}},
    {.name = "trace_short_direction", .request = Trace, .direction = {0.0, 0.0, 1e-30},
     .expected = {.result = 0, .hit = {{1.0, 0.0, tan10}}}},

    // The retry: only the jittered start, drawn on this call, can hit.
    {.name = "trace_retry", .request = Trace, .angles = steep, .start = near_miss_start,
     .direction = near_miss_direction, .fail_code = 9, .expected = {.needs_retry = true}},
    {.name = "flat_retry", .request = TraceFlat, .angles = steep, .start = near_miss_start,
     .direction = near_miss_direction, .fail_code = 9, .expected = {.needs_retry = true}},
    {.name = "trace_retry_again", .request = Trace, .angles = steep, .start = near_miss_start,
     .direction = near_miss_direction, .fail_code = 9, .expected = {.needs_retry = true}},

    // Odd pyramids.
    {.name = "trace_crossed", .request = Trace, .angles = crossed, .start = {0.7, 0.6, -4.0}},
    {.name = "trace_crossed_facet_3", .request = Trace, .angles = crossed, .start = {-0.9, -0.2, 2.0},
     .direction = {0.05, 0.02, 0.9985490472135302}},
    {.name = "trace_inverted", .request = Trace, .angles = with_base(-10.0, -10.0, -10.0, -10.0),
     .expected = {.result = 0, .hit = {{1.0, 0.0, -tan10}}}},
    {.name = "trace_degenerate_wedges", .request = Trace, .angles = with_base(10.0, 10.0, -10.0, 10.0),
     .start = {-0.5, 0.2, 0.0}, .expected = {.result = 0, .hit = {{-0.5, 0.2, 0.03526539614169299}}}},
    {.name = "trace_level", .request = Trace, .angles = level, .start = {-1.0, -0.5, 0.0},
     .expected = {.result = 0, .hit = {{-1.0, -0.5, 0.0}}}},
    {.name = "trace_level_near_apex", .request = Trace, .angles = level, .start = {-1e-7, -5e-8, 0.0},
     .expected = {.result = 0}},
    {.name = "trace_cross_tilt_90", .request = Trace, .angles = cross_90, .start = {0.8, 0.1, -5.0}},
    {.name = "trace_base_90", .request = Trace, .angles = with_base(90.0, 10.0, 90.0, 10.0), .start = {0.1, 0.9, -5.0}},
    {.name = "sag_cross_tilt_90", .request = Sag, .angles = cross_90, .start = {-0.8, 0.05, -5.0}},
    // Angles whose sine or cosine a C runtime may round differently: near a right angle,
    // and far beyond any turn, where the argument reduction decides every digit.
    {.name = "trace_cross_tilt_89_9999", .request = Trace,
     .angles = {{10.0, 10.0, 10.0, 10.0}, {0.0, 0.0, 0.0, 0.0}, {89.9999, 0.0, 0.0, 0.0}}, .start = {0.0, 0.0, -5.0},
     .expected = {.result = 0, .hit = {{0.0, 0.0, 0.0}}}},
    {.name = "trace_cross_tilt_1e20", .request = Trace,
     .angles = {{10.0, 10.0, 10.0, 10.0}, {0.0, 0.0, 0.0, 0.0}, {1e20, 10.0, 0.0, 0.0}}, .start = {-1.2, -1.2, -5.0},
     .direction = {-0.2, -0.2, 1.0}},

    // Extreme inputs: answered without fault, the same everywhere.
    {.name = "trace_subnormal_start", .request = Trace, .start = {0x1p-1074, 0.0, -5.0}, .expected = {.result = 0}},
    {.name = "trace_huge_start", .request = Trace, .start = {1e300, -1e300, -1e300}},
    {.name = "trace_infinite_direction", .request = Trace, .direction = {inf, 0.0, 1.0}},
    {.name = "trace_nan_direction", .request = Trace, .direction = {0.0, nan, 1.0}, .fail_code = 6},
    {.name = "trace_nan_angles", .request = Trace, .angles = all_nan, .fail_code = 6, .expected = {.result = 6}},
    {.name = "flat_infinite_indices", .request = TraceFlat, .index_before = inf, .index_after = 1.0},
    {.name = "trace_zero_index", .request = Trace, .index_before = 1.0, .index_after = 0.0},

    // One angle not finite: no pyramid, so rays that the other facets would take miss too,
    // and the sag is the apex's.
    {.name = "trace_nan_b2_facet_1", .request = Trace, .angles = with_base(10.0, nan, 10.0, 10.0), .fail_code = 6,
     .expected = {.result = 6}},
    {.name = "trace_infinite_b1_apex_plane", .request = Trace, .angles = with_base(inf, 10.0, 10.0, 10.0),
     .start = {0.5, 0.0, 0.0}, .fail_code = 6, .expected = {.result = 6}},
    {.name = "flat_infinite_cross_tilt_facet_3", .request = TraceFlat,
     .angles = {{10.0, 10.0, 10.0, 10.0}, {0.0, 0.0, 0.0, 0.0}, {0.0, 0.0, 0.0, -inf}}, .start = {-1.0, 0.3, -5.0},
     .fail_code = -2, .expected = {.result = -2}},
    {.name = "trace_nan_offset_tir", .request = Trace,
     .angles = {{60.0, 60.0, 60.0, 60.0}, {0.0, 0.0, nan, 0.0}, {0.0, 0.0, 0.0, 0.0}}, .index_before = 1.5,
     .index_after = 1.0, .fail_code = 7, .expected = {.result = 7}},
    {.name = "sag_infinite_offset", .request = Sag,
     .angles = {{10.0, 10.0, 10.0, 10.0}, {0.0, 0.0, inf, 0.0}, {0.0, 0.0, 0.0, 0.0}}, .expected = {.sag = 0.0}},
};

}  // namespace

// The view refers to an array with static storage, so it stays valid for the whole run and callers
// may keep it or references into it. Its size follows the table, so no count needs updating when a
// case is added. Each call returns the same cases in the same order, which is what lets an index
// stand for a case.
std::span<const ConformanceCase> conformance_cases() {
    return cases;
}

}  // namespace tolix::conformance
