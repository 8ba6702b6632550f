// The module's entry point inside the package, for the pupil bench (tolix.pupils): its host
// session (tools/kit/host_session.cpp) calls UserDefinedSurface3 by name, and in the
// package's one extension this is the function it gets, so that a process that imports
// tolix holds the core once. The same call as the export's: one floating-point state for
// the whole call, and one state per thread, as the module keeps one per host thread.
//
// The extension is linked so that no symbol of this library is exported from it (its
// --exclude-libs): nothing outside the extension can call this or take its place.
#include <cstdint>

#include <tolix/surface_export.h>

#include "fp_state/fp_state_guard.h"
#include "surface/dispatch.h"
#include "surface/thread_state.h"

namespace {

// The bench's calls on this thread: its own generator and pyramids, apart from those of the
// package's traces (a Pyramid's trace draws from the thread's generator of the batch, or
// from a script's tolix.Generator), as a host's calls are apart from a script's. The bench
// counts a ray met only on its retry as missed, so no answer of its depends on the draws.
constinit thread_local tolix::surface::ThreadState bench_thread_state;

}  // namespace

extern "C" std::int32_t UserDefinedSurface3(TolixRayData* ray, TolixSurfaceData* surface) {
    const tolix::platform::FpStateGuard fp_state;
    return tolix::surface::handle_request(ray, surface, bench_thread_state);
}
