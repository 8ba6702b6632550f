/* A minimal host in plain C: it fills the two records as a ray tracer would, asks the
 * surface for its defaults, description and parameter names, and traces one ray. */
#include <stdio.h>
#include <string.h>

#include <tolix/host_records.h>
#include <tolix/surface_export.h>

/* A normal's zero component comes back as -0.0 (the facet's +0.0, negated); adding +0.0
 * makes it +0.0, so it prints as 0.0000000000 and not as -0.0000000000. */
static void print_vector(const char* label, double x, double y, double z) {
    printf("  %-12s(%.10f, %.10f, %.10f)\n", label, x + 0.0, y + 0.0, z + 0.0);
}

static int ask(TolixRayData* ray, TolixSurfaceData* surface, TolixRequestKind kind, int32_t item_index) {
    surface->request = (int32_t)kind;
    surface->item_index = item_index;
    return UserDefinedSurface3(ray, surface);
}

int main(void) {
    static TolixRayData ray;
    static TolixSurfaceData surface;
    int i;
    int result;

    surface.param_last = 3;
    surface.extra_last = 8;
    if (ask(&ray, &surface, TolixDefaults, 0) != 0) {
        fprintf(stderr, "minimal_host: Defaults failed\n");
        return 1;
    }

    ask(&ray, &surface, TolixDescribe, 0);
    printf("surface: %s\n", ray.text);
    for (i = 0; i < 4; ++i) {
        ask(&ray, &surface, TolixNameParameter, i);
        printf("  param[%d] %-10s = %g\n", i, ray.text, surface.param[i]);
    }
    for (i = 1; i <= 8; ++i) {
        ask(&ray, &surface, TolixNameExtra, i);
        printf("  extra[%d] %-10s = %g\n", i, ray.text, surface.extra[i]);
    }

    ray.pos_x = 1.0;
    ray.pos_y = 0.0;
    ray.pos_z = -5.0;
    ray.dir_x = 0.0;
    ray.dir_y = 0.0;
    ray.dir_z = 1.0;
    surface.index_before = 1.0;
    surface.index_after = 1.5;
    surface.fail_code = 1;
    printf("trace from (1, 0, -5) along +z, index 1 -> 1.5\n");
    result = ask(&ray, &surface, TolixTrace, 0);
    printf("  result      %d\n", result);
    print_vector("hit", ray.pos_x, ray.pos_y, ray.pos_z);
    print_vector("normal", ray.normal_x, ray.normal_y, ray.normal_z);
    printf("  path length %.10f\n", ray.path_length);
    print_vector("direction", ray.dir_x, ray.dir_y, ray.dir_z);
    return result == 0 && strcmp(ray.text, "Angle dT4") == 0 ? 0 : 1;
}
