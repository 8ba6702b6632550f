// The benchmark's baseline: the loop a C++ host writes over the core for a beam held in
// arrays, one Trace request per ray through the core's request handler, inside the
// module's floating-point guard, the answers copied out. No Python, no status, no facet.
// python/bench/trace_bench.py loads it with ctypes and times it beside the package.
#include <cstddef>
#include <cstdint>

#include <tolix/host_records.h>

#include "fp_state/fp_state_guard.h"
#include "jitter/generator.h"
#include "surface/dispatch.h"

extern "C" __attribute__((visibility("default"))) void tolix_core_loop(
    const double* angles, double index_before, double index_after, const double* start, const double* direction,
    std::size_t n, double* hit, double* normal, double* path_length, double* new_direction, std::int32_t* result) {
    TolixSurfaceData surface{};
    for (std::size_t a = 0; a < 12; ++a) {
        (a < 4 ? surface.param[a] : surface.extra[a - 3]) = angles[a];
    }
    surface.index_before = index_before;
    surface.index_after = index_after;
    surface.fail_code = 1;
    surface.request = 5;  // Trace
    tolix::jitter::Generator generator;
    tolix::surface::PyramidCache pyramids;  // the beam's one pyramid, as a host thread keeps it
    TolixRayData ray{};
    const tolix::platform::FpStateGuard fp_state;
    for (std::size_t i = 0; i < n; ++i) {
        ray.pos_x = start[3 * i];
        ray.pos_y = start[3 * i + 1];
        ray.pos_z = start[3 * i + 2];
        ray.dir_x = direction[3 * i];
        ray.dir_y = direction[3 * i + 1];
        ray.dir_z = direction[3 * i + 2];
        result[i] = tolix::surface::handle_request(&ray, &surface, generator, pyramids);
        hit[3 * i] = ray.pos_x;
        hit[3 * i + 1] = ray.pos_y;
        hit[3 * i + 2] = ray.pos_z;
        normal[3 * i] = ray.normal_x;
        normal[3 * i + 1] = ray.normal_y;
        normal[3 * i + 2] = ray.normal_z;
        path_length[i] = ray.path_length;
        new_direction[3 * i] = ray.dir_x;
        new_direction[3 * i + 1] = ray.dir_y;
        new_direction[3 * i + 2] = ray.dir_z;
    }
}
