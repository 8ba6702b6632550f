// The calling thread's generator in the Windows DLL, from the image's static TLS.
//
// mingw-w64's GCC emulates `thread_local` (emutls): a thread's first access allocates its
// copy on the heap. Instead, the generator's starting state lies in the DLL's TLS template
// (the .tls section named by the PE TLS directory), which the Windows loader copies into a
// block of its own for every thread: for threads started later, and, since Windows Vista,
// for the threads already running when a host loads the DLL. So each thread starts from
// the same fixed state, a reload starts afresh, and no call allocates or locks anything.
#pragma once

#include "jitter/generator.h"

namespace tolix::platform {

jitter::Generator& windows_thread_generator() noexcept;

}  // namespace tolix::platform
