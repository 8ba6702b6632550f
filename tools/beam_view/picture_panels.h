// The picture's panels by name: the words the options give them, which are also the ids of
// their groups in the SVG.
#pragma once

#include <array>
#include <cstddef>

namespace tolix::beam_view {

enum class PanelKind { facet_map, sag_map, spot_diagram };

inline constexpr std::array<PanelKind, 3> every_panel = {PanelKind::facet_map, PanelKind::sag_map,
                                                         PanelKind::spot_diagram};
inline constexpr std::array<const char*, 3> panel_names = {"facet-map", "sag-map", "spot-diagram"};

constexpr const char* panel_name(PanelKind kind) { return panel_names[static_cast<std::size_t>(kind)]; }

}  // namespace tolix::beam_view
