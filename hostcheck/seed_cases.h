// The interesting calls, by name: every request, the worked examples, the degenerate wedges,
// the angle floor, total internal reflection, the mirror, the misses and the retry.
// The fuzzer starts from them and the ordinary tests replay them.
#pragma once

#include <string>
#include <vector>

#include "hostcheck/surface_case.h"

namespace tolix::hostcheck {

struct NamedCase {
    std::string name;  // also the seed's file name
    SurfaceCase surface_case;
};

std::vector<NamedCase> seed_cases();

}  // namespace tolix::hostcheck
