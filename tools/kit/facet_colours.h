// The colour of each facet, 1 to 4, in every picture the tools draw: the beam's panels and
// the pupils' alike, so that a facet looks the same wherever it is drawn.
#pragma once

#include <array>

namespace tolix::kit {

inline constexpr std::array<const char*, 4> facet_colours = {"#d62728", "#1f77b4", "#2ca02c", "#ff7f0e"};

}  // namespace tolix::kit
