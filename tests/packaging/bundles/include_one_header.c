/* One header of a bundle on its own, compiled as C: -DTOLIX_HEADER=<tolix/...>. */
#include TOLIX_HEADER

int tolix_bundle_header_compiles(void);
int tolix_bundle_header_compiles(void) { return (int)sizeof(TolixRayData); }
