/* Compiled as C: the headers a host includes must be plain C. */
#include <tolix/host_records.h>
#include <tolix/surface_export.h>

int tolix_c_header_check(void);
int tolix_c_header_check(void) {
    TolixRayData ray = {0};
    TolixSurfaceData surface = {0};
    surface.request = TolixDescribe;
    return (int)sizeof ray.text + surface.request;
}
