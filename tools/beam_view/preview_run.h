// One whole preview, as a host runs it: the angles and indices into the records, the
// module's description, names and index, the beam traced, the sag sampled, and the notes a
// designer should read. The command line and the web page both run exactly this, so a
// run from the same options makes the same calls and gets the same answers.
#pragma once

#include <string>
#include <vector>

#include "tools/beam/beam_trace.h"
#include "tools/beam/sag_map.h"
#include "tools/beam_view/preview_options.h"
#include "tools/kit/host_session.h"

namespace tolix::beam_view {

using namespace kit;
using namespace beam;

// Sag requests along each side of the sag map: 6,400 in all, cells of 5 pixels.
inline constexpr int sag_cells = 80;

// The answers of Describe, NameParameter and NameExtra, and the Index answer.
struct SurfaceAnswers {
    std::string description;                   // Describe, item 0
    std::vector<std::string> parameter_names;  // NameParameter 0..3
    std::vector<std::string> extra_names;      // NameExtra 1..8
    double index_answer;                       // Index
};

struct PreviewRun {
    PreviewOptions options;  // settled: a mirror's index after set
    SurfaceAnswers answers;
    TraceSetup setup;
    BeamRun beam;
    SagMap sag;
    std::vector<std::string> notes;  // what is unusual about this pyramid or these indices
};

PreviewRun run_preview(HostSession& host, const PreviewOptions& options, const RayObserver& each_ray,
                       const RunProgress& progress);

}  // namespace tolix::beam_view
