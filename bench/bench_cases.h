// The pyramids and rays every benchmark runs on: the default pyramid and a fixed set of
// random ones, each with rays that hit on the first attempt, need the retry, or miss.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <tolix/host_records.h>

#include "optics/facet_model.h"
#include "optics/vector3.h"

namespace tolix::bench {

struct Ray {
    optics::Vector3 start;
    optics::Vector3 direction;
};

// One pyramid and its rays. Every ray is checked when the set is made: a first-hit ray
// hits a facet as given, a retry ray misses as given and hits from every jittered start
// the module can draw, a miss ray misses from both.
struct PyramidCase {
    optics::PyramidAngles angles;
    optics::Pyramid pyramid;
    std::vector<Ray> first_hit;
    Ray retry;
    Ray miss;
};

struct CaseSet {
    std::string name;  // "default" or "random"
    std::vector<PyramidCase> pyramids;
};

// Base angles 10, offsets and cross tilts 0.
const CaseSet& default_pyramid_set();

// Sixteen pyramids from a fixed seed: base angles 4 to 30, offsets and cross tilts of either
// sign, 0.1 to 1.5 and 1 to 12 (degrees), all twelve nonzero and distinct, every ridge
// rising from the apex (so that rays along +z hit).
const CaseSet& random_pyramid_set();

inline constexpr std::size_t rays_per_pyramid = 16;

// A host's records for one pyramid: the tables filled, bounds (3, 8), indices 1 and 1.5.
struct HostRecords {
    alignas(64) RayData ray;
    alignas(64) SurfaceData surface;

    void set_ray(const Ray& r) noexcept {
        ray.pos_x = r.start.x;
        ray.pos_y = r.start.y;
        ray.pos_z = r.start.z;
        ray.dir_x = r.direction.x;
        ray.dir_y = r.direction.y;
        ray.dir_z = r.direction.z;
    }
    void set_angles(const optics::PyramidAngles& a) noexcept;
};

// One HostRecords per pyramid of the set, with `request` set.
std::vector<HostRecords> host_records_for(const CaseSet& set, std::int32_t request);

}  // namespace tolix::bench

namespace tolix::bench {

enum class RayKind { first_hit, retry, miss };

const char* ray_kind_name(RayKind kind) noexcept;

// One call of a benchmark loop: which pyramid of the set, which ray.
struct Step {
    std::size_t pyramid;
    Ray ray;
};

// The calls a loop cycles through: the pyramids in turn, each with its next ray of the
// kind, so that consecutive calls never see the same angles (on the random set).
std::vector<Step> plan_for(const CaseSet& set, RayKind kind);

// How a host's calls meet the pyramids: the first `pyramids` of the random set in turn, each
// with its next first-hit ray. One surface traced ray after ray, two pyramid faces
// alternating ray by ray, four (as many as a thread keeps), and all sixteen cycled, so that
// every call meets a pyramid the thread no longer holds.
struct HostOrder {
    const char* name;
    std::size_t pyramids;
};

inline constexpr HostOrder host_orders[] = {
    {"one_surface", 1}, {"two_alternating", 2}, {"four_cycled", 4}, {"sixteen_cycled", 16}};

std::vector<Step> plan_for(const CaseSet& set, HostOrder order);

// Walks a plan round and round.
class Cycle {
public:
    explicit Cycle(std::size_t size) noexcept : size_(size) {}
    std::size_t next() noexcept {
        const std::size_t current = i_;
        i_ = i_ + 1 == size_ ? 0 : i_ + 1;
        return current;
    }

private:
    std::size_t size_;
    std::size_t i_ = 0;
};

}  // namespace tolix::bench
