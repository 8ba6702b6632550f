/* The module's one entry point, as a host declares it.
 *
 * 32-bit Windows: __stdcall, exported as _UserDefinedSurface3@8 (the callee removes its
 * 8 bytes of arguments). Everywhere else: the platform's C calling convention. */
#ifndef TOLIX_SURFACE_SURFACE_EXPORT_H
#define TOLIX_SURFACE_SURFACE_EXPORT_H

#include <stdint.h>

#include "host_records.h"

#if defined(_WIN32)
#define TOLIX_CALL __stdcall
#ifdef TOLIX_BUILDING_MODULE
/* The DLL's module-definition file names the export: a dllexport here would add the
 * linker's own decorated name (UserDefinedSurface3@8) beside it. */
#define TOLIX_EXPORT
#else
#define TOLIX_EXPORT __declspec(dllimport)
#endif
#else
#define TOLIX_CALL
#define TOLIX_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Answers the request in surface->request. Returns 0 when it was carried out, or for a
 * trace the host's fail_code (no facet hit) or its negation (total internal reflection).
 *
 * Floating-point state: any the calling thread is in. The call computes in its own (round
 * to nearest, no flush-to-zero or denormals-are-zero, exceptions masked; on 32-bit x86 the
 * x87 unit at 53-bit precision) and returns the thread's MXCSR, and on 32-bit x86 its x87
 * control word and exception flags, exactly as they were: it raises no flag the host can
 * see and never traps. */
TOLIX_EXPORT int32_t TOLIX_CALL UserDefinedSurface3(RayData* ray, SurfaceData* surface);

#ifdef __cplusplus
}
#endif

#endif
