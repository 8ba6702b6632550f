// The calling thread's state in the Windows DLL (its generator and its pyramids), from the
// image's static TLS.
//
// mingw-w64's GCC emulates `thread_local` (emutls): a thread's first access allocates its
// copy on the heap. Instead, the state's starting value lies in the DLL's TLS template (the
// .tls section named by the PE TLS directory), which the Windows loader copies into a block
// of its own for every thread: for threads started later, and, since Windows Vista, for the
// threads already running when a host loads the DLL. So each thread starts from the same
// fixed generator state with no pyramid kept, a reload starts afresh, and no call allocates
// or locks anything.
#pragma once

#include "surface/thread_state.h"

namespace tolix::platform {

surface::ThreadState& windows_thread_state() noexcept;

}  // namespace tolix::platform
