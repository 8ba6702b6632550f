/* A host with names of its own, declared before it includes both headers: its own request
 * codes, records and kind type by the names a careless header would also take. Compiled as
 * C and as C++ (-x c++), against the build tree's <tolix/...> and each bundle's. */
enum MyHostRequests { Trace = 100, Index, Sag, Describe, NameParameter, NameExtra, TraceFlat, Defaults };
typedef struct RayData { double x; } RayData;
typedef struct SurfaceData { int request; } SurfaceData;
typedef int RequestKind;

#include <tolix/host_records.h>
#include <tolix/surface_export.h>

#if defined(__cplusplus)
static_assert(TolixTrace == 5 && Trace == 100 && Sag == 102, "the host's codes and the module's are apart");
#else
_Static_assert(TolixTrace == 5 && Trace == 100 && Sag == 102, "the host's codes and the module's are apart");
#endif

int tolix_host_own_names(void);
int tolix_host_own_names(void) {
    static TolixRayData ray;
    static TolixSurfaceData surface;
    static RayData own_ray;
    static SurfaceData own_surface;
    int32_t(TOLIX_CALL * entry)(TolixRayData*, TolixSurfaceData*) = UserDefinedSurface3;
    own_ray.x = (double)Index;
    own_surface.request = Defaults;
    surface.request = TolixTrace;
    return (int)own_ray.x + own_surface.request + surface.request + (int)sizeof ray.text + (entry != 0);
}
