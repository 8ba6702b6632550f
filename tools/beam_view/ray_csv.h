// Every traced ray as one line of comma-separated values.
//
// Columns: ray,row,column,start_x,start_y,start_z,result,facet,retried,hit_x,hit_y,hit_z,
// normal_x,normal_y,normal_z,path_length,dir_x,dir_y,dir_z,screen_x,screen_y,screen_z.
// result is the module's answer (0, the fail code for no facet, its negation for total
// internal reflection); facet is 0 for no facet. Fields that do not apply are empty: the
// hit for a miss, the screen point for a ray that never reaches the screen. The direction
// is as the module wrote it (for a mirror, the reversed mirror image); doubles are written
// in the shortest form that reads back to the same double, a zero without its sign.
#pragma once

#include <cstddef>

#include "tools/beam/beam_trace.h"

namespace tolix::beam_view {

using namespace kit;
using namespace beam;

// The first line: the columns' names, and a line break.
extern const char csv_header[];

// The longest line csv_line writes: 22 fields, none longer than 24 characters.
inline constexpr std::size_t csv_line_bytes = 22 * 26 + 2;

// Writes the ray's line, with its line break, at `out` (room for csv_line_bytes) and
// returns its end.
char* csv_line(char* out, const TracedRay& ray);

}  // namespace tolix::beam_view
