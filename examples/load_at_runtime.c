/* A host in plain C that loads the surface module the way ray tracers do: at run time, by
 * file name, looking the entry point up by its exact exported name. It then does what
 * minimal_host.c does: Defaults, the description and the twelve names, one traced ray.
 *
 *   load_at_runtime [MODULE]
 *
 * MODULE defaults to libtolix.so.1 (Linux), tolix-win32.dll (32-bit Windows) or
 * tolix-win64.dll (64-bit Windows). Nothing of the module is linked in: only the records
 * header is needed to build it. */
#include <stdio.h>
#include <string.h>

#include <tolix/host_records.h>

#if defined(_WIN32)
#include <windows.h>
/* 32-bit hosts call a __stdcall function: it removes its 8 bytes of arguments itself. */
typedef int32_t(__stdcall* SurfaceEntry)(TolixRayData*, TolixSurfaceData*);
#if defined(_WIN64)
#define DEFAULT_MODULE "tolix-win64.dll"
#define ENTRY_NAME "UserDefinedSurface3"
#else
#define DEFAULT_MODULE "tolix-win32.dll"
#define ENTRY_NAME "_UserDefinedSurface3@8"
#endif
#else
#include <dlfcn.h>
typedef int32_t (*SurfaceEntry)(TolixRayData*, TolixSurfaceData*);
#define DEFAULT_MODULE "libtolix.so.1"
#define ENTRY_NAME "UserDefinedSurface3"
#endif

/* A normal's zero component comes back as -0.0 (the facet's +0.0, negated); adding +0.0
 * makes it +0.0, so it prints as 0.0000000000 and not as -0.0000000000. */
static void print_vector(const char* label, double x, double y, double z) {
    printf("  %-12s(%.10f, %.10f, %.10f)\n", label, x + 0.0, y + 0.0, z + 0.0);
}

/* Loads the module and finds its entry; reports why not on stderr. */
static SurfaceEntry load_entry(const char* module) {
#if defined(_WIN32)
    HMODULE library = LoadLibraryA(module);
    FARPROC entry;
    SurfaceEntry typed;
    if (library == NULL) {
        fprintf(stderr, "load_at_runtime: cannot load %s (error %lu)\n", module, (unsigned long)GetLastError());
        return NULL;
    }
    entry = GetProcAddress(library, ENTRY_NAME);
    if (entry == NULL) {
        fprintf(stderr, "load_at_runtime: %s exports no %s\n", module, ENTRY_NAME);
        return NULL;
    }
    /* From the loader's generic function pointer to the entry's own type. */
    memcpy(&typed, &entry, sizeof typed);
    return typed;
#else
    void* library = dlopen(module, RTLD_NOW | RTLD_LOCAL);
    void* entry;
    SurfaceEntry typed;
    if (library == NULL) {
        fprintf(stderr, "load_at_runtime: %s\n", dlerror());
        return NULL;
    }
    entry = dlsym(library, ENTRY_NAME);
    if (entry == NULL) {
        fprintf(stderr, "load_at_runtime: %s exports no %s\n", module, ENTRY_NAME);
        return NULL;
    }
    /* ISO C has no cast from an object pointer to a function pointer; POSIX makes the
     * bytes of dlsym's answer the function's address. */
    memcpy(&typed, &entry, sizeof typed);
    return typed;
#endif
}

int main(int argc, char** argv) {
    const char* module = argc > 1 ? argv[1] : DEFAULT_MODULE;
    static TolixRayData ray;
    static TolixSurfaceData surface;
    SurfaceEntry surface_entry = load_entry(module);
    int32_t result;
    int i;

    if (surface_entry == NULL) {
        return 1;
    }
    printf("loaded %s, entry %s\n", module, ENTRY_NAME);

    /* The host's tables hold entries 0 to 3 and 0 to 8; Defaults fills them. */
    surface.param_last = 3;
    surface.extra_last = 8;
    surface.request = TolixDefaults;
    if (surface_entry(&ray, &surface) != 0) {
        fprintf(stderr, "load_at_runtime: Defaults failed\n");
        return 1;
    }
    surface.request = TolixDescribe;
    surface.item_index = 0;
    surface_entry(&ray, &surface);
    printf("surface: %s\n", ray.text);
    for (i = 0; i < 12; ++i) {
        /* The four base angles are param[0..3], the offsets and cross tilts extra[1..8]. */
        const int is_param = i < 4;
        surface.request = is_param ? TolixNameParameter : TolixNameExtra;
        surface.item_index = is_param ? i : i - 3;
        surface_entry(&ray, &surface);
        printf("  %s[%d] %-10s = %g\n", is_param ? "param" : "extra", surface.item_index, ray.text,
               is_param ? surface.param[surface.item_index] : surface.extra[surface.item_index]);
    }

    /* One ray from below the apex, straight up, into glass of index 1.5. */
    ray.pos_x = 1.0;
    ray.pos_y = 0.0;
    ray.pos_z = -5.0;
    ray.dir_x = 0.0;
    ray.dir_y = 0.0;
    ray.dir_z = 1.0;
    surface.index_before = 1.0;
    surface.index_after = 1.5;
    surface.fail_code = 1;
    surface.request = TolixTrace;
    result = surface_entry(&ray, &surface);
    printf("trace from (1, 0, -5) along +z, index 1 -> 1.5\n");
    printf("  result      %d\n", (int)result);
    print_vector("hit", ray.pos_x, ray.pos_y, ray.pos_z);
    print_vector("normal", ray.normal_x, ray.normal_y, ray.normal_z);
    printf("  path length %.10f\n", ray.path_length);
    print_vector("direction", ray.dir_x, ray.dir_y, ray.dir_z);
    return result == 0 && strcmp(ray.text, "Angle dT4") == 0 ? 0 : 1;
}
