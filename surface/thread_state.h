// What a host thread keeps from one call to the next: its jitter generator and the
// pyramids it used last. One per thread (the export holds it in the thread's storage), so
// that calls from many threads share nothing.
#pragma once

#include "jitter/generator.h"
#include "surface/pyramid_cache.h"

namespace tolix::surface {

struct ThreadState {
    jitter::Generator generator;  // from its fixed state at the thread's first call
    PyramidCache pyramids;        // empty at the thread's first call
};

}  // namespace tolix::surface
