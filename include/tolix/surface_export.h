/* The module's one entry point, as a host declares it.
 *
 * 32-bit Windows: __stdcall, exported as _UserDefinedSurface3@8 (the callee removes its
 * 8 bytes of arguments). Everywhere else: the platform's C calling convention. */
#ifndef TOLIX_SURFACE_EXPORT_H
#define TOLIX_SURFACE_EXPORT_H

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

/* Answers the request in surface->request.
 *
 * Records. Both are the host's (<tolix/host_records.h>); the module reads and writes single
 * fields at their byte offsets and keeps no pointer or copy after the call. They may sit at
 * any address (no alignment is assumed) and need not be as long as sizeof says, but they
 * must be at least this long, readable and writable: `ray` its first 128 bytes and, for the
 * text requests, 11 bytes of `text` at offset 168; `surface` everything up to and including
 * extra[8], and for TolixDefaults the extra entries up to extra_last when that is larger.
 * The module cannot know how long the host made its extra table: an extra_last beyond it
 * makes TolixDefaults write past its end, so the host must never pass one.
 *
 * Every call, whatever the request, reads the ray position and direction and the twelve
 * angles (param[0..3], extra[1..8]), and advances the calling thread's jitter generator by
 * two to five draws. The thread keeps up to sixteen pyramids it prepared, each under the
 * exact bits of its twelve angles, so that a host tracing one surface ray after ray, or a
 * system of up to sixteen pyramid faces in any order, prepares each once; no answer depends
 * on what it keeps.
 * It then answers, writing only the fields named here:
 *
 *   TolixDescribe (0)       item_index 0: text "tolix_v1.0"; 1 or 2: text ""; else nothing.
 *   TolixNameParameter (1)  item_index 0 to 3: text "Angle B1".."Angle B4"; else text "".
 *   TolixNameExtra (2)      item_index 1 to 8: text "Angle dB1".."Angle dB4", "Angle dT1"..
 *                           "Angle dT4"; else text "".
 *   TolixSag (3)            sag_primary and sag_secondary, the same value.
 *   TolixTraceFlat (4),     a hit: path_length (from the position on entry), pos_z, pos_x,
 *   TolixTrace (5)          pos_y (the hit point), normal_x..normal_z (minus the facet's
 *                           unit normal), dir_x..dir_z (refracted with index_before and
 *                           index_after; when index_after = -index_before exactly, the
 *                           mirror image of the incoming direction with its sign reversed,
 *                           so the ray goes back), and for TolixTraceFlat pos_z once more,
 *                           0.0. No facet, also from the jittered retry: nothing. Total
 *                           internal reflection: path_length, the hit point and the normal
 *                           as for a hit (pos_z the hit's z, also for TolixTraceFlat), dir
 *                           left as it came.
 *   TolixIndex (6)          refr_index (index_after), grad_x..grad_z (0.0).
 *   TolixDefaults (7)       param[0..min(param_last, 200)] := 0.0, then param[0..3] := 10.0,
 *                           then extra[0..extra_last] := 0.0; a negative bound clears
 *                           nothing.
 *   anything else           nothing.
 *
 * Returns 0, except for a trace: fail_code, unchanged, when no facet is hit, and its 32-bit
 * negation on total internal reflection (a fail_code of 0 makes both look like success).
 * No value in the records is rejected: within the lengths above, any double and any integer
 * is answered without a fault. When any of the twelve angles is NaN or infinite there is no
 * pyramid: the traces answer as for a ray that meets no facet (fail_code, nothing written)
 * and Sag writes 0.0. A NaN in the ray makes a trace miss and the sag NaN.
 *
 * Threads. Any number of host threads may call at once, on any records of their own. The
 * call takes no lock, allocates nothing and shares nothing between threads: each thread's
 * generator starts from the same fixed state at its first call, so the jitter a trace gets
 * depends only on the calls made before it on the same thread. On Linux the thread's state
 * is in dynamic TLS (the library is not flagged STATIC_TLS, so dlopen never fails for want of
 * static TLS); where the library was loaded with dlopen and the static TLS surplus is taken,
 * glibc allocates a thread's block of it at the thread's first call.
 *
 * Floating-point state: any the calling thread is in. The call computes in its own (round
 * to nearest, no flush-to-zero or denormals-are-zero, exceptions masked; on 32-bit x86 the
 * x87 unit at 53-bit precision) and returns the thread's MXCSR, and on 32-bit x86 its x87
 * control word and exception flags, exactly as they were: it raises no flag the host can
 * see and never traps. It writes a control register only when the host's differs from the
 * call's, or when the call raised a flag the host had not. */
TOLIX_EXPORT int32_t TOLIX_CALL UserDefinedSurface3(TolixRayData* ray, TolixSurfaceData* surface);

#ifdef __cplusplus
}
#endif

#endif
