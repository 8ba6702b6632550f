// libFuzzer target: any bytes become a sequence of calls of UserDefinedSurface3 on one thread
// (hostside/checks/call_sequence.h), on records of a minimal host's size. A byte changed outside a
// request's fields, or a Sag or trace whose answer is not the plain reference's, aborts the
// run.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "hostside/checks/call_sequence.h"
#include "hostside/checks/host_call.h"
#include "hostside/checks/surface_case.h"

namespace {

void print_case(const tolix::hostcheck::SurfaceCase& c) {
    std::fprintf(stderr,
                 "  request %d, item_index %d, fail_code %d, param_last %d, extra_last %d,\n"
                 "  index_before %a, index_after %a, position (%a, %a, %a), direction (%a, %a, %a),\n"
                 "  base angles (%a, %a, %a, %a), warm-up calls %d, misalignment %d, fill 0x%02X\n",
                 c.request, c.item_index, c.fail_code, c.param_last, c.extra_last, c.index_before,
                 c.index_after, c.position[0], c.position[1], c.position[2], c.direction[0], c.direction[1],
                 c.direction[2], c.base_angle[0], c.base_angle[1], c.base_angle[2], c.base_angle[3],
                 c.warm_up_calls, c.misalignment, c.fill);
    std::fprintf(stderr, "  extra[1..8] (%a, %a, %a, %a, %a, %a, %a, %a)\n", c.extra_angle[0], c.extra_angle[1],
                 c.extra_angle[2], c.extra_angle[3], c.extra_angle[4], c.extra_angle[5], c.extra_angle[6],
                 c.extra_angle[7]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tolix::hostcheck;
    const CallSequence sequence = decode_sequence(data, size);
    // On the fuzzer's own thread: a thread for every input would cost five times the calls.
    // The generator and the pyramids the thread keeps then run on from input to input; every
    // call of this thread goes through the checks, whose plain generator follows it.
    const SequenceFindings findings = check_sequence(sequence, CallThread::current);
    if (!findings.lines.empty()) {
        std::fprintf(stderr, "call %zu of the sequence (%zu steps after the first case) broke a rule:\n",
                     findings.call, sequence.steps.size());
        for (const auto& line : findings.lines) {
            std::fprintf(stderr, "  %s\n", line.c_str());
        }
        std::fprintf(stderr, "the first case:\n");
        print_case(sequence.first);
        // The regression tests replay a sequence on a fresh thread: say whether that shows it.
        std::fprintf(stderr, "on a fresh thread the sequence %s\n",
                     check_sequence(sequence, CallThread::fresh).lines.empty()
                         ? "keeps every rule: the fault needs what earlier inputs left on this thread"
                         : "breaks a rule too");
        std::abort();
    }
    return 0;
}
