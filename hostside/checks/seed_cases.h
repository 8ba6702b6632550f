// The interesting calls, by name: every request, the worked examples, the degenerate wedges,
// the angle floor, total internal reflection, the mirror, the misses and the retry; and
// sequences of calls on one thread that return to their pyramids with the same bits or with
// one bit, a sign, a NaN's payload or a subnormal changed, more pyramids than a thread keeps.
// The fuzzer starts from them and the ordinary tests replay them.
#pragma once

#include <string>
#include <vector>

#include "hostside/checks/call_sequence.h"
#include "hostside/checks/surface_case.h"

namespace tolix::hostcheck {

struct NamedCase {
    std::string name;                  // also the seed's file name
    SurfaceCase surface_case;          // the first call
    std::vector<SequenceStep> steps{};  // the calls after it, none for a single call

    CallSequence sequence() const { return {surface_case, steps}; }
};

std::vector<NamedCase> seed_cases();

}  // namespace tolix::hostcheck
