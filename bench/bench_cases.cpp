/*
 * Builds fixed sets of pyramids with tested rays, then lays them out as host records and as plans
 * of calls. Angles are given or drawn from a seed, and make_case searches for rays and tests them
 * with the plain intersection; a random pyramid without a retry ray is drawn again, while the
 * default one ends the program. Each set is a function-local static, built on first use, so
 * pointers to it stay good. A plan holds indices into a set's pyramids and must be used with that
 * set.
 */
#include "bench_cases.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <set>

#include "hostside/plain/plain_reference.h"
#include "hostside/records/angle_entries.h"
#include "jitter/jitter.h"
#include "optics/vector3.h"

namespace tolix::bench {

namespace {

using optics::Vector3;

// Every jitter draw_jitter can give: x in -9..-1 and 1..10, y in -10..10.
std::vector<jitter::Jitter> every_jitter() {
    // Ends with 19 values of x times 21 of y, 399 jitters, since x = 0 is left out.
    std::vector<jitter::Jitter> all;
    for (std::int32_t x = -9; x <= 10; ++x) {
        for (std::int32_t y = -10; y <= 10; ++y) {
            if (x != 0) {
                all.push_back({x, y});
            }
        }
    }
    return all;
}

// One attempt from the given start, with no retry; a hit_facet of 0 counts as a miss.
bool hits(const Ray& r, const optics::Pyramid& p) {
    return plain::intersect_pyramid(r.start, r.direction, p).hit_facet != 0;
}

bool every_retry_hits(const Ray& r, const optics::Pyramid& p) {
    static const std::vector<jitter::Jitter> jitters = every_jitter();
    for (const jitter::Jitter j : jitters) {
        if (!hits({plain::jittered_start(r.start, j), r.direction}, p)) {
            return false;
        }
    }
    return true;
}

bool no_retry_hits(const Ray& r, const optics::Pyramid& p) {
    static const std::vector<jitter::Jitter> jitters = every_jitter();
    for (const jitter::Jitter j : jitters) {
        if (hits({plain::jittered_start(r.start, j), r.direction}, p)) {
            return false;
        }
    }
    return true;
}

// The vector must not be zero; the caller here passes z = 1, so the length is at least 1.
Vector3 unit(Vector3 v) {
    const double length = std::sqrt(optics::dot(v, v));
    return optics::scale(v, 1.0 / length);
}

[[noreturn]] void fail(const char* what, std::size_t pyramid) {
    std::fprintf(stderr, "bench cases: %s for pyramid %zu\n", what, pyramid);
    std::exit(1);
}

// A ray along +z through a ridge, in the crack that rounding leaves between the two facets
// that share it: both wedge tests fail by a hair, so the given ray misses, and every
// jitter (at least one step in x) moves it onto one of the two facets.
bool find_retry_ray(const optics::Pyramid& p, std::size_t first_ridge, Ray& found) {
    constexpr Vector3 up{0.0, 0.0, 1.0};
    const auto& f = p.facets;
    for (std::size_t n = 0; n < 4; ++n) {
        const std::size_t r = (first_ridge + n) % 4;
        const Vector3 ridge = optics::scale(optics::cross(f[r].normal, f[(r + 1) % 4].normal), p.orient_sign);
        // Dividing by the ridge's length in the xy plane makes i a distance from the axis: i = 1
        // starts 0.0025 out, i = 400 starts 1.0 out.
        const double reach = std::sqrt(ridge.x * ridge.x + ridge.y * ridge.y);
        for (int i = 1; i <= 400; ++i) {
            const double s = i * 0.0025 / reach;
            // Varies the start height with i, from -1.0 down to -2.75, so that rounding differs
            // between tries.
            const double z = -1.0 - 0.25 * (i % 8);
            // Tries the 169 neighbouring starts up to six representable doubles away in x and y,
            // because the crack is too narrow to meet by larger steps.
            for (int ulps_x = -6; ulps_x <= 6; ++ulps_x) {
                for (int ulps_y = -6; ulps_y <= 6; ++ulps_y) {
                    double x = ridge.x * s;
                    double y = ridge.y * s;
                    for (int k = 0; k < std::abs(ulps_x); ++k) {
                        // 1e300 only gives nextafter its direction; ulps_x = -3 takes three steps
                        // down and 0 leaves x as it is.
                        x = std::nextafter(x, ulps_x > 0 ? 1e300 : -1e300);
                    }
                    for (int k = 0; k < std::abs(ulps_y); ++k) {
                        y = std::nextafter(y, ulps_y > 0 ? 1e300 : -1e300);
                    }
                    const Ray ray{{x, y, z}, up};
                    // The single test comes first, so the up to 399 jittered tests run only for a
                    // ray that already misses.
                    if (!hits(ray, p) && every_retry_hits(ray, p)) {
                        found = ray;
                        return true;
                    }
                }
            }
        }
    }
    return false;
}

class Draws {
public:
    explicit Draws(std::uint64_t seed) : engine_(seed) {}
    double uniform(double lo, double hi) {
        // The shift keeps 53 bits, which a double holds exactly, and the factor 2^-53 brings them
        // into 0 up to but not including 1.
        return lo + (hi - lo) * (static_cast<double>(engine_() >> 11) * 0x1p-53);
    }
    double either_sign(double lo, double hi) {
        const double v = uniform(lo, hi);
        // Takes a second value from the engine for the sign, so each call advances the sequence by
        // two.
        return (engine_() & 1) != 0 ? v : -v;
    }

private:
    std::mt19937_64 engine_;
};

enum class Rays { every_kind, first_hit_only };

// Fails when the pyramid has no ray that needs the retry.
std::optional<PyramidCase> make_case(const optics::PyramidAngles& angles, Draws& draws, std::size_t index,
                                     Rays rays = Rays::every_kind) {
    PyramidCase c{angles, plain::build_pyramid(angles), {}, {}, {}};
    // Starting at ridge index % 4 spreads the retry rays over the ridges: pyramid 5 tries ridge 1
    // first.
    if (rays == Rays::every_kind && !find_retry_ray(c.pyramid, index, c.retry)) {
        return std::nullopt;
    }
    while (c.first_hit.size() < rays_per_pyramid) {
        // Braced lists are evaluated left to right, so the four draws keep their order and a seed
        // gives the same rays again. Rays that miss use up draws too.
        const Ray r{{draws.uniform(-1.0, 1.0), draws.uniform(-1.0, 1.0), -10.0},
                    unit({draws.uniform(-0.2, 0.2), draws.uniform(-0.2, 0.2), 1.0})};
        if (hits(r, c.pyramid)) {
            c.first_hit.push_back(r);
        }
    }
    c.miss = {{0.3, -0.2, 0.0}, {0.0, 0.0, -1.0}};
    // With first_hit_only the miss ray is left untested and the retry ray stays zero, so such a
    // case serves first-hit plans only.
    if (rays == Rays::every_kind && (hits(c.miss, c.pyramid) || !no_retry_hits(c.miss, c.pyramid))) {
        fail("the miss ray hits", index);
    }
    return c;
}

// Every ridge rises from the apex: the four sectors cover the plane as seen from +z.
bool rises_on_every_ridge(const optics::Pyramid& p) {
    const auto& f = p.facets;
    for (std::size_t r = 0; r < 4; ++r) {
        // A level ridge, with z exactly 0, is refused as well.
        if (optics::scale(optics::cross(f[r].normal, f[(r + 1) % 4].normal), p.orient_sign).z <= 0.0) {
            return false;
        }
    }
    return true;
}

CaseSet make_default_set() {
    Draws draws(0x64656661756C74);
    const optics::PyramidAngles angles{{10.0, 10.0, 10.0, 10.0}, {0.0, 0.0, 0.0, 0.0}, {0.0, 0.0, 0.0, 0.0}};
    std::optional<PyramidCase> c = make_case(angles, draws, 0);
    if (!c) {
        fail("no ray found that needs the retry", 0);
    }
    return {"default", {*c}};
}

// Refused pyramids still consume draws, so changing a range or a test changes the pyramids that
// follow for the same seed.
CaseSet make_random_set(const char* name, std::uint64_t seed, std::size_t pyramids, Rays rays) {
    Draws draws(seed);
    CaseSet set{name, {}};
    while (set.pyramids.size() < pyramids) {
        optics::PyramidAngles a{};
        std::set<double> seen;
        for (std::size_t k = 0; k < 4; ++k) {
            a.base_angle[k] = draws.uniform(4.0, 30.0);
            a.base_offset[k] = draws.either_sign(0.1, 1.5);
            a.cross_tilt[k] = draws.either_sign(1.0, 12.0);
            seen.insert({a.base_angle[k], a.base_offset[k], a.cross_tilt[k]});
        }
        // The set drops equal values, so 12 entries means all twelve differ; 5.0 and -5.0 count as
        // different. This test runs before the much longer ray search.
        if (seen.size() != 12 || !rises_on_every_ridge(plain::build_pyramid(a))) {
            continue;
        }
        if (std::optional<PyramidCase> c = make_case(a, draws, set.pyramids.size(), rays)) {
            set.pyramids.push_back(*c);
        }
    }
    return set;
}

}  // namespace

void HostRecords::set_angles(const optics::PyramidAngles& a) noexcept {
    angle_entries::put_angles(surface, angle_entries::twelve_of(a));
}

const CaseSet& default_pyramid_set() {
    static const CaseSet set = make_default_set();
    return set;
}

const CaseSet& random_pyramid_set() {
    static const CaseSet set = make_random_set("random", 0x72616E646F6D, 16, Rays::every_kind);
    return set;
}

const CaseSet& fresh_pyramid_set() {
    static const CaseSet set = make_random_set("fresh", 0x6672657368, fresh_pyramids, Rays::first_hit_only);
    return set;
}

const CaseSet& set_of(const HostOrder& order) {
    return fresh_every_call(order) ? fresh_pyramid_set() : random_pyramid_set();
}

std::vector<HostRecords> host_records_for(const CaseSet& set, std::int32_t request) {
    return host_records_for(set, request, set.pyramids.size());
}

// The count must not exceed the number of pyramids in the set, as the index into them is not
// checked.
std::vector<HostRecords> host_records_for(const CaseSet& set, std::int32_t request, std::size_t count) {
    std::vector<HostRecords> records(count);
    for (std::size_t i = 0; i < records.size(); ++i) {
        HostRecords& h = records[i];
        // Both records are zeroed before anything is filled in; clearing the surface after
        // set_angles would wipe the angles.
        h.ray = {};
        h.surface = {};
        h.surface.request = request;
        h.surface.item_index = 1;
        h.surface.fail_code = 7;
        h.surface.param_last = 3;
        h.surface.extra_last = 8;
        h.surface.index_before = 1.0;
        h.surface.index_after = 1.5;
        h.set_angles(set.pyramids[i].angles);
        h.set_ray(set.pyramids[i].first_hit[0]);
    }
    return records;
}

}  // namespace tolix::bench

namespace tolix::bench {

const char* ray_kind_name(RayKind kind) noexcept {
    switch (kind) {
    case RayKind::first_hit:
        return "first_hit";
    case RayKind::retry:
        return "retry";
    case RayKind::miss:
        return "miss";
    }
    return "?";
}

// Pyramids vary fastest: a first-hit plan on the sixteen random pyramids has 256 steps, a retry or
// miss plan 16. Those two kinds need a set made with every_kind.
std::vector<Step> plan_for(const CaseSet& set, RayKind kind) {
    std::vector<Step> plan;
    const std::size_t rounds = kind == RayKind::first_hit ? rays_per_pyramid : 1;
    for (std::size_t round = 0; round < rounds; ++round) {
        for (std::size_t p = 0; p < set.pyramids.size(); ++p) {
            const PyramidCase& c = set.pyramids[p];
            const Ray& r = kind == RayKind::first_hit ? c.first_hit[round]
                           : kind == RayKind::retry   ? c.retry
                                                      : c.miss;
            plan.push_back({p, r});
        }
    }
    return plan;
}

std::vector<Step> plan_for(HostOrder order) {
    const CaseSet& set = set_of(order);
    // A count of 0 marks the fresh order and is replaced by the size of its set, giving 64 steps;
    // two_alternating gives 2 times 16, or 32.
    const std::size_t pyramids = fresh_every_call(order) ? set.pyramids.size() : order.pyramids;
    // The fresh set once through, each pyramid with a ray of its own; the others with every
    // ray of each pyramid.
    const std::size_t rounds = fresh_every_call(order) ? 1 : rays_per_pyramid;
    std::vector<Step> plan;
    for (std::size_t round = 0; round < rounds; ++round) {
        for (std::size_t p = 0; p < pyramids; ++p) {
            // Adding p shifts the ray from one pyramid to the next: in round 0 pyramid 1 gets ray
            // 1, in round 15 ray 0. Over 16 rounds a pyramid uses each of its rays once. An order
            // asking for more pyramids than the set has makes at() throw.
            plan.push_back({p, set.pyramids.at(p).first_hit[(round + p) % rays_per_pyramid]});
        }
    }
    return plan;
}

}  // namespace tolix::bench
