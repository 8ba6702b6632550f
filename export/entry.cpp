// The export. Only this file knows the calling convention and where the generator lives.
#include "jitter/generator.h"
#include "surface/dispatch.h"
#include "export/fp_state_guard.h"
#include "surface/surface_export.h"
#if defined(_WIN32)
#include "export/windows_thread_generator.h"
#endif

namespace {

// One generator per host thread, each from the same fixed state: calls from many threads
// share nothing, so they neither race nor wait for each other.
#if defined(_WIN32)
// In the DLL's static TLS (see windows_thread_generator.h): no call allocates.
tolix::jitter::Generator& this_thread_generator() noexcept {
    return tolix::platform::windows_thread_generator();
}
#else
// On ELF platforms the state sits in static TLS, so no thread's first call allocates.
#if defined(__ELF__)
__attribute__((tls_model("initial-exec")))
#endif
thread_local tolix::jitter::Generator generator;

tolix::jitter::Generator& this_thread_generator() noexcept {
    return generator;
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
    return tolix::surface::handle_request(ray, surface, this_thread_generator());
}
