#include "export/windows_thread_generator.h"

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
__attribute__((section(".tls$"))) constinit jitter::Generator generator_template{};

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

jitter::Generator& windows_thread_generator() noexcept {
    const std::uintptr_t offset =
        reinterpret_cast<std::uintptr_t>(&generator_template) - _tls_used.StartAddressOfRawData;
    auto* block = static_cast<unsigned char*>(thread_tls_blocks()[_tls_index]);
    return *reinterpret_cast<jitter::Generator*>(block + offset);
}

}  // namespace tolix::platform
