// The host's side of the surface module: the two records as byte buffers, filled and read
// field by field at their offsets, and one call of UserDefinedSurface3 per question.
//
// This is all a host needs to know of the module; the tools use nothing else of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/kit/facet_geometry.h"
#include "tools/kit/geometry.h"

namespace tolix::kit {

// The code this host hands over for a failed trace: a ray that meets no facet returns it,
// a totally internally reflected one returns its negation.
inline constexpr std::int32_t trace_fail_code = 1;

struct TraceAnswer {
    std::int32_t result;  // 0, trace_fail_code (no facet) or -trace_fail_code (total internal reflection)
    Vec3 position;        // the hit point, when a facet was hit
    Vec3 normal;          // the negated normal of the facet hit
    Vec3 direction;       // the direction after the surface; unchanged on total internal reflection
    double path_length;   // from the start to the hit point
};

// Which entry of the host's tables holds facet k's (0 to 3) angle of a kind, in the module's
// order (0 the base angles, 1 their offsets, 2 the cross tilts): "param" 0 for Angle B1.
struct TableEntry {
    const char* table;  // "param" or "extra"
    int entry;
};
TableEntry angle_table_entry(std::size_t kind, std::size_t k);

class HostSession {
public:
    // Records as a host allocates them, every byte zero, tables bounded to the twelve angles.
    HostSession();

    // The Defaults request: base angles 10, offsets and cross tilts 0.
    void reset_to_defaults();
    // The module's Defaults answer, the twelve angles as the request leaves them in the
    // tables: asked the first time it is needed in this session, and kept.
    const SurfaceAngles& module_defaults();

    std::string describe(std::int32_t item);
    std::string parameter_name(std::int32_t entry);  // param entries 0..3
    std::string extra_name(std::int32_t entry);      // extra entries 1..8

    // The twelve angles in the host's tables, each in the entry the module reads it from.
    SurfaceAngles angles() const;
    void set_angles(const SurfaceAngles& angles);
    void set_indices(double before, double after);

    // The Index request: the module's answer for the refractive index after the surface.
    double index_answer();

    TraceAnswer trace(Vec3 start, Vec3 direction);

    // The Sag request for a ray along +z through (x, y).
    double sag(double x, double y);

private:
    std::int32_t ask(std::int32_t request, std::int32_t item);
    std::string text_answer() const;
    void put_ray_vector(std::size_t offset, Vec3 v);
    Vec3 ray_vector(std::size_t offset) const;

    std::vector<unsigned char> ray_;
    std::vector<unsigned char> surface_;
    std::optional<SurfaceAngles> defaults_;
};

}  // namespace tolix::kit
