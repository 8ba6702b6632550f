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

// 64 pyramids drawn alike from another seed, four times as many as a thread keeps: each
// with its first-hit rays only (no retry or miss ray).
const CaseSet& fresh_pyramid_set();
inline constexpr std::size_t fresh_pyramids = 64;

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

// One HostRecords per pyramid of the set (or for its first `count`), with `request` set.
std::vector<HostRecords> host_records_for(const CaseSet& set, std::int32_t request);
std::vector<HostRecords> host_records_for(const CaseSet& set, std::int32_t request, std::size_t count);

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

// How a host's calls meet the pyramids, each call with the next first-hit ray of its pyramid:
// one surface traced ray after ray, two pyramid faces alternating ray by ray, a system of
// sixteen faces (the random set) cycled call by call, and a host that writes new angles into
// its table before every call (an optimizer or a tolerance run changing the pyramid call by
// call: the fresh set in turn, so that no call meets a pyramid its thread has met).
struct HostOrder {
    const char* name;
    std::size_t pyramids;  // the first of the random set, taken in turn; 0 for a fresh pyramid
};

inline constexpr HostOrder host_orders[] = {
    {"one_surface", 1}, {"two_alternating", 2}, {"sixteen_cycled", 16}, {"fresh_pyramid", 0}};

constexpr bool fresh_every_call(const HostOrder& order) noexcept { return order.pyramids == 0; }

// The set an order's plan indexes: the random set, or the fresh set.
const CaseSet& set_of(const HostOrder& order);

std::vector<Step> plan_for(HostOrder order);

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
