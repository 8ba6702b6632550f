// What tolix-preview prints: the surface's own answers, then a table per facet.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "tools/preview/beam_trace.h"
#include "tools/preview/preview_options.h"

namespace tolix::preview {

// The answers of Describe, NameParameter and NameExtra, with the values in the tables.
struct SurfaceAnswers {
    std::string description;                  // Describe, item 0
    std::vector<std::string> parameter_names; // NameParameter 0..3
    std::vector<std::string> extra_names;     // NameExtra 1..8
    double index_answer;                      // Index
};

void print_surface(std::FILE* out, const SurfaceAnswers& answers, const PreviewOptions& options);
void print_summary(std::FILE* out, const BeamRun& run, const TraceSetup& setup);

}  // namespace tolix::preview
