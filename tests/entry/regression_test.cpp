// The seed corpus and the fuzzer's finds, replayed through the entry point on records of a
// minimal host's size, each sequence on a thread of its own, with the checks the fuzzer
// applies: the write discipline and the plain reference's answers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "hostside/checks/call_sequence.h"
#include "hostside/checks/host_call.h"
#include "hostside/checks/seed_cases.h"
#include "hostside/checks/surface_case.h"
#include "hostside/checks/write_discipline.h"
#include "hostside/records/record_bytes.h"

namespace tolix::hostcheck {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Replays named seed cases against the module and also tests the checkers that judge them. Whole
// sequences go through check_sequence, while single cases go through call_module, whose outcome
// holds the records before and after the call. The checker tests first require a real outcome to
// pass, then alter it and expect a finding, so a checker that accepts everything fails here. The
// corpus tests tie the seeds in code to the committed files and to the encoder and decoder. Seeds
// are fetched by name, and an unknown name throws, which fails the test that asked.
const NamedCase& seed(const std::string& name) {
    // Static, so the list is built once and the returned references stay valid after the call.
    static const std::vector<NamedCase> seeds = seed_cases();
    const auto found = std::find_if(seeds.begin(), seeds.end(), [&](const NamedCase& s) { return s.name == name; });
    if (found == seeds.end()) {
        throw std::invalid_argument("no seed named " + name);
    }
    return *found;
}

// Ends each line with a newline and gives an empty string for no findings, so one substring search
// covers all the findings of a call.
std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) {
        text += line + "\n";
    }
    return text;
}

// Toggling a bit makes the byte differ from its old value whatever that was, where storing a
// constant might change nothing. The offset must lie inside the record, as the index is not
// checked.
void flip(std::vector<unsigned char>& record, std::size_t offset) { record[offset] ^= 0x01; }

}  // namespace

// A seed by its name in a failing test's message.
void PrintTo(const NamedCase& c, std::ostream* os) { *os << c.name; }

namespace {

class SeedCase : public ::testing::TestWithParam<NamedCase> {};

TEST_P(SeedCase, KeepsTheWriteDisciplineAndGivesThePlainAnswers) {
    // One call checks the whole sequence; findings.call goes into the message to tell which call
    // the lines belong to.
    const SequenceFindings findings = check_sequence(GetParam().sequence());
    EXPECT_THAT(findings.lines, IsEmpty()) << "call " << findings.call << ":\n" << joined(findings.lines);
}

INSTANTIATE_TEST_SUITE_P(Corpus, SeedCase, ::testing::ValuesIn(seed_cases()),
                         [](const ::testing::TestParamInfo<NamedCase>& info) {
                             std::string name = info.param.name;
                             // Test names allow no hyphens, so sag-nan-ray becomes sag_nan_ray.
                             // Two seeds that differ only in hyphen and underscore would collide,
                             // and test names must be unique.
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// The sequences return to pyramids that a thread keeps, so most of their rays must hit: a
// miss reads no pyramid's facets beyond the plane test.
TEST(SeedCorpus, SequencesTraceRaysThatHit) {
    for (const auto& s : seed_cases()) {
        if (s.steps.empty() || s.name == "sequence-longest") {
            continue;
        }
        const SequenceFindings findings = check_sequence(s.sequence());
        int traces = 0;
        int hits = 0;
        for (std::size_t i = 0; i < findings.results.size(); ++i) {
            // requests and results run in parallel, one entry per call. Other requests, such as
            // Sag, are passed over because their result says nothing about a hit.
            if (findings.requests[i] == Trace || findings.requests[i] == TraceFlat) {
                ++traces;
                hits += findings.results[i] == 0;
            }
        }
        // A strict majority: 3 hits of 5 traces pass, 2 of 4 do not. A sequence without any trace
        // fails as well, since 0 is not greater than 0.
        EXPECT_GT(2 * hits, traces) << s.name << ": " << hits << " of " << traces << " traces hit";
    }
}

TEST(SeedCorpus, CommittedFilesAreTheEncodedSeeds) {
    const std::filesystem::path directory = TOLIX_SEED_CORPUS_DIR;
    std::set<std::string> committed;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        committed.insert(entry.path().filename().string());
    }
    std::set<std::string> named;
    for (const auto& s : seed_cases()) {
        named.insert(s.name);
        // Binary mode keeps the bytes free of newline translation. A file that is missing reads as
        // empty and so fails the comparison with the encoding below.
        std::ifstream in(directory / s.name, std::ios::binary);
        const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_EQ(bytes, encode_sequence(s.sequence())) << s.name << ": rewrite the corpus with tolix_make_corpus";
        // A seed without steps is case_bytes long, and each step adds step_bytes, with no header
        // or padding between them.
        EXPECT_EQ(bytes.size(), case_bytes + step_bytes * s.steps.size()) << s.name;
    }
    // Comparing the sets of names catches what the loop cannot: a leftover file in the directory
    // that no seed names any more.
    EXPECT_EQ(committed, named);
    // The fuzz stage takes the longest seed's length as the longest input worth making.
    EXPECT_EQ(encode_sequence(seed("sequence-longest").sequence()).size(), max_sequence_bytes);
}

TEST(SeedCorpus, EncodingRoundTrips) {
    for (const auto& s : seed_cases()) {
        const auto bytes = encode_sequence(s.sequence());
        // Compares encodings rather than decoded structures, so a field lost in decoding shows as
        // a changed byte.
        EXPECT_EQ(encode_sequence(decode_sequence(bytes.data(), bytes.size())), bytes) << s.name;
    }
    // A partial step is no step; steps past the longest sequence are ignored.
    std::vector<unsigned char> bytes = encode_sequence(seed("sequence-longest").sequence());
    // Appends one whole step and three stray bytes to a sequence already at the limit; neither may
    // raise the step count.
    bytes.resize(bytes.size() + step_bytes + 3, 0x11);
    EXPECT_EQ(decode_sequence(bytes.data(), bytes.size()).steps.size(), max_steps);
    // One byte short of the first step, so the case is decoded and no step is.
    EXPECT_EQ(decode_sequence(bytes.data(), case_bytes + step_bytes - 1).steps.size(), 0u);
}

// The retry seeds' ray misses the pyramid; only the jitter decides whether the retry hits.
TEST(Retry, HitsOrMissesWithTheJitterTheWarmUpCallsLeave) {
    // A copy, because the seed list is shared and const while the loop changes warm_up_calls.
    SurfaceCase c = seed("trace-retry-hits").surface_case;
    std::set<std::int32_t> results;
    for (std::uint8_t warm_up_calls = 0; warm_up_calls < 16; ++warm_up_calls) {
        c.warm_up_calls = warm_up_calls;
        const CallOutcome outcome = call_module(c);
        results.insert(outcome.result);
        EXPECT_THAT(check_write_discipline(outcome.before, outcome.after, outcome.result), IsEmpty());
    }
    // Equality of the sets asks for both outcomes among the 16 warm-up counts, at least one hit
    // and one miss, and rules out any third result.
    EXPECT_EQ(results, (std::set<std::int32_t>{0, c.fail_code}));
}

// An answer unlike the plain reference's is caught; two NaNs count as the same answer.
TEST(PlainAgreement, ReportsAnAnswerUnlikeThePlainOne) {
    for (const char* name : {"trace-worked-example", "sag-worked-example", "traceflat-total-internal-reflection"}) {
        CallOutcome outcome = call_module(seed(name).surface_case);
        ASSERT_THAT(check_outcome(outcome), IsEmpty()) << name;
        CallOutcome wrong_bit = outcome;
        // Byte 80 starts the first sag field and byte 48 the normal. The first letter of the
        // seed's name picks the one its request writes, and a single flipped bit must be enough to
        // be reported.
        flip(wrong_bit.after.ray, name[0] == 's' ? 80 : 48);
        EXPECT_THAT(joined(check_outcome(wrong_bit)), HasSubstr("the plain reference's")) << name;
        CallOutcome wrong_result = outcome;
        // Picks a result that is sure to differ: 1 in place of 0, and 0 in place of any failure
        // code.
        wrong_result.result = outcome.result == 0 ? 1 : 0;
        EXPECT_THAT(joined(check_outcome(wrong_result)), HasSubstr("the plain reference's")) << name;
    }
    CallOutcome nan_sag = call_module(seed("sag-nan-ray").surface_case);
    ASSERT_TRUE(std::isnan(record_bytes::get_field<double>(nan_sag.after.ray, 80)));
    // Both sag fields get the same NaN, since the write discipline would otherwise report that
    // they differ.
    record_bytes::put_field<double>(nan_sag.after.ray, 80, -std::numeric_limits<double>::quiet_NaN());
    record_bytes::put_field<double>(nan_sag.after.ray, 88, -std::numeric_limits<double>::quiet_NaN());
    EXPECT_THAT(check_outcome(nan_sag), IsEmpty());
}

// A call that breaks the discipline is caught: the real answer, then one fault put into it.
struct Fault {
    // Becomes the test's name, so it has to be unique and made of letters, digits and underscores.
    const char* name;
    const char* seed;
    const char* what;
    // Edits the recorded outcome after the call has returned; the module itself is never made to
    // misbehave.
    std::function<void(CallOutcome&)> inject;
    // A part of the expected message, specific enough to show that the intended rule caught the
    // fault and not some other one.
    const char* reported;
};

class WriteDiscipline : public ::testing::TestWithParam<Fault> {};

TEST_P(WriteDiscipline, ReportsTheFault) {
    const Fault& fault = GetParam();
    CallOutcome outcome = call_module(seed(fault.seed).surface_case);
    // The untouched outcome must be accepted first, otherwise a finding below could not be put
    // down to the injected fault.
    ASSERT_THAT(check_write_discipline(outcome.before, outcome.after, outcome.result), IsEmpty());
    fault.inject(outcome);
    const auto findings = check_write_discipline(outcome.before, outcome.after, outcome.result);
    EXPECT_THAT(joined(findings), HasSubstr(fault.reported)) << fault.what;
}

// Lets a failure message show the seed and the fault in words; without it the test library would
// print the raw bytes of the struct.
void PrintTo(const Fault& fault, std::ostream* os) { *os << fault.seed << ": " << fault.what; }

// Offsets are record bytes, with doubles stored low byte first. Bytes 71 and 79 therefore hold the
// signs of the normal's z and the path length, and -0.0 at 104 differs from 0.0 in byte 111 alone.
// The param table starts at 1376, so param[201] would fall at 1376 + 201 * 8 = 2984, which is
// extra[0], and 3024 is extra[5]. A base angle of 10.0 differs from 0.0 just in its top two bytes,
// hence 1390-1391 for the entry at 1384.
INSTANTIATE_TEST_SUITE_P(
    Faults, WriteDiscipline,
    ::testing::Values(
        Fault{"unused_span", "describe-answer", "a byte in the host's unused span",
              [](CallOutcome& o) { flip(o.after.ray, 128); }, "RayData offsets 128 changed"},
        Fault{"wrong_character", "describe-answer", "a wrong character", [](CallOutcome& o) { o.after.ray[170] = 'X'; },
              "RayData offsets 170 do not hold"},
        Fault{"terminator_owed_nothing", "describe-nothing", "a terminator where nothing is owed", [](CallOutcome& o) { o.after.ray[168] = 0; },
              "RayData offsets 168 changed"},
        Fault{"nonzero_result", "describe-answer", "a nonzero result", [](CallOutcome& o) { o.result = 1; }, "only 0"},
        Fault{"sags_differ", "sag-worked-example", "two different sags", [](CallOutcome& o) { flip(o.after.ray, 88); }, "differ"},
        Fault{"index_field_in_sag", "sag-worked-example", "the index field", [](CallOutcome& o) { flip(o.after.ray, 96); },
              "RayData offsets 96 changed"},
        Fault{"miss_wrote", "trace-miss", "a miss that wrote the path length", [](CallOutcome& o) { flip(o.after.ray, 72); },
              "a miss"},
        Fault{"reflection_turned_direction", "trace-total-internal-reflection", "a reflected ray with a new direction",
              [](CallOutcome& o) { flip(o.after.ray, 24); }, "changed the direction"},
        Fault{"flat_kept_z", "traceflat-worked-example", "TraceFlat keeping the hit's z",
              [](CallOutcome& o) { record_bytes::put_field<double>(o.after.ray, 16, 0.17); }, "pos_z"},
        Fault{"normal_not_negated", "trace-worked-example", "the facet's own normal instead of its negation",
              [](CallOutcome& o) { o.after.ray[71] ^= 0x80; }, "does not face against the ray"},
        Fault{"negative_path_length", "trace-worked-example", "a negative path length", [](CallOutcome& o) { o.after.ray[79] |= 0x80; },
              "negative path length"},
        Fault{"trace_result", "trace-worked-example", "a result that is no failure code", [](CallOutcome& o) { o.result = 5; },
              "none of 0"},
        Fault{"trace_wrote_sag", "trace-worked-example", "the sag fields", [](CallOutcome& o) { flip(o.after.ray, 80); },
              "RayData offsets 80 changed"},
        Fault{"negative_zero_gradient", "index", "a gradient of -0.0", [](CallOutcome& o) { record_bytes::put_field<double>(o.after.ray, 104, -0.0); },
              "RayData offsets 111 do not hold"},
        Fault{"extra_past_bound", "defaults-partial-extra", "a cross tilt cleared past extra_last",
              [](CallOutcome& o) { flip(o.after.surface, 3024); }, "SurfaceData offsets 3024 changed"},
        Fault{"param_past_its_table", "defaults-param-past-its-table", "the first extra entry cleared as param[201]",
              [](CallOutcome& o) { record_bytes::put_field<double>(o.after.surface, 2984, 0.0); }, "SurfaceData offsets 2984-2991 changed"},
        Fault{"base_angle_left", "defaults", "a base angle left at zero", [](CallOutcome& o) { record_bytes::put_field<double>(o.after.surface, 1384, 0.0); },
              "SurfaceData offsets 1390-1391 do not hold"},
        Fault{"trace_wrote_table", "trace-worked-example", "a trace that wrote the host's table",
              [](CallOutcome& o) { flip(o.after.surface, 1376); }, "SurfaceData offsets 1376 changed"},
        Fault{"unrecognised_wrote_span", "request-8", "an unrecognised request that wrote the host's span",
              [](CallOutcome& o) { flip(o.after.surface, 12); }, "SurfaceData offsets 12 changed"}),
    [](const ::testing::TestParamInfo<Fault>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tolix::hostcheck
