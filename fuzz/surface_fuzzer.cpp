// libFuzzer target: any bytes become one call of UserDefinedSurface3 on records of a
// minimal host's size; a byte changed outside the request's fields aborts the run.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <pthread.h>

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

// Every input runs on a thread of its own. Under AddressSanitizer a new thread costs about
// as much as its stack is large, and the module needs little: a small default stack makes
// the fuzzer several times faster.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) == 0) {
        pthread_attr_setstacksize(&attributes, 256 * 1024);
        pthread_setattr_default_np(&attributes);
        pthread_attr_destroy(&attributes);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const tolix::hostcheck::SurfaceCase c = tolix::hostcheck::decode_case(data, size);
    const auto findings = tolix::hostcheck::check_case(c);
    if (!findings.empty()) {
        std::fprintf(stderr, "write violation:\n");
        for (const auto& line : findings) {
            std::fprintf(stderr, "  %s\n", line.c_str());
        }
        print_case(c);
        std::abort();
    }
    return 0;
}
