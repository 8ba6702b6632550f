/* The two records that a host hands to UserDefinedSurface3, byte for byte.
 *
 * Plain C so that a host written in C (or any language with a C FFI) can include it.
 * Integers are 32-bit two's complement, doubles IEEE 754 binary64, both little-endian.
 * Spans marked unused belong to the host: the module never reads or writes them.
 *
 * The module itself never copies a whole record and never relies on sizeof: it reads and
 * writes single fields at the offsets below, so a host may allocate a shorter `text`
 * buffer (11 bytes suffice) and `extra` tables of any length its bound allows. */
#ifndef TOLIX_SURFACE_HOST_RECORDS_H
#define TOLIX_SURFACE_HOST_RECORDS_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct RayData {
    double pos_x;             /*   0: ray position x; a trace sets it to the hit point */
    double pos_y;             /*   8: ray position y */
    double pos_z;             /*  16: ray position z; TraceFlat leaves 0.0 after a hit */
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
} RayData;

/* Entries of `param` the host's layout holds: offsets 1376 to 2983. */
#define TOLIX_PARAM_ENTRIES 201
/* Entries of `extra` the surface uses (0 to 8); a host's table may hold more. */
#define TOLIX_EXTRA_USED_ENTRIES 9

typedef struct SurfaceData {
    int32_t request;          /*    0: a RequestKind; any other value does nothing */
    int32_t item_index;       /*    4: which answer a text request asks for */
    int32_t fail_code;        /*    8: the host's code for a failed trace */
    unsigned char unused_12[428];  /*   12: the host's own */
    int32_t param_last;       /*  440: last param entry Defaults clears (signed, inclusive) */
    int32_t extra_last;       /*  444: last extra entry Defaults clears (signed, inclusive) */
    unsigned char unused_448[880]; /* 448: the host's own */
    double index_before;      /* 1328: refractive index on the incoming side */
    double index_after;       /* 1336: refractive index on the outgoing side; negative mirrors */
    unsigned char unused_1344[32]; /* 1344: the host's own */
    double param[TOLIX_PARAM_ENTRIES]; /* 1376: param[0..3] are the base angles "Angle B1".."Angle B4" */
    double extra[TOLIX_EXTRA_USED_ENTRIES]; /* 2984: extra[1..8] are "Angle dB1".."Angle dT4"; may be longer */
} SurfaceData;

/* The request codes in SurfaceData.request. */
typedef enum RequestKind {
    Describe = 0,
    NameParameter = 1,
    NameExtra = 2,
    Sag = 3,
    TraceFlat = 4,
    Trace = 5,
    Index = 6,
    Defaults = 7
} RequestKind;

#if defined(__cplusplus)
#define TOLIX_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#else
#define TOLIX_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

TOLIX_STATIC_ASSERT(sizeof(double) == 8 && sizeof(int32_t) == 4, "binary64 and 32-bit integers");
TOLIX_STATIC_ASSERT(offsetof(RayData, pos_x) == 0, "RayData.pos_x");
TOLIX_STATIC_ASSERT(offsetof(RayData, pos_y) == 8, "RayData.pos_y");
TOLIX_STATIC_ASSERT(offsetof(RayData, pos_z) == 16, "RayData.pos_z");
TOLIX_STATIC_ASSERT(offsetof(RayData, dir_x) == 24, "RayData.dir_x");
TOLIX_STATIC_ASSERT(offsetof(RayData, dir_y) == 32, "RayData.dir_y");
TOLIX_STATIC_ASSERT(offsetof(RayData, dir_z) == 40, "RayData.dir_z");
TOLIX_STATIC_ASSERT(offsetof(RayData, normal_x) == 48, "RayData.normal_x");
TOLIX_STATIC_ASSERT(offsetof(RayData, normal_y) == 56, "RayData.normal_y");
TOLIX_STATIC_ASSERT(offsetof(RayData, normal_z) == 64, "RayData.normal_z");
TOLIX_STATIC_ASSERT(offsetof(RayData, path_length) == 72, "RayData.path_length");
TOLIX_STATIC_ASSERT(offsetof(RayData, sag_primary) == 80, "RayData.sag_primary");
TOLIX_STATIC_ASSERT(offsetof(RayData, sag_secondary) == 88, "RayData.sag_secondary");
TOLIX_STATIC_ASSERT(offsetof(RayData, refr_index) == 96, "RayData.refr_index");
TOLIX_STATIC_ASSERT(offsetof(RayData, grad_x) == 104, "RayData.grad_x");
TOLIX_STATIC_ASSERT(offsetof(RayData, grad_y) == 112, "RayData.grad_y");
TOLIX_STATIC_ASSERT(offsetof(RayData, grad_z) == 120, "RayData.grad_z");
TOLIX_STATIC_ASSERT(offsetof(RayData, unused_128) == 128, "RayData unused span");
TOLIX_STATIC_ASSERT(offsetof(RayData, text) == 168, "RayData.text");
TOLIX_STATIC_ASSERT(offsetof(SurfaceData, request) == 0, "SurfaceData.request");
TOLIX_STATIC_ASSERT(offsetof(SurfaceData, item_index) == 4, "SurfaceData.item_index");
TOLIX_STATIC_ASSERT(offsetof(SurfaceData, fail_code) == 8, "SurfaceData.fail_code");
TOLIX_STATIC_ASSERT(offsetof(SurfaceData, unused_12) == 12, "SurfaceData unused span");
TOLIX_STATIC_ASSERT(offsetof(SurfaceData, param_last) == 440, "SurfaceData.param_last");
TOLIX_STATIC_ASSERT(offsetof(SurfaceData, extra_last) == 444, "SurfaceData.extra_last");
TOLIX_STATIC_ASSERT(offsetof(SurfaceData, unused_448) == 448, "SurfaceData unused span");
TOLIX_STATIC_ASSERT(offsetof(SurfaceData, index_before) == 1328, "SurfaceData.index_before");
TOLIX_STATIC_ASSERT(offsetof(SurfaceData, index_after) == 1336, "SurfaceData.index_after");
TOLIX_STATIC_ASSERT(offsetof(SurfaceData, unused_1344) == 1344, "SurfaceData unused span");
TOLIX_STATIC_ASSERT(offsetof(SurfaceData, param) == 1376, "SurfaceData.param");
TOLIX_STATIC_ASSERT(offsetof(SurfaceData, extra) == 2984, "SurfaceData.extra");

#undef TOLIX_STATIC_ASSERT

#ifdef __cplusplus
}
#endif

#endif
