// The command line of tolix-preview.
#pragma once

#include <optional>

#include "tools/preview/preview_options.h"

namespace tolix::preview {

struct ParsedCommandLine {
    std::optional<PreviewOptions> options;  // empty when the program should stop
    int exit_code;                          // what it should then return (0 after --help)
};

// Parses the command line; angles not given keep `surface_defaults`, the module's own
// Defaults answer. Prints --help to stdout and any error as one line on stderr.
ParsedCommandLine parse_command_line(int argc, char** argv, const SurfaceAngles& surface_defaults);

}  // namespace tolix::preview
