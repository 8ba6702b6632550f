// Many rays through the module: each ray is one host call of the core's own request handler,
// on a record filled once for the batch, with the answers gathered into arrays.
//
// Nothing here knows Python's objects. The package (python/src/bindings.cpp) hands in raw
// array memory, and makes tolix.Status from the table of statuses below.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include <tolix/host_records.h>

#include "jitter/generator.h"
#include "optics/facet_model.h"
#include "optics/vector3.h"

namespace tolix::python {

// The twelve angles in the order of the host's tables: "Angle B1".."Angle B4" (param[0..3]),
// "Angle dB1".."Angle dB4" and "Angle dT1".."Angle dT4" (extra[1..8]).
inline constexpr std::size_t angle_count = 12;
using Angles = std::array<double, angle_count>;

// Rows of three doubles anywhere in memory: row i, component c at
// data + i * row_stride + c * column_stride (bytes, either sign, any alignment). A row stride
// of 0 gives every ray the same row: one start or one direction for a whole beam.
struct Rows3 {
    const unsigned char* data;
    std::ptrdiff_t row_stride;
    std::ptrdiff_t column_stride;

    optics::Vector3 row(std::size_t i) const noexcept {
        const unsigned char* p = data + static_cast<std::ptrdiff_t>(i) * row_stride;
        optics::Vector3 v;
        std::memcpy(&v.x, p, sizeof(double));
        std::memcpy(&v.y, p + column_stride, sizeof(double));
        std::memcpy(&v.z, p + 2 * column_stride, sizeof(double));
        return v;
    }
};

// What became of a traced ray.
enum class RayStatus : std::int8_t {
    missed = 0,
    hit = 1,
    totally_reflected = 2,
};

// Each status with its name and meaning as a script is shown them, in the order of their
// values.
struct RayStatusName {
    RayStatus status;
    const char* name;
    const char* meaning;
};

inline constexpr std::array<RayStatusName, 3> ray_status_names{{
    {RayStatus::missed, "MISSED", "No facet, also from the retry: the module wrote nothing (result fail_code)."},
    {RayStatus::hit, "HIT", "Hit a facet and refracted there, or mirrored (result 0)."},
    {RayStatus::totally_reflected, "TOTALLY_REFLECTED",
     "Hit a facet, totally internally reflected: direction unchanged (result -fail_code)."},
}};

static_assert([] {
    for (std::size_t i = 0; i < ray_status_names.size(); ++i) {
        if (static_cast<std::size_t>(ray_status_names[i].status) != i) {
            return false;
        }
    }
    return true;
}(), "ray_status_names: one entry per status, in the order of their values");

// The answers for n rays, each array dense in C order: hit, normal and direction n × 3,
// the rest n. `result` may be null: then the module's return values are not kept.
struct TraceAnswers {
    double* hit;          // the hit point (z = 0.0 for a flat trace); NaN when missed
    double* normal;       // minus the unit normal of the facet hit; NaN when missed
    double* path_length;  // from the start to the hit; NaN when missed
    double* direction;    // the new direction; the given one when missed or totally reflected
    std::int8_t* facet;   // 1 to 4, or 0 when missed
    std::int8_t* status;  // a RayStatus
    std::int32_t* result; // what the entry point returns for the host's fail_code
};

// The host's surface record for one pyramid and its two indices, filled once.
class SurfaceRecord {
public:
    SurfaceRecord(const Angles& angles, double index_before, double index_after) noexcept;

    // One Trace (or TraceFlat) call per ray, in order, each advancing `generator` as the
    // module advances a thread's generator. Computes in the module's floating-point state and
    // gives the calling thread its own back.
    void trace(Rows3 start, Rows3 direction, std::size_t n, bool flat, std::int32_t fail_code,
               jitter::Generator& generator, const TraceAnswers& out) const noexcept;

    // One Sag call per ray: the sag the module answers, into sag[0..n).
    void sag(Rows3 start, Rows3 direction, std::size_t n, jitter::Generator& generator,
             double* sag) const noexcept;

    // The facet normals the core builds from these angles (pointing towards +z).
    const optics::Pyramid& pyramid() const noexcept { return pyramid_; }

private:
    // The facet whose normal, negated, the module reported for a hit (1 to 4), or 0.
    std::int8_t facet_reported(const RayData& ray) const noexcept;

    SurfaceData record_;
    optics::Pyramid pyramid_;
    std::array<std::array<std::uint64_t, 3>, 4> reported_normal_;  // -normal of facets 1 to 4, as bits
    bool x_tells_facets_apart_;  // no two facets' normals have the same x, bit for bit
};

// What the module answers about itself, asked through the same request handler.
struct ModuleAnswers {
    std::string description;                     // Describe, item 0
    std::array<std::string, angle_count> names;  // NameParameter 0..3, NameExtra 1..8
    Angles defaults;                             // Defaults, read back from the tables
};

ModuleAnswers ask_module();

// As if the thread had made `calls` calls of the module: each draws its jitter.
void advance(jitter::Generator& generator, std::uint64_t calls) noexcept;

}  // namespace tolix::python
