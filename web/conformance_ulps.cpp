// The module in WebAssembly against the native module, on the shared table of host calls
// (hostside/conformance/): run under node, it makes every call of the table through the entry
// point on byte records and compares each answer with the native build's. Text, integers
// and untouched bytes must match exactly; where the WebAssembly C library's sine or cosine
// rounds differently, the doubles that depend on them may differ, and it measures by how
// many ulps.
//
// Usage: node tolix_web_conformance.js NATIVE_ANSWERS [DATA_JSON]
// Prints "largest ulp distance from the native answers: N in C of T cases" (0 when every
// answer is bit for bit the native one) and the same of the sines and cosines of the cases'
// angles, and exits 1 on any difference never allowed. With DATA_JSON it also writes the
// figures there for the page, which states them: {"largest_answer_ulps": N,
// "differing_cases": C, "cases": T, "largest_trig_ulps": M}.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

#include <tolix/surface_export.h>

#include "hostside/conformance/answer_comparison.h"
#include "hostside/conformance/conformance_check.h"

int main(int argc, char** argv) {
    using namespace tolix::conformance;
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s NATIVE_ANSWERS [DATA_JSON]\n", argv[0]);
        return 2;
    }
    std::string error;
    const std::optional<AnswerFile> native = read_answer_file(argv[1], error);
    if (!native) {
        std::fprintf(stderr, "FAIL: %s (run the native build's tolix_conformance_answers first)\n", error.c_str());
        return 1;
    }
    // A fresh instance: its generator starts from the fixed state, as a new native thread's.
    const std::vector<Answer> answers = run_cases(UserDefinedSurface3);
    const auto cases = conformance_cases();
    if (answers.size() != native->cases.size()) {
        std::fprintf(stderr, "FAIL: %zu answers here, %zu native\n", answers.size(), native->cases.size());
        return 1;
    }
    int failures = 0;
    std::size_t differing = 0;
    std::uint64_t largest = 0;
    std::uint64_t largest_trig = 0;
    std::string worst;
    for (std::size_t i = 0; i < answers.size(); ++i) {
        for (const std::string& message : check_answer(i, answers[i])) {
            std::fprintf(stderr, "FAIL: %s: %s\n", cases[i].name, message.c_str());
            ++failures;
        }
        const Comparison c = compare_with_native(i, answers[i], native->cases[i]);
        for (const std::string& message : c.failures) {
            std::fprintf(stderr, "FAIL: %s: %s\n", cases[i].name, message.c_str());
            ++failures;
        }
        if (c.trig_differs) {
            ++differing;
            largest_trig = std::max(largest_trig, c.trig_ulps);
            if (c.answer_ulps >= largest) {
                largest = c.answer_ulps;
                worst = cases[i].name;
            }
        }
    }
    if (largest == std::numeric_limits<std::uint64_t>::max()) {
        std::fprintf(stderr, "FAIL: %s: a NaN where the native answer has a number\n", worst.c_str());
        ++failures;
    }
    std::printf("largest ulp distance from the native answers: %llu in %zu of %zu cases\n",
                static_cast<unsigned long long>(largest), differing, answers.size());
    std::printf("largest ulp distance of sine and cosine from the native C library's: %llu\n",
                static_cast<unsigned long long>(largest_trig));
    if (differing > 0) {
        std::printf("the largest answer distance is in case %s\n", worst.c_str());
    }
    if (argc == 3 && failures == 0) {
        std::FILE* data = std::fopen(argv[2], "w");
        const bool written =
            data != nullptr &&
            std::fprintf(data,
                         "{\"largest_answer_ulps\": %llu, \"differing_cases\": %zu, \"cases\": %zu, "
                         "\"largest_trig_ulps\": %llu}\n",
                         static_cast<unsigned long long>(largest), differing, answers.size(),
                         static_cast<unsigned long long>(largest_trig)) > 0;
        if (data == nullptr || std::fclose(data) != 0 || !written) {
            std::fprintf(stderr, "FAIL: cannot write %s\n", argv[2]);
            return 1;
        }
    }
    return failures == 0 ? 0 : 1;
}
