// A probe of the access to a thread's state, built three times as a library of its own
// (bench/CMakeLists.txt) and loaded with dlopen, as hosts load the module:
//   TOLIX_PROBE_MODEL 0  a plain global: the call alone, no thread-local access
//   TOLIX_PROBE_MODEL 1  initial-exec, 8 bytes: the generator alone, as the library kept it
//                        before it kept pyramids (its TLS flagged STATIC_TLS)
//   TOLIX_PROBE_MODEL 2  the module's model and options, the module's whole thread state
#include "surface/thread_state.h"

#if TOLIX_PROBE_MODEL == 0
namespace {
tolix::surface::ThreadState state;
}
#elif TOLIX_PROBE_MODEL == 1
namespace {
__attribute__((tls_model("initial-exec"))) constinit thread_local tolix::jitter::Generator state;
}
#else
namespace {
constinit thread_local tolix::surface::ThreadState state;
}
#endif

extern "C" __attribute__((visibility("default"))) void* tolix_tls_probe() {
    return &state;
}
