// The export. Only this file knows the calling convention and where the generator lives.
#include "jitter/generator.h"
#include "surface/dispatch.h"
#include "surface/surface_export.h"

namespace {

// One generator per host thread, each from the same fixed state: calls from many threads
// share nothing, so they neither race nor wait for each other.
// On ELF platforms the state sits in static TLS, so no thread's first call allocates.
#if defined(__ELF__)
__attribute__((tls_model("initial-exec")))
#endif
thread_local tolix::jitter::Generator generator;

}  // namespace

extern "C" TOLIX_EXPORT int32_t TOLIX_CALL UserDefinedSurface3(RayData* ray, SurfaceData* surface) {
    return tolix::surface::handle_request(ray, surface, generator);
}
