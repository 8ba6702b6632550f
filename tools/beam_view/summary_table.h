// What tolix-preview prints: the surface's own answers, then a table per facet, the
// counters and the notes. The web page shows the same cells, formatted the same way.
#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "tools/beam_view/preview_run.h"

namespace tolix::beam_view {

using namespace kit;
using namespace beam;

struct SummaryTable {
    std::vector<std::string> header;             // the column titles
    std::vector<std::vector<std::string>> rows;  // one per facet, each cell as printed
    std::vector<std::pair<std::string, std::string>> counters;  // label, count
};

SummaryTable summary_table(const BeamRun& run);

// "a mirror", "opposite signs, not a plain mirror", or "" for a refracting surface.
std::string index_kind(const PreviewOptions& options);

// The twelve values as the host's table entries, one line each: "param[0]  Angle B1   10",
// the name as the module gives it, the value in the shortest form that reads back the same.
std::vector<std::string> table_entries(const PreviewRun& run);

void print_surface(std::FILE* out, const PreviewRun& run);
void print_summary(std::FILE* out, const PreviewRun& run);

}  // namespace tolix::beam_view
