// Describe, NameParameter, NameExtra and the kinds that do nothing, through the entry point:
// the exact bytes written, and nothing else.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include <tolix/surface_export.h>

#include "hostside/buffers/host_buffers.h"
#include "hostside/records/angle_entries.h"

namespace tolix::testing {
namespace {

struct TextCase {
    std::int32_t request;
    std::int32_t item_index;
    const char* answer;  // nullptr: no byte may change
};

std::string case_name(const TextCase& c) {
    return "request" + std::to_string(c.request) + "_item" + std::to_string(c.item_index);
}

class TextAnswers : public ::testing::TestWithParam<std::tuple<TextCase, bool>> {};

TEST_P(TextAnswers, WriteTheAnswerAndItsTerminatorOnly) {
    const auto [c, nan_angles] = GetParam();
    HostBuffers host = host_with_ray({1, 0, -5}, {0, 0, 1});
    if (nan_angles) {
        host.set_angles(uniform_base_angles(std::numeric_limits<double>::quiet_NaN()));
    }
    host.set_request(c.request, c.item_index);
    const auto ray_before = host.ray;
    const auto surface_before = host.surface;

    EXPECT_EQ(UserDefinedSurface3(host.ray_record(), host.surface_record()), 0);

    EXPECT_EQ(host.surface, surface_before);
    const auto changed = changed_offsets(ray_before, host.ray);
    if (c.answer == nullptr) {
        EXPECT_TRUE(changed.empty()) << changed.size() << " bytes changed";
        return;
    }
    const std::size_t written = std::strlen(c.answer) + 1;
    ASSERT_EQ(changed.size(), written);
    for (std::size_t i = 0; i < written; ++i) {
        EXPECT_EQ(changed[i], offsetof(RayData, text) + i);
    }
    EXPECT_EQ(host.text(), c.answer);
}

const TextCase text_cases[] = {
    {Describe, 0, "tolix_v1.0"},   {Describe, 1, ""},
    {Describe, 2, ""},             {Describe, 3, nullptr},
    {Describe, -1, nullptr},       {NameParameter, 0, "Angle B1"},
    {NameParameter, 1, "Angle B2"}, {NameParameter, 2, "Angle B3"},
    {NameParameter, 3, "Angle B4"}, {NameParameter, 4, ""},
    {NameParameter, -1, ""},        {NameExtra, 0, ""},
    {NameExtra, 1, "Angle dB1"},    {NameExtra, 2, "Angle dB2"},
    {NameExtra, 3, "Angle dB3"},    {NameExtra, 4, "Angle dB4"},
    {NameExtra, 5, "Angle dT1"},    {NameExtra, 6, "Angle dT2"},
    {NameExtra, 7, "Angle dT3"},    {NameExtra, 8, "Angle dT4"},
    {NameExtra, 9, ""},             {NameExtra, -1, ""},
    {NameExtra, std::numeric_limits<std::int32_t>::min(), ""},
    // Kinds that do nothing at all.
    {8, 0, nullptr},               {9, 0, nullptr},
    {10, 0, nullptr},              {-1, 0, nullptr},
    {std::numeric_limits<std::int32_t>::min(), 0, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Requests, TextAnswers,
                         ::testing::Combine(::testing::ValuesIn(text_cases), ::testing::Bool()),
                         [](const auto& info) {
                             std::string name = case_name(std::get<0>(info.param)) +
                                                (std::get<1>(info.param) ? "_nan_angles" : "");
                             for (char& ch : name) {
                                 if (ch == '-') ch = 'm';
                             }
                             return name;
                         });

TEST(TextAnswers, ElevenByteBufferIsEnough) {
    // A host whose RayData ends right after an 11-byte text buffer.
    std::vector<unsigned char> ray(offsetof(RayData, text) + 11, fill_byte);
    HostBuffers host = host_with_ray({0, 0, 0}, {0, 0, 1});
    std::memcpy(ray.data(), host.ray.data(), ray.size());
    host.set_request(Describe, 0);
    EXPECT_EQ(UserDefinedSurface3(reinterpret_cast<RayData*>(ray.data()), host.surface_record()), 0);
    EXPECT_EQ(std::memcmp(ray.data() + offsetof(RayData, text), "tolix_v1.0", 11), 0);
}

// The hosts' table of the twelve angles (the one the tools, the test buffers and the checks
// fill the tables by) against the module's own names of its entries: each entry is named as
// the angle the table puts there, and no two angles share an entry.
TEST(TextAnswers, NameTheEntriesAsTheHostsAngleTablePutsThem) {
    const char* const kinds[3] = {"B", "dB", "dT"};
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < angle_entries::angle_count; ++i) {
        const angle_entries::AngleEntry& e = angle_entries::twelve[i];
        HostBuffers host = host_with_ray({0, 0, 0}, {0, 0, 1});
        host.set_request(e.table == angle_entries::HostTable::param ? NameParameter : NameExtra, e.entry);
        ASSERT_EQ(UserDefinedSurface3(host.ray_record(), host.surface_record()), 0);
        const std::string want = std::string("Angle ") + kinds[i / 4] + std::to_string(i % 4 + 1);
        EXPECT_EQ(host.text(), want) << angle_entries::table_name(e.table) << "[" << e.entry << "]";
        EXPECT_EQ(e.facet, i % 4) << want;
        offsets.push_back(angle_entries::byte_offset(e));
    }
    std::sort(offsets.begin(), offsets.end());
    EXPECT_EQ(std::adjacent_find(offsets.begin(), offsets.end()), offsets.end());
}

}  // namespace
}  // namespace tolix::testing
