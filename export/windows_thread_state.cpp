#include "export/windows_thread_state.h"

#include <windows.h>

#include <cstdint>

// Provided by the mingw-w64 runtime: the image's TLS directory and the slot the loader
// gave this DLL in every thread's table of TLS blocks.
extern "C" const IMAGE_TLS_DIRECTORY _tls_used;
extern "C" ULONG _tls_index;

namespace tolix::platform {

namespace {

// The template, never used itself: every thread works on its own copy. ".tls$" sorts after
// the runtime's start marker and before its end marker, inside the range the directory names.
// A thread's block is only as aligned as the loader's heap makes it (8 bytes on 32-bit
// Windows), so the state asks for no more than a double's alignment.
__attribute__((section(".tls$"))) constinit surface::ThreadState state_template{};
static_assert(alignof(surface::ThreadState) <= 8);

// TEB.ThreadLocalStoragePointer: the thread's table of TLS blocks, one per image.
void** thread_tls_blocks() noexcept {
    void** blocks;
#if defined(__x86_64__)
    __asm__("movq %%gs:0x58, %0" : "=r"(blocks));
#elif defined(__i386__)
    __asm__("movl %%fs:0x2C, %0" : "=r"(blocks));
#else
#error "the DLL is built for 32-bit or 64-bit x86"
#endif
    return blocks;
}

}  // namespace

surface::ThreadState& windows_thread_state() noexcept {
    const std::uintptr_t offset =
        reinterpret_cast<std::uintptr_t>(&state_template) - _tls_used.StartAddressOfRawData;
    auto* block = static_cast<unsigned char*>(thread_tls_blocks()[_tls_index]);
    return *reinterpret_cast<surface::ThreadState*>(block + offset);
}

}  // namespace tolix::platform
