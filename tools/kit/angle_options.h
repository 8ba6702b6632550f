// The twelve angles as the views offer them: three kinds of four, each option named after the
// module's own name of its table entry ("Angle dB2" is angle-db2) and holding that entry.
// Every view and the pupil bench take their angle options from here; each view adds its group,
// its help and its slider.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "tools/kit/facet_geometry.h"
#include "tools/kit/option_table.h"

namespace tolix::kit {

struct AngleKind {
    const char* name;     // "b", "db", "dt": the options angle-b1 .. angle-dt4
    const char* label;    // "Angle B": the module's name of the entries, less the facet's number
    const char* summary;  // {k} is the facet's number
    std::array<double, 4> SurfaceAngles::*angles;
};

// In the module's order: the base angles, their offsets, the cross tilts.
inline constexpr std::array<AngleKind, 3> angle_kinds = {{
    {"b", "Angle B", "base angle, facet {k}", &SurfaceAngles::base_angle},
    {"db", "Angle dB", "base-angle offset, facet {k}", &SurfaceAngles::base_offset},
    {"dt", "Angle dT", "cross tilt, facet {k}", &SurfaceAngles::cross_tilt},
}};

// Facet k's (0 to 3) angle of the kind angle_kinds[kind] as an option: its name after the
// prefix ("second-angle-db2"), its label and summary, degrees, any finite number, and the
// entry of the host's tables it fills. No group, no help: the view adds them.
OptionInfo angle_option(std::size_t kind, std::size_t k, const std::string& prefix = "");

}  // namespace tolix::kit
