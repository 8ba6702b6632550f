// The floating-point exception flags of the benchmark's host thread between calls.
//
// A host that computes its rays in doubles has the inexact flag raised long before it calls,
// and the module leaves the flags as it finds them; a thread that has computed nothing has
// it clear, and then every call that rounds must clear it again on return. The benchmarks
// run as the first kind of host unless their name ends in "/flags_clear".
#pragma once

#include <cfenv>

namespace tolix::bench {

inline void set_host_inexact_flag(bool raised) noexcept {
    if (raised) {
        std::feraiseexcept(FE_INEXACT);
    } else {
        std::feclearexcept(FE_ALL_EXCEPT);
    }
}

}  // namespace tolix::bench
