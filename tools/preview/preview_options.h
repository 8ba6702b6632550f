// The command line of tolix-preview.
#pragma once

#include <optional>
#include <string>

#include "tools/preview/beam.h"
#include "tools/preview/facet_geometry.h"

namespace tolix::preview {

struct PreviewOptions {
    SurfaceAngles angles;
    double index_before;
    double index_after;  // below zero: the surface is a mirror
    BeamLayout beam;
    double screen_distance;
    std::string output;    // the SVG picture
    std::string csv;       // every traced ray; empty for none
};

struct ParsedCommandLine {
    std::optional<PreviewOptions> options;  // empty when the program should stop
    int exit_code;                          // what it should then return (0 after --help)
};

// Parses the command line; angles not given keep `surface_defaults`, the module's own
// Defaults answer. Prints --help to stdout and any error as one line on stderr.
ParsedCommandLine parse_command_line(int argc, char** argv, const SurfaceAngles& surface_defaults);

}  // namespace tolix::preview
