/* The two records that a host hands to UserDefinedSurface3, byte for byte.
 *
 * Plain C so that a host written in C (or any language with a C FFI) can include it.
 * Integers are 32-bit two's complement, doubles IEEE 754 binary64, both little-endian.
 * Spans marked unused belong to the host: the module never reads or writes them.
 *
 * The module itself never copies a whole record and never relies on sizeof: it reads and
 * writes single fields at the offsets below, so a host may allocate a shorter `text`
 * buffer (11 bytes suffice) and `extra` tables of any length its bound allows.
 *
 * Every name this header declares begins with Tolix or TOLIX_, so that it cannot clash with
 * a host's own (a host's `Trace` or `RayData`, say); C++ code may use the short names in
 * namespace tolix at the end. */
#ifndef TOLIX_HOST_RECORDS_H
#define TOLIX_HOST_RECORDS_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct TolixRayData {
    double pos_x;             /*   0: ray position x; a trace sets it to the hit point */
    double pos_y;             /*   8: ray position y */
    double pos_z;             /*  16: ray position z; 0.0 after a TraceFlat that succeeds */
    double dir_x;             /*  24: ray direction x (a direction cosine); refracted in place */
    double dir_y;             /*  32: ray direction y */
    double dir_z;             /*  40: ray direction z */
    double normal_x;          /*  48: negated unit normal of the facet hit, x */
    double normal_y;          /*  56: negated unit normal of the facet hit, y */
    double normal_z;          /*  64: negated unit normal of the facet hit, z */
    double path_length;       /*  72: distance from the entry position to the hit point */
    double sag_primary;       /*  80: sag answer */
    double sag_secondary;     /*  88: second sag answer, equal to sag_primary */
    double refr_index;        /*  96: refractive index answer */
    double grad_x;            /* 104: index gradient x, always 0.0 */
    double grad_y;            /* 112: index gradient y, always 0.0 */
    double grad_z;            /* 120: index gradient z, always 0.0 */
    unsigned char unused_128[40]; /* 128: the host's own */
    char text[11];            /* 168: zero-terminated answer; the host may make it longer */
} TolixRayData;

/* Entries of `param` the host's layout holds: offsets 1376 to 2983. */
#define TOLIX_PARAM_ENTRIES 201
/* Entries of `extra` the surface uses (0 to 8); a host's table may hold more. */
#define TOLIX_EXTRA_USED_ENTRIES 9

typedef struct TolixSurfaceData {
    int32_t request;          /*    0: a TolixRequestKind; any other value does nothing */
    int32_t item_index;       /*    4: which answer a text request asks for */
    int32_t fail_code;        /*    8: the host's code for a failed trace */
    unsigned char unused_12[428];  /*   12: the host's own */
    int32_t param_last;       /*  440: last param entry Defaults clears (signed, inclusive) */
    int32_t extra_last;       /*  444: last extra entry Defaults clears (signed, inclusive) */
    unsigned char unused_448[880]; /* 448: the host's own */
    double index_before;      /* 1328: refractive index on the incoming side */
    double index_after;       /* 1336: outgoing side; exactly -index_before makes a mirror */
    unsigned char unused_1344[32]; /* 1344: the host's own */
    double param[TOLIX_PARAM_ENTRIES]; /* 1376: param[0..3] are the base angles "Angle B1".."Angle B4" */
    double extra[TOLIX_EXTRA_USED_ENTRIES]; /* 2984: extra[1..8] are "Angle dB1".."Angle dT4"; may be longer */
} TolixSurfaceData;

/* The request codes in TolixSurfaceData.request. */
typedef enum TolixRequestKind {
    TolixDescribe = 0,
    TolixNameParameter = 1,
    TolixNameExtra = 2,
    TolixSag = 3,
    TolixTraceFlat = 4,
    TolixTrace = 5,
    TolixIndex = 6,
    TolixDefaults = 7
} TolixRequestKind;

#if defined(__cplusplus)
#define TOLIX_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#else
#define TOLIX_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

TOLIX_STATIC_ASSERT(sizeof(double) == 8 && sizeof(int32_t) == 4, "binary64 and 32-bit integers");
TOLIX_STATIC_ASSERT(offsetof(TolixRayData, pos_x) == 0, "TolixRayData.pos_x");
TOLIX_STATIC_ASSERT(offsetof(TolixRayData, pos_y) == 8, "TolixRayData.pos_y");
TOLIX_STATIC_ASSERT(offsetof(TolixRayData, pos_z) == 16, "TolixRayData.pos_z");
TOLIX_STATIC_ASSERT(offsetof(TolixRayData, dir_x) == 24, "TolixRayData.dir_x");
TOLIX_STATIC_ASSERT(offsetof(TolixRayData, dir_y) == 32, "TolixRayData.dir_y");
TOLIX_STATIC_ASSERT(offsetof(TolixRayData, dir_z) == 40, "TolixRayData.dir_z");
TOLIX_STATIC_ASSERT(offsetof(TolixRayData, normal_x) == 48, "TolixRayData.normal_x");
TOLIX_STATIC_ASSERT(offsetof(TolixRayData, normal_y) == 56, "TolixRayData.normal_y");
TOLIX_STATIC_ASSERT(offsetof(TolixRayData, normal_z) == 64, "TolixRayData.normal_z");
TOLIX_STATIC_ASSERT(offsetof(TolixRayData, path_length) == 72, "TolixRayData.path_length");
TOLIX_STATIC_ASSERT(offsetof(TolixRayData, sag_primary) == 80, "TolixRayData.sag_primary");
TOLIX_STATIC_ASSERT(offsetof(TolixRayData, sag_secondary) == 88, "TolixRayData.sag_secondary");
TOLIX_STATIC_ASSERT(offsetof(TolixRayData, refr_index) == 96, "TolixRayData.refr_index");
TOLIX_STATIC_ASSERT(offsetof(TolixRayData, grad_x) == 104, "TolixRayData.grad_x");
TOLIX_STATIC_ASSERT(offsetof(TolixRayData, grad_y) == 112, "TolixRayData.grad_y");
TOLIX_STATIC_ASSERT(offsetof(TolixRayData, grad_z) == 120, "TolixRayData.grad_z");
TOLIX_STATIC_ASSERT(offsetof(TolixRayData, unused_128) == 128, "TolixRayData unused span");
TOLIX_STATIC_ASSERT(offsetof(TolixRayData, text) == 168, "TolixRayData.text");
TOLIX_STATIC_ASSERT(offsetof(TolixSurfaceData, request) == 0, "TolixSurfaceData.request");
TOLIX_STATIC_ASSERT(offsetof(TolixSurfaceData, item_index) == 4, "TolixSurfaceData.item_index");
TOLIX_STATIC_ASSERT(offsetof(TolixSurfaceData, fail_code) == 8, "TolixSurfaceData.fail_code");
TOLIX_STATIC_ASSERT(offsetof(TolixSurfaceData, unused_12) == 12, "TolixSurfaceData unused span");
TOLIX_STATIC_ASSERT(offsetof(TolixSurfaceData, param_last) == 440, "TolixSurfaceData.param_last");
TOLIX_STATIC_ASSERT(offsetof(TolixSurfaceData, extra_last) == 444, "TolixSurfaceData.extra_last");
TOLIX_STATIC_ASSERT(offsetof(TolixSurfaceData, unused_448) == 448, "TolixSurfaceData unused span");
TOLIX_STATIC_ASSERT(offsetof(TolixSurfaceData, index_before) == 1328, "TolixSurfaceData.index_before");
TOLIX_STATIC_ASSERT(offsetof(TolixSurfaceData, index_after) == 1336, "TolixSurfaceData.index_after");
TOLIX_STATIC_ASSERT(offsetof(TolixSurfaceData, unused_1344) == 1344, "TolixSurfaceData unused span");
TOLIX_STATIC_ASSERT(offsetof(TolixSurfaceData, param) == 1376, "TolixSurfaceData.param");
TOLIX_STATIC_ASSERT(offsetof(TolixSurfaceData, extra) == 2984, "TolixSurfaceData.extra");

#undef TOLIX_STATIC_ASSERT

#ifdef __cplusplus
}

/* For C++: the same records and codes by their short names, in namespace tolix. */
namespace tolix {
typedef ::TolixRayData RayData;
typedef ::TolixSurfaceData SurfaceData;
enum RequestKind {
    Describe = TolixDescribe,
    NameParameter = TolixNameParameter,
    NameExtra = TolixNameExtra,
    Sag = TolixSag,
    TraceFlat = TolixTraceFlat,
    Trace = TolixTrace,
    Index = TolixIndex,
    Defaults = TolixDefaults
};
}  // namespace tolix
#endif

#endif
