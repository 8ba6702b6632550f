// libFuzzer target: any bytes become one call of UserDefinedSurface3 on records of a
// minimal host's size; a byte changed outside the request's fields aborts the run.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "hostcheck/host_call.h"
#include "hostcheck/surface_case.h"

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
    const SurfaceCase c = decode_case(data, size);
    // On the fuzzer's own thread: a thread for every input would cost five times the call.
    // The generator then runs on from input to input, which the checks do not depend on.
    const auto findings = check_case(c, CallThread::current);
    if (!findings.empty()) {
        std::fprintf(stderr, "write violation:\n");
        for (const auto& line : findings) {
            std::fprintf(stderr, "  %s\n", line.c_str());
        }
        print_case(c);
        // The regression tests replay a case on a fresh thread: say whether that shows it.
        std::fprintf(stderr, "  on a fresh thread the case %s\n",
                     check_case(c, CallThread::fresh).empty() ? "keeps the discipline: the fault needs other jitter"
                                                             : "breaks the discipline too");
        std::abort();
    }
    return 0;
}
