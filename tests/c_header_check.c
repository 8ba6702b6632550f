/* Compiled as C: the headers a host includes must be plain C. */
#include "surface/host_records.h"
#include "surface/surface_export.h"

int tolix_c_header_check(void);
int tolix_c_header_check(void) {
    RayData ray = {0};
    SurfaceData surface = {0};
    surface.request = Describe;
    return (int)sizeof ray.text + surface.request;
}
