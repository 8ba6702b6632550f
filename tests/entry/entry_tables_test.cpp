// Index and Defaults through the entry point: values, bounds, and nothing written outside.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include <tolix/surface_export.h>

#include "hostside/buffers/host_buffers.h"
#include "hostside/records/request_fields.h"

namespace tolix::testing {
namespace {

// Fills host records, calls the entry point on them and checks the tables, ray fields and raw
// bytes it leaves behind. Snapshots taken just before a call are what later comparisons use to
// find stray writes. The Defaults cases run one body over a list of bounds, and the last test
// makes two calls on one host because the second has to read the tables the first one reset.
TEST(IndexRequest, ReportsTheOutgoingIndexAndZeroGradient) {
    HostBuffers host = host_with_ray({1, 0, -5}, {0, 0, 1});
    // NaN as the first index would show up in the answer if that index were used, so 1.5 can come
    // from the second alone.
    host.set_indices(std::numeric_limits<double>::quiet_NaN(), 1.5);
    host.set_request(Index);
    const auto ray_before = host.ray;
    const auto surface_before = host.surface;
    EXPECT_EQ(UserDefinedSurface3(host.ray_record(), host.surface_record()), 0);
    EXPECT_EQ(host.ray_field(offsetof(RayData, refr_index)), 1.5);
    for (std::size_t offset : {offsetof(RayData, grad_x), offsetof(RayData, grad_y), offsetof(RayData, grad_z)}) {
        // Compared as bits because -0.0 == 0.0 holds for doubles and would let a negative zero
        // through.
        EXPECT_EQ(bits(host.ray_field(offset)), bits(0.0));
    }
    EXPECT_EQ(host.surface, surface_before);
    for (std::size_t offset : changed_offsets(ray_before, host.ray)) {
        EXPECT_TRUE(request_fields::ray_fields(Index).holds(offset)) << offset;
    }
}

// Both bounds name the last entry to reset, so a count is the bound plus one: param_last 10 gives
// 11, extra_last 8 gives 9, and -1 gives 0.
struct DefaultsCase {
    std::int32_t param_last;
    std::int32_t extra_last;
    int params_cleared;  // entries 0 .. params_cleared-1 end at 0.0 (or 10.0 for 0..3)
    int extras_cleared;
};

class DefaultsRequest : public ::testing::TestWithParam<DefaultsCase> {};

TEST_P(DefaultsRequest, ResetsTheTablesWithinTheirBounds) {
    const DefaultsCase c = GetParam();
    constexpr std::size_t extra_entries = 16;
    HostBuffers host(extra_entries);
    host.set_ray({1, 0, -5}, {0, 0, 1});
    host.set_angles(uniform_base_angles(std::numeric_limits<double>::quiet_NaN()));
    // 7.0 is neither of the reset values 0.0 and 10.0, so an entry still holding it was left
    // alone.
    for (std::size_t i = 0; i < TOLIX_PARAM_ENTRIES; ++i) {
        host.set_param(i, 7.0);
    }
    for (std::size_t i = 0; i < extra_entries; ++i) {
        host.set_extra(i, 7.0);
    }
    host.set_bounds(c.param_last, c.extra_last);
    host.set_request(Defaults);
    const auto ray_before = host.ray;
    const auto surface_before = host.surface;

    EXPECT_EQ(UserDefinedSurface3(host.ray_record(), host.surface_record()), 0);

    EXPECT_EQ(host.ray, ray_before);
    for (int i = 0; i < TOLIX_PARAM_ENTRIES; ++i) {
        // Entries 0 to 3 become 10.0 whatever the bound: with param_last 1, entries 2 and 3 are
        // reset too, and entry 4 keeps 7.0.
        const double want = i < 4 ? 10.0 : i < c.params_cleared ? 0.0 : 7.0;
        EXPECT_EQ(host.param(static_cast<std::size_t>(i)), want) << "param[" << i << "]";
    }
    for (int i = 0; i < static_cast<int>(extra_entries); ++i) {
        EXPECT_EQ(host.extra(static_cast<std::size_t>(i)), i < c.extras_cleared ? 0.0 : 7.0) << "extra[" << i << "]";
    }
    for (std::size_t offset : changed_offsets(surface_before, host.surface)) {
        ASSERT_GE(offset, offsetof(SurfaceData, param)) << "outside the tables";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, DefaultsRequest,
    ::testing::Values(DefaultsCase{-1, -1, 0, 0}, DefaultsCase{1, 4, 2, 5}, DefaultsCase{10, 8, 11, 9},
                      DefaultsCase{3, 0, 4, 1}, DefaultsCase{200, 15, 201, 16},
                      // The param table holds 201 entries: larger bounds stop at entry 200
                      // and never reach extra[0].
                      DefaultsCase{201, -1, 201, 0}, DefaultsCase{100000, -1, 201, 0},
                      DefaultsCase{std::numeric_limits<std::int32_t>::max(), -1, 201, 0},
                      DefaultsCase{std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::min(), 0, 0}),
    [](const auto& info) {
        std::string name = "param" + std::to_string(info.param.param_last) + "_extra" +
                           std::to_string(info.param.extra_last);
        // Test names take no minus sign, so the bounds -1, -1 become paramm1_extram1.
        for (char& ch : name) {
            if (ch == '-') ch = 'm';
        }
        return name;
    });

TEST(DefaultsRequest, NextCallBuildsTheDefaultPyramid) {
    // The start angle of 45 would give a sag of 1 at x = 1; the 0.1763 expected below is tan 10
    // degrees, so it shows that the reset angles were used.
    HostBuffers host = host_with_ray({1, 0, -5}, {0, 0, 1}, uniform_base_angles(45.0));
    host.set_bounds(3, 8);
    host.set_request(Defaults);
    ASSERT_EQ(UserDefinedSurface3(host.ray_record(), host.surface_record()), 0);
    host.set_request(Sag);
    ASSERT_EQ(UserDefinedSurface3(host.ray_record(), host.surface_record()), 0);
    EXPECT_NEAR(host.ray_field(offsetof(RayData, sag_primary)), 0.1763269807, 1e-10);
}

}  // namespace
}  // namespace tolix::testing
