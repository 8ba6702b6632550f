// The peer for the intersection: Embree's single-ray query on the same pyramids and rays.
//
// Each pyramid becomes four triangles, one per facet: the apex and a point far out on each
// of the facet's two ridges, so that every ray of the set meets the facet it hits in the
// module. The scenes are built once; the loop pays only for the query and for filling the
// ray record it needs.
#include <benchmark/benchmark.h>
#if TOLIX_EMBREE_MAJOR >= 4
#include <embree4/rtcore.h>
#else
#include <embree3/rtcore.h>
#endif

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>

#include "optics/intersect.h"
#include "registry.h"

namespace tolix::bench {

namespace {

constexpr float ridge_reach = 100.0f;  // far vertices this far from the apex

// rtcIntersect1 as each version takes it: Embree 3 (Debian 12) with an intersect context,
// Embree 4 (Debian 13) with none.
class SingleRayQuery {
public:
#if TOLIX_EMBREE_MAJOR >= 4
    void operator()(RTCScene scene, RTCRayHit* rh) noexcept { rtcIntersect1(scene, rh); }
#else
    SingleRayQuery() noexcept { rtcInitIntersectContext(&context_); }
    void operator()(RTCScene scene, RTCRayHit* rh) noexcept { rtcIntersect1(scene, &context_, rh); }

private:
    RTCIntersectContext context_;
#endif
};

class PeerScenes {
public:
    explicit PeerScenes(const CaseSet& set) : device_(rtcNewDevice(nullptr)) {
        if (device_ == nullptr) {
            std::fprintf(stderr, "embree: no device\n");
            std::exit(1);
        }
        for (const PyramidCase& c : set.pyramids) {
            scenes_.push_back(build(c.pyramid));
        }
        check(set);
    }
    ~PeerScenes() {
        for (RTCScene s : scenes_) {
            rtcReleaseScene(s);
        }
        rtcReleaseDevice(device_);
    }
    PeerScenes(const PeerScenes&) = delete;
    PeerScenes& operator=(const PeerScenes&) = delete;

    RTCScene scene(std::size_t pyramid) const { return scenes_[pyramid]; }

private:
    RTCScene build(const optics::Pyramid& p) {
        const auto& f = p.facets;
        const double s = p.orient_sign;
        // ridge_12, ridge_23, ridge_34, ridge_41, as the module forms them
        const std::array<optics::Vector3, 4> ridge{
            optics::scale(optics::cross(f[0].normal, f[1].normal), s),
            optics::scale(optics::cross(f[1].normal, f[2].normal), s),
            optics::scale(optics::cross(f[2].normal, f[3].normal), s),
            optics::scale(optics::cross(f[3].normal, f[0].normal), s)};
        RTCGeometry g = rtcNewGeometry(device_, RTC_GEOMETRY_TYPE_TRIANGLE);
        auto* vertex = static_cast<float*>(
            rtcSetNewGeometryBuffer(g, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, 3 * sizeof(float), 5));
        auto* index = static_cast<unsigned*>(
            rtcSetNewGeometryBuffer(g, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, 3 * sizeof(unsigned), 4));
        vertex[0] = vertex[1] = vertex[2] = 0.0f;  // the apex
        for (std::size_t r = 0; r < 4; ++r) {
            const double length = std::sqrt(optics::dot(ridge[r], ridge[r]));
            vertex[3 + 3 * r] = static_cast<float>(ridge[r].x / length * ridge_reach);
            vertex[4 + 3 * r] = static_cast<float>(ridge[r].y / length * ridge_reach);
            vertex[5 + 3 * r] = static_cast<float>(ridge[r].z / length * ridge_reach);
        }
        // facet k lies between the ridge it shares with the facet before and the one after
        for (unsigned k = 0; k < 4; ++k) {
            index[3 * k] = 0;
            index[3 * k + 1] = 1 + (k + 3) % 4;
            index[3 * k + 2] = 1 + k;
        }
        rtcCommitGeometry(g);
        RTCScene scene = rtcNewScene(device_);
        rtcAttachGeometry(scene, g);
        rtcReleaseGeometry(g);
        rtcCommitScene(scene);
        return scene;
    }

    // Every ray of the set hits, in Embree too; the facets agree except on a ridge.
    void check(const CaseSet& set) const {
        int other_facet = 0;
        for (const Step& s : plan_for(set, RayKind::first_hit)) {
            RTCRayHit rh = query(s.ray);
            SingleRayQuery intersect;
            intersect(scenes_[s.pyramid], &rh);
            if (rh.hit.geomID == RTC_INVALID_GEOMETRY_ID) {
                std::fprintf(stderr, "embree: a ray of the %s set misses its mesh\n", set.name.c_str());
                std::exit(1);
            }
            const int facet = optics::intersect_with_retry(optics::prepare_pyramid(set.pyramids[s.pyramid].pyramid),
                                                           s.ray.start, s.ray.start, s.ray.direction)
                                  .hit_facet;
            other_facet += static_cast<int>(rh.hit.primID + 1) != facet;
        }
        if (other_facet > 0) {
            std::fprintf(stderr, "embree: %d rays of the %s set hit a neighbouring triangle\n", other_facet,
                         set.name.c_str());
        }
    }

public:
    static RTCRayHit query(const Ray& r) noexcept {
        RTCRayHit rh;
        rh.ray.org_x = static_cast<float>(r.start.x);
        rh.ray.org_y = static_cast<float>(r.start.y);
        rh.ray.org_z = static_cast<float>(r.start.z);
        rh.ray.tnear = 0.0f;
        rh.ray.dir_x = static_cast<float>(r.direction.x);
        rh.ray.dir_y = static_cast<float>(r.direction.y);
        rh.ray.dir_z = static_cast<float>(r.direction.z);
        rh.ray.time = 0.0f;
        rh.ray.tfar = std::numeric_limits<float>::infinity();
        rh.ray.mask = ~0u;
        rh.ray.id = 0;
        rh.ray.flags = 0;
        rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
        rh.hit.instID[0] = RTC_INVALID_GEOMETRY_ID;
        return rh;
    }

private:
    RTCDevice device_;
    std::vector<RTCScene> scenes_;
};

const PeerScenes& scenes_for(const CaseSet& set) {
    static std::map<const CaseSet*, PeerScenes> built;
    return built.try_emplace(&set, set).first->second;
}

// The rays in single precision, made once, so the loop copies a ready record.
void rtc_intersect1_benchmark(benchmark::State& state, const CaseSet* set) {
    const PeerScenes& scenes = scenes_for(*set);
    const std::vector<Step> plan = plan_for(*set, RayKind::first_hit);
    std::vector<RTCRayHit> rays;
    for (const Step& s : plan) {
        rays.push_back(PeerScenes::query(s.ray));
    }
    SingleRayQuery intersect;
    Cycle cycle(plan.size());
    for (auto _ : state) {
        const std::size_t i = cycle.next();
        RTCRayHit rh = rays[i];
        intersect(scenes.scene(plan[i].pyramid), &rh);
        benchmark::DoNotOptimize(rh);
    }
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

void register_peer_benchmarks() {
    for (const CaseSet* set : {&default_pyramid_set(), &random_pyramid_set()}) {
        benchmark::RegisterBenchmark(peer_name(*set).c_str(), rtc_intersect1_benchmark, set);
    }
}

}  // namespace tolix::bench
