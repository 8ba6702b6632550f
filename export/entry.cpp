// The export. Only this file knows the calling convention and where a thread's state lives.
#include "fp_state/fp_state_guard.h"
#include "surface/dispatch.h"
#include <tolix/surface_export.h>
#include "surface/thread_state.h"
#if defined(_WIN32)
#include "export/windows_thread_state.h"
#endif

namespace {

// One state per host thread (its generator, from the same fixed state in every thread, and
// the pyramids it used last): calls from many threads share nothing, so they neither race
// nor wait for each other.
#if defined(_WIN32)
// In the DLL's static TLS (see windows_thread_state.h): no call allocates.
tolix::surface::ThreadState& this_thread_state() noexcept {
    return tolix::platform::windows_thread_state();
}
#else
// Constant-initialised, so no thread's first access runs a constructor or registers a
// destructor. The library is built with the platform's dynamic TLS model (no initial-exec):
// a host may load it with dlopen into a process whose static TLS block is already taken.
constinit thread_local tolix::surface::ThreadState state;

tolix::surface::ThreadState& this_thread_state() noexcept {
    return state;
}
#endif

}  // namespace

// 32-bit Windows promises the callee only 4-byte stack alignment; the SSE2 code beneath
// may assume 16, so the export realigns the stack on entry.
#if defined(_WIN32) && defined(__i386__)
#define TOLIX_REALIGN_STACK __attribute__((force_align_arg_pointer))
#else
#define TOLIX_REALIGN_STACK
#endif

extern "C" TOLIX_EXPORT TOLIX_REALIGN_STACK int32_t TOLIX_CALL UserDefinedSurface3(TolixRayData* ray,
                                                                                  TolixSurfaceData* surface) {
    // One floating-point state for the whole call, and the host's own back on return.
    const tolix::platform::FpStateGuard fp_state;
    return tolix::surface::handle_request(ray, surface, this_thread_state());
}
