// The native build's answers as a file, and the comparison of another build's with them.
//
// Text, integers and every byte a call leaves alone must match exactly, doubles bit for
// bit. Only the sine and cosine come from each platform's C runtime: where they differ for
// a case's angles, its doubles may differ too, and the comparison reports by how many ulps
// instead of failing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "hostside/conformance/conformance_cases.h"
#include "hostside/conformance/conformance_check.h"

namespace tolix::conformance {

// sin and cos of the four tilts and the four cross tilts of the case's pyramid, as the
// platform's C runtime gives them.
using TrigValues = std::array<double, 16>;
TrigValues trig_values(const ConformanceCase& c);

struct CaseRecord {
    std::string name;
    TrigValues trig{};
    Answer answer;
};

struct AnswerFile {
    double nanoseconds_per_trace = 0.0;  // the native module's, measured when it was written
    std::vector<CaseRecord> cases;
};

void write_answer_file(std::ostream& out, const std::vector<Answer>& answers, double nanoseconds_per_trace);

// nullopt, with the reason in `error`, when the file is missing or malformed.
std::optional<AnswerFile> read_answer_file(const std::string& path, std::string& error);

struct Comparison {
    std::vector<std::string> failures;  // differences that are never allowed
    bool trig_differs = false;          // this platform's sin or cos differs for the case
    std::uint64_t trig_ulps = 0;        // the largest ulp distance among those values
    std::uint64_t answer_ulps = 0;      // the largest ulp distance among the answer's doubles
};

Comparison compare_with_native(std::size_t index, const Answer& got, const CaseRecord& native);

// A record's bytes in lower-case hex, two digits a byte, as the answer file holds them.
std::string to_hex(const std::vector<unsigned char>& bytes);

// Distance in units in the last place, counting every double between a and b (a sign
// change included); differing NaNs count as the largest distance.
std::uint64_t ulp_distance(double a, double b);

}  // namespace tolix::conformance
