// Built without Embree: no peer for the intersection.
#include "registry.h"

namespace tolix::bench {

void register_peer_benchmarks() {}

}  // namespace tolix::bench
