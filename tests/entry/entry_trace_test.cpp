// Trace, TraceFlat and Sag through the entry point, on host-filled byte buffers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <set>

#include <tolix/surface_export.h>

#include "hostside/buffers/host_buffers.h"
#include "hostside/plain/plain_reference.h"
#include "hostside/records/request_fields.h"
#include "optics/facet_model.h"
#include "support/seeded_uniform.h"

namespace tolix::testing {
namespace {

// The fields a trace may write (position, direction, normal, path length), and a sag.
bool trace_owns(std::size_t offset) { return request_fields::ray_fields(Trace).holds(offset); }
bool sag_owns(std::size_t offset) { return request_fields::ray_fields(Sag).holds(offset); }

struct Call {
    std::int32_t result;
    std::vector<std::size_t> ray_changed;
    bool surface_changed;
};

Call call(HostBuffers& host) {
    const auto ray_before = host.ray;
    const auto surface_before = host.surface;
    const std::int32_t result = UserDefinedSurface3(host.ray_record(), host.surface_record());
    return {result, changed_offsets(ray_before, host.ray), host.surface != surface_before};
}

const double tan10 = 0.1763269807;

TEST(TraceRequest, RefractsAtFacetOne) {
    for (std::int32_t kind : {Trace, TraceFlat}) {
        HostBuffers host = host_with_ray({1, 0, -5}, {0, 0, 1});
        host.set_request(kind);
        const Call c = call(host);
        EXPECT_EQ(c.result, 0);
        EXPECT_FALSE(c.surface_changed);
        for (std::size_t offset : c.ray_changed) {
            EXPECT_TRUE(trace_owns(offset)) << offset;
        }
        const optics::Vector3 pos = host.ray_vector(offsetof(RayData, pos_x));
        EXPECT_EQ(pos.x, 1.0);
        EXPECT_EQ(bits(pos.y), bits(0.0));
        if (kind == TraceFlat) {
            EXPECT_EQ(bits(pos.z), bits(0.0));
        } else {
            EXPECT_NEAR(pos.z, tan10, 1e-10);
        }
        EXPECT_NEAR(host.ray_field(offsetof(RayData, path_length)), 5.0 + tan10, 1e-10);

        // The negated normal of facet 1, bit for bit: -0 where the facet has +0.
        const optics::Vector3 n = plain::build_pyramid(default_angles()).facets[0].normal;
        const optics::Vector3 got = host.ray_vector(offsetof(RayData, normal_x));
        EXPECT_EQ(bits(got.x), bits(-n.x));
        EXPECT_EQ(bits(got.y), bits(-0.0));
        EXPECT_EQ(bits(got.z), bits(-n.z));
        EXPECT_NEAR(got.x, 0.1736481777, 1e-10);
        EXPECT_NEAR(got.z, -0.9848077530, 1e-10);

        const optics::Vector3 dir = host.ray_vector(offsetof(RayData, dir_x));
        EXPECT_NEAR(dir.x, -0.0584739532, 1e-10);
        EXPECT_EQ(dir.y, 0.0);
        EXPECT_NEAR(dir.z, 0.9982889345, 1e-10);
        // Snell: sin of the angle to the normal shrinks by 1/1.5.
        const double sin_in = std::sqrt(1 - n.z * n.z);
        const double cos_out = -(dir.x * got.x + dir.y * got.y + dir.z * got.z);
        EXPECT_NEAR(std::sqrt(1 - cos_out * cos_out), sin_in / 1.5, 1e-13);
    }
}

TEST(TraceRequest, PathLengthIsPositiveBehindTheStart) {
    HostBuffers host = host_with_ray({1, 0, 5}, {0, 0, 1});
    host.set_request(Trace);
    ASSERT_EQ(call(host).result, 0);
    EXPECT_NEAR(host.ray_field(offsetof(RayData, path_length)), 5.0 - tan10, 1e-10);
    EXPECT_NEAR(host.ray_field(offsetof(RayData, pos_z)), tan10, 1e-10);
}

TEST(TraceRequest, EqualIndicesKeepTheDirection) {
    HostBuffers host = host_with_ray({1, 0, -5}, {0, 0, 1});
    host.set_indices(1.5, 1.5);
    host.set_request(Trace);
    const Call c = call(host);
    EXPECT_EQ(c.result, 0);
    EXPECT_EQ(host.ray_vector(offsetof(RayData, dir_x)).z, 1.0);
    EXPECT_EQ(bits(host.ray_vector(offsetof(RayData, dir_x)).x), bits(0.0));
    EXPECT_NEAR(host.ray_field(offsetof(RayData, pos_z)), tan10, 1e-10);
}

TEST(TraceRequest, MirrorReflectsAboutTheFacet) {
    HostBuffers host = host_with_ray({1, 0, -5}, {0, 0, 1});
    host.set_indices(1.0, -1.0);
    host.set_request(Trace);
    ASSERT_EQ(call(host).result, 0);
    // -(d - 2(d·N)N) for d = +z and N the negated facet normal.
    const optics::Vector3 n = host.ray_vector(offsetof(RayData, normal_x));
    const optics::Vector3 d = host.ray_vector(offsetof(RayData, dir_x));
    const double dn = n.z;
    EXPECT_NEAR(d.x, -(0.0 - 2 * dn * n.x), 1e-15);
    EXPECT_NEAR(d.z, -(1.0 - 2 * dn * n.z), 1e-15);
    // The component along the normal keeps its value; the in-plane one changes sign.
    EXPECT_NEAR(d.x * n.x + d.z * n.z, dn, 1e-15);
}

// Only the part along the facet turns round when the index after is negative but not the
// mirror's: the part along the normal is that of the refraction into the index's size.
TEST(TraceRequest, ANegativeIndexReversesOnlyThePartAlongTheFacet) {
    const optics::Vector3 start{0.7, 0.2, -5};
    const optics::Vector3 dir{0.1, -0.05, 0.99373034571615};
    HostBuffers positive = host_with_ray(start, dir);
    positive.set_indices(1.0, 1.5);
    positive.set_request(Trace);
    HostBuffers negative = host_with_ray(start, dir);
    negative.set_indices(1.0, -1.5);
    negative.set_request(Trace);
    ASSERT_EQ(call(positive).result, 0);
    ASSERT_EQ(call(negative).result, 0);
    const optics::Vector3 n = positive.ray_vector(offsetof(RayData, normal_x));
    const optics::Vector3 p = positive.ray_vector(offsetof(RayData, dir_x));
    const optics::Vector3 q = negative.ray_vector(offsetof(RayData, dir_x));
    const double p_n = p.x * n.x + p.y * n.y + p.z * n.z;
    const double q_n = q.x * n.x + q.y * n.y + q.z * n.z;
    EXPECT_NEAR(q_n, p_n, 1e-15);
    EXPECT_NEAR(q.x - q_n * n.x, -(p.x - p_n * n.x), 1e-15);
    EXPECT_NEAR(q.y - q_n * n.y, -(p.y - p_n * n.y), 1e-15);
    EXPECT_NEAR(q.z - q_n * n.z, -(p.z - p_n * n.z), 1e-15);
    EXPECT_GT(q.z, 0.0);  // on through the surface, not back
}

// A ray travelling towards -z can still meet a steep facet from behind: facet 1 tilted by
// 60 degrees has the normal (-sin 60, 0, cos 60), along which (-0.9, 0, -0.436) runs.
TEST(TraceRequest, ARayTowardsMinusZMeetsASteepFacetFromBehind) {
    const optics::Vector3 dir{-0.9, 0.0, -std::sqrt(1.0 - 0.81)};
    HostBuffers steep = host_with_ray({2, 0, 5}, dir, uniform_base_angles(60.0));
    steep.set_request(Trace);
    ASSERT_EQ(call(steep).result, 0);
    const optics::Vector3 h = steep.ray_vector(offsetof(RayData, pos_x));
    EXPECT_NEAR(h.z, h.x * std::tan(60.0 * 3.141592654 / 180.0), 1e-9);  // on facet 1's plane
    EXPECT_GT(h.x, std::fabs(h.y));                                       // in facet 1's quarter

    HostBuffers moderate = host_with_ray({2, 0, 5}, dir);
    moderate.set_fail_code(4);
    moderate.set_request(Trace);
    EXPECT_EQ(call(moderate).result, 4);
}

// The default pyramid and a grid of rays centred on the apex, as the preview's beam: off the
// ridges every ray goes to the facet whose quarter it starts in, so each gets as many; on a
// ridge, where both facets' sectors hold the hit, to the facet that comes first in the
// order 1 to 4, unless rounding puts it in a crack between them and the retry decides.
TEST(FacetOrder, RidgeRaysGoToTheFacetThatComesFirst) {
    const optics::Pyramid p = plain::build_pyramid(default_angles());
    int off_ridge[5] = {};
    int cracks = 0;
    int ridge_rays = 0;
    for (int row = 0; row <= 100; ++row) {
        for (int column = 0; column <= 100; ++column) {
            const double x = (column - 50) / 50.0;
            const double y = (row - 50) / 50.0;
            HostBuffers host = host_with_ray({x, y, 0}, {0, 0, 1});
            host.set_request(Trace);
            const bool in_a_crack = plain::intersect_pyramid({x, y, 0}, {0, 0, 1}, p).hit_facet == 0;
            const std::int32_t result = call(host).result;
            int facet = 0;
            if (result == 0) {
                const optics::Vector3 n = host.ray_vector(offsetof(RayData, normal_x));
                while (facet < 4 && !(bits(n.x) == bits(-p.facets[facet].normal.x) &&
                                      bits(n.y) == bits(-p.facets[facet].normal.y))) {
                    ++facet;
                }
                ++facet;
            }
            if (std::fabs(x) != std::fabs(y)) {
                const int quarter = x > std::fabs(y) ? 1 : y > std::fabs(x) ? 2 : -x > std::fabs(y) ? 3 : 4;
                EXPECT_EQ(facet, quarter) << "(" << x << ", " << y << ")";
                ++off_ridge[quarter];
                continue;
            }
            ++ridge_rays;
            if (in_a_crack) {
                ++cracks;
                continue;
            }
            // Ridges 1-2 and 4-1 to facet 1, 2-3 to facet 2, 3-4 to facet 3; the apex to 1.
            const int first = x >= 0.0 ? 1 : (y > 0.0 ? 2 : 3);
            EXPECT_EQ(facet, first) << "ridge ray (" << x << ", " << y << ")";
        }
    }
    for (int k = 1; k <= 4; ++k) {
        EXPECT_EQ(off_ridge[k], 2500) << "facet " << k;
    }
    EXPECT_EQ(ridge_rays, 201);
    EXPECT_LT(cracks, ridge_rays / 10) << "the order, not the retry, shares out the ridge rays";
}

TEST(TraceRequest, PathLengthAndHitFollowTheStatedOrder) {
    // Squares added z, x, y; the hit formed as λ·D + X with the plane's λ.
    SeededUniform uniform(2024);
    const optics::Pyramid p = plain::build_pyramid(default_angles());
    for (int i = 0; i < 3000; ++i) {
        const optics::Vector3 start{uniform(-3, 3), uniform(-3, 3), uniform(-30, 30)};
        const optics::Vector3 dir{uniform(-0.5, 0.5), uniform(-0.5, 0.5), 1.0};
        HostBuffers host = host_with_ray(start, dir);
        host.set_request(Trace);
        if (call(host).result != 0) {
            continue;
        }
        const optics::Vector3 h = host.ray_vector(offsetof(RayData, pos_x));
        const double dz = start.z - h.z;
        const double dx = start.x - h.x;
        const double dy = start.y - h.y;
        ASSERT_EQ(bits(host.ray_field(offsetof(RayData, path_length))), bits(std::sqrt((dz * dz + dx * dx) + dy * dy)))
            << "ray " << i;
        const optics::Vector3 n = host.ray_vector(offsetof(RayData, normal_x));
        int facet = 0;
        while (facet < 4 && bits(-p.facets[static_cast<std::size_t>(facet)].normal.z) != bits(n.z)) {
            ++facet;
        }
        ASSERT_LT(facet, 4);
    }
}

struct FailureCase {
    std::int32_t fail_code;
    std::int32_t on_miss;
    std::int32_t on_reflection;
};

class TraceFailures : public ::testing::TestWithParam<FailureCase> {};

TEST_P(TraceFailures, MissLeavesTheRayAndReflectionKeepsTheHit) {
    const FailureCase c = GetParam();
    for (std::int32_t kind : {Trace, TraceFlat}) {
        // No facet plane is met against the normals, in either attempt.
        HostBuffers miss = host_with_ray({0.3, 0.2, -5}, {0, 0, -1});
        miss.set_fail_code(c.fail_code);
        miss.set_request(kind);
        const Call m = call(miss);
        EXPECT_EQ(m.result, c.on_miss);
        EXPECT_TRUE(m.ray_changed.empty());
        EXPECT_FALSE(m.surface_changed);

        // Base angles 60 from glass into air: total internal reflection at facet 1.
        HostBuffers tir = host_with_ray({1, 0, -5}, {0, 0, 1}, uniform_base_angles(60.0));
        tir.set_indices(1.5, 1.0);
        tir.set_fail_code(c.fail_code);
        tir.set_request(kind);
        const Call t = call(tir);
        EXPECT_EQ(t.result, c.on_reflection);
        EXPECT_FALSE(t.surface_changed);
        const optics::Vector3 pos = tir.ray_vector(offsetof(RayData, pos_x));
        EXPECT_EQ(pos.x, 1.0);
        EXPECT_NEAR(pos.z, 1.7320508081, 1e-10);  // also for TraceFlat
        EXPECT_NEAR(tir.ray_field(offsetof(RayData, path_length)), 6.7320508081, 1e-10);
        const optics::Vector3 n = tir.ray_vector(offsetof(RayData, normal_x));
        EXPECT_NEAR(n.x, 0.8660254039, 1e-10);
        EXPECT_EQ(bits(n.y), bits(-0.0));
        EXPECT_NEAR(n.z, -0.4999999999, 1e-10);
        for (std::size_t offset : t.ray_changed) {
            EXPECT_TRUE(offset < offsetof(RayData, dir_x) || (offset >= offsetof(RayData, normal_x) &&
                                                                offset < offsetof(RayData, sag_primary)))
                << "direction or other field written at " << offset;
        }
    }
}

constexpr std::int32_t int32_min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t int32_max = std::numeric_limits<std::int32_t>::max();

INSTANTIATE_TEST_SUITE_P(Codes, TraceFailures,
                         ::testing::Values(FailureCase{7, 7, -7}, FailureCase{-3, -3, 3}, FailureCase{0, 0, 0},
                                           FailureCase{int32_min, int32_min, int32_min},
                                           FailureCase{int32_max, int32_max, -int32_max}));

TEST(SagRequest, ReportsTheHeightWhateverTheStartZ) {
    for (double z : {-5.0, 0.0, 5.0}) {
        HostBuffers host = host_with_ray({1, 0, z}, {0, 0, 1});
        host.set_request(Sag);
        const Call c = call(host);
        EXPECT_EQ(c.result, 0);
        EXPECT_FALSE(c.surface_changed);
        for (std::size_t offset : c.ray_changed) {
            EXPECT_TRUE(sag_owns(offset)) << offset;
        }
        EXPECT_NEAR(host.ray_field(offsetof(RayData, sag_primary)), tan10, 1e-10);
        EXPECT_EQ(bits(host.ray_field(offsetof(RayData, sag_secondary))),
                  bits(host.ray_field(offsetof(RayData, sag_primary))));
    }
}

TEST(SagRequest, WritesOneValueToBothFieldsOnAMiss) {
    // No plane is met: the sag is the apex height, 0, in both fields.
    HostBuffers host = host_with_ray({1, 0, -5}, {0, 0, -1});
    host.set_request(Sag);
    EXPECT_EQ(call(host).result, 0);
    EXPECT_EQ(bits(host.ray_field(offsetof(RayData, sag_primary))), bits(0.0));
    EXPECT_EQ(bits(host.ray_field(offsetof(RayData, sag_secondary))), bits(0.0));

    // NaN everywhere still writes both fields alike.
    HostBuffers nan_host = host_with_ray({std::nan(""), 0, 0}, {0, 0, 1});
    nan_host.set_request(Sag);
    EXPECT_EQ(call(nan_host).result, 0);
    EXPECT_TRUE(std::isnan(nan_host.ray_field(offsetof(RayData, sag_primary))));
    EXPECT_EQ(bits(nan_host.ray_field(offsetof(RayData, sag_primary))),
              bits(nan_host.ray_field(offsetof(RayData, sag_secondary))));
}

// One angle that is not a number, or infinite, in any of the twelve cells: the pyramid is
// not defined, so every ray misses it, also rays that the other facets would take.
TEST(NonFiniteAngle, EveryRayMissesAndSagIsTheApex) {
    const double non_finite[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                 -std::numeric_limits<double>::infinity()};
    // One ray onto each facet of the default pyramid, and one from the apex's plane.
    const optics::Vector3 starts[] = {{1, 0, -5}, {0.2, 1, -5}, {-1, 0.3, -5}, {0.4, -1, -5}, {0.5, 0, 0}};
    for (std::size_t cell = 0; cell < 12; ++cell) {
        for (double bad : non_finite) {
            optics::PyramidAngles angles = default_angles();
            (cell < 4 ? angles.base_angle : cell < 8 ? angles.base_offset : angles.cross_tilt)[cell % 4] = bad;
            for (const optics::Vector3& start : starts) {
                for (std::int32_t kind : {Trace, TraceFlat}) {
                    HostBuffers host = host_with_ray(start, {0, 0, 1}, angles);
                    host.set_fail_code(7);
                    host.set_request(kind);
                    const Call c = call(host);
                    EXPECT_EQ(c.result, 7) << "cell " << cell << " = " << bad << ", start x " << start.x;
                    EXPECT_TRUE(c.ray_changed.empty()) << "cell " << cell << " = " << bad;
                    EXPECT_FALSE(c.surface_changed);
                }
                HostBuffers host = host_with_ray(start, {0, 0, 1}, angles);
                host.set_request(Sag);
                const Call c = call(host);
                EXPECT_EQ(c.result, 0);
                EXPECT_FALSE(c.surface_changed);
                for (std::size_t offset : c.ray_changed) {
                    EXPECT_TRUE(sag_owns(offset)) << offset;
                }
                EXPECT_EQ(bits(host.ray_field(offsetof(RayData, sag_primary))), bits(0.0)) << "cell " << cell;
                EXPECT_EQ(bits(host.ray_field(offsetof(RayData, sag_secondary))), bits(0.0)) << "cell " << cell;
            }
        }
    }
}

TEST(NonFiniteAngle, AFiniteAngleBeyondATurnStillMakesAFacet) {
    // 370 degrees is 10 degrees once more, to within the ten-decimal pi of the conversion.
    optics::PyramidAngles angles = default_angles();
    angles.base_angle[0] = 370.0;
    HostBuffers host = host_with_ray({1, 0, -5}, {0, 0, 1}, angles);
    host.set_request(Trace);
    ASSERT_EQ(call(host).result, 0);
    EXPECT_NEAR(host.ray_field(offsetof(RayData, pos_z)), tan10, 1e-8);
}

TEST(Robustness, NonFiniteAndExtremeInputsAreAnsweredWithoutFault) {
    const double specials[] = {0.0,
                               -0.0,
                               std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::denorm_min(),
                               std::numeric_limits<double>::max(),
                               -std::numeric_limits<double>::max(),
                               1e-300,
                               90.0};
    for (double a : specials) {
        for (double r : specials) {
            for (std::int32_t kind : {Sag, TraceFlat, Trace}) {
                optics::PyramidAngles angles = default_angles();
                angles.base_angle[0] = a;
                angles.cross_tilt[2] = a;
                HostBuffers host = host_with_ray({r, 0.25, -1}, {0.1, r, 1}, angles);
                host.set_indices(1.0, r);
                host.set_fail_code(5);
                host.set_request(kind);
                const Call c = call(host);
                EXPECT_TRUE(c.result == 0 || c.result == 5 || c.result == -5);
                EXPECT_FALSE(c.surface_changed);
                for (std::size_t offset : c.ray_changed) {
                    EXPECT_TRUE(kind == Sag ? sag_owns(offset) : trace_owns(offset));
                }
                if (c.result == 5) {
                    EXPECT_TRUE(c.ray_changed.empty());
                }
            }
        }
    }
}

}  // namespace
}  // namespace tolix::testing
