/*
 * Carries out one preview: settles the options, sets up the host, collects its answers, traces the
 * beam, samples the sag and writes notes on what may surprise the user. The host session is shared
 * by all these steps, so its angles and indices are set before anything else is asked of it. The
 * notes come last because they need the hit counts of the finished trace.
 */
#include "tools/beam_view/preview_run.h"

#include <cmath>
#include <cstddef>
#include <numbers>

#include "tools/kit/number_text.h"

namespace tolix::beam_view {

namespace {

// The ridges seen along z, in turn from ridge 1|2 to ridge 4|1: for four sectors side by
// side they go once round the apex counterclockwise. More than one turn, or a ridge seen
// end on, means that sectors overlap.
bool ridges_cross(const FacetGeometry& g) {
    // Adds up the counterclockwise angles from each ridge to the next. The fourth step leads back
    // to the first ridge, so the sum is a whole number of turns. Ridges at 0, 90, 180 and 270
    // degrees give 360; at 0, 180, 90 and 270 the steps are 180, 270, 180 and 90, which is 720, so
    // sectors overlap.
    double turn = 0.0;
    for (std::size_t k = 0; k < 4; ++k) {
        const Vec3 a = g.ridges[k];
        const Vec3 b = g.ridges[(k + 1) % 4];
        // A ridge along z has no direction in the plane, so no angle could be measured from it.
        if (std::hypot(a.x, a.y) == 0.0) {
            return true;
        }
        double step = std::atan2(a.x * b.y - a.y * b.x, a.x * b.x + a.y * b.y);
        // atan2 answers between -pi and pi; a step back or of zero is counted as the long way
        // round, which keeps each step above 0 and at most one full turn.
        if (step <= 0.0) {
            step += 2.0 * std::numbers::pi;
        }
        turn += step;
    }
    // The small margin absorbs rounding; the next possible sum is two full turns.
    return turn > 2.0 * std::numbers::pi * (1.0 + 1e-9);
}

std::vector<std::string> notes_for(const PreviewOptions& o, const TraceSetup& setup, const BeamRun& run) {
    std::vector<std::string> notes;
    std::vector<std::string> empty;
    for (std::size_t k = 0; k < 4; ++k) {
        if (run.facets[k].hits == 0) {
            empty.push_back(std::to_string(k + 1));
        }
    }
    if (empty.size() == 1) {
        notes.push_back("facet " + empty[0] + " gets no ray of the beam");
    } else if (!empty.empty()) {
        std::string list;
        // Facets 1, 2 and 4 become "1, 2 and 4".
        for (std::size_t i = 0; i < empty.size(); ++i) {
            list += (i == 0 ? "" : i + 1 == empty.size() ? " and " : ", ") + empty[i];
        }
        notes.push_back("facets " + list + " get no ray of the beam");
    }
    if (ridges_cross(setup.geometry)) {
        notes.push_back("the ridges cross: seen along z the four sectors overlap, and the first facet in the order "
                        "1 to 4 takes a ray that two could take");
    }
    // The exact comparison suits a mirror, since settled only flips the sign. An index after of
    // -1.5 behind 1.0 gets the note.
    if (o.index_after < 0.0 && o.index_after != -o.index_before) {
        notes.push_back("index after " + number_text::general(o.index_after) +
                        " has the opposite sign of index before " + number_text::general(o.index_before) + ": the rays are sent back, but not by the law of reflection; only "
                        "index after = -(index before) makes a plain mirror");
    }
    return notes;
}

}  // namespace

PreviewRun run_preview(HostSession& host, const PreviewOptions& given, const RayObserver& each_ray,
                       const RunProgress& progress) {
    PreviewRun run;
    run.options = settled(given);
    // Refers to the settled copy inside the result, so the caller gets back the very values the
    // run used.
    const PreviewOptions& o = run.options;
    host.set_angles(o.angles);
    host.set_indices(o.index_before, o.index_after);

    run.answers.description = host.describe(0);
    // Parameters count from 0 and extras from 1: four and eight names.
    for (int k = 0; k < 4; ++k) {
        run.answers.parameter_names.push_back(host.parameter_name(k));
    }
    for (int k = 1; k <= 8; ++k) {
        run.answers.extra_names.push_back(host.extra_name(k));
    }
    run.answers.index_answer = host.index_answer();

    // The sign of the index after, not the mirror flag, tells the trace that rays are sent back.
    run.setup = TraceSetup{o.beam, o.screen_distance, o.index_after < 0.0, facet_geometry(o.angles)};
    run.beam = trace_beam(host, run.setup, each_ray, progress);
    run.sag = sample_sag(host, o.beam, sag_cells);
    run.notes = notes_for(o, run.setup, run.beam);
    return run;
}

}  // namespace tolix::beam_view
