// Writes the native module's answers to the shared table, for the Windows test host to
// compare its own with, and the native time per Trace call beside them.
//
// Usage: tolix_conformance_answers FILE
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include <tolix/surface_export.h>

#include "hostside/conformance/answer_comparison.h"
#include "hostside/conformance/conformance_check.h"
#include "hostside/conformance/trace_timing.h"

int main(int argc, char** argv) {
    using namespace tolix::conformance;
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    std::vector<Answer> answers;
    std::thread([&answers] { answers = run_cases(UserDefinedSurface3); }).join();
    int wrong = 0;
    for (std::size_t i = 0; i < answers.size(); ++i) {
        for (const std::string& message : check_answer(i, answers[i])) {
            std::fprintf(stderr, "%s: %s\n", conformance_cases()[i].name, message.c_str());
            ++wrong;
        }
    }
    if (wrong != 0) {
        std::fprintf(stderr, "the native answers break the rules; no file written\n");
        return 1;
    }
    const double ns = nanoseconds_per_trace(UserDefinedSurface3);
    std::ofstream out(argv[1]);
    write_answer_file(out, answers, ns);
    out.close();
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    std::printf("%zu answers written to %s; Trace: %.1f ns per call (native)\n", answers.size(), argv[1], ns);
    return 0;
}
