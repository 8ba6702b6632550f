// The DLL entry routine: success for every notification, and nothing of the module's own.
// The C runtime beneath the module is set up and torn down by the routine that calls this.
#include <windows.h>

#if defined(__i386__) && !defined(__SSE2_MATH__)
#error "32-bit builds do their double arithmetic in SSE2 (-msse2 -mfpmath=sse), never x87"
#endif

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) {
    return TRUE;
}
