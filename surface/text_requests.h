// Describe, NameParameter and NameExtra: a short text at offset 168, nothing beyond it.
#pragma once

#include <cstdint>

#include <tolix/host_records.h>

namespace tolix::surface {

inline constexpr char surface_description[] = "tolix_v1.0";

void answer_describe(RayData* ray, std::int32_t item_index) noexcept;
void answer_name_parameter(RayData* ray, std::int32_t item_index) noexcept;
void answer_name_extra(RayData* ray, std::int32_t item_index) noexcept;

}  // namespace tolix::surface
