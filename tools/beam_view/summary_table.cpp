/*
 * Turns a finished run into printed text. The facet table is built as strings first, so
 * print_summary has only to measure, align and write cells that are already formatted.
 * print_surface reports what the surface answered and print_summary what the trace found; both
 * read the same run, change nothing in it, and can be called in either order.
 */
#include "tools/beam_view/summary_table.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "tools/kit/number_text.h"

namespace tolix::beam_view {

namespace {

const char* shape_name(BeamShape s) { return s == BeamShape::square ? "square" : "round"; }

}  // namespace

std::string index_kind(const PreviewOptions& o) {
    if (o.index_after < 0.0) {
        // Negation is exact for doubles, so plain equality is enough: 1.5 before and -1.5 after is
        // a mirror, while 1 and -1.5 only have opposite signs.
        return o.index_after == -o.index_before ? "a mirror" : "opposite signs, not a plain mirror";
    }
    return "";
}

SummaryTable summary_table(const BeamRun& run) {
    SummaryTable t;
    t.header = {"facet", "rays", "share", "TIR", "mean deviation", "centroid x", "centroid y", "rms radius",
                "max radius"};
    // Converted once here so that the share below is a floating-point division; 25 hits of 200
    // rays give 12.5, where whole numbers would give 0. A run with no rays shows a share of 0
    // instead of dividing by zero.
    const double total = static_cast<double>(run.rays);
    for (std::size_t k = 0; k < 4; ++k) {
        const FacetStats& s = run.facets[k];
        std::vector<std::string> row = {
            std::to_string(k + 1), std::to_string(s.hits),
            number_text::percent(total > 0.0 ? 100.0 * static_cast<double>(s.hits) / total : 0.0),
            std::to_string(s.internally_reflected)};
        // The mean is taken over `left`, not over the hits, so the two columns have different
        // divisors. With none of them there is no mean, and the cell is a dash.
        row.push_back(s.left > 0 ? number_text::fixed(s.deviation_sum / static_cast<double>(s.left), 4) + " deg" : "-");
        if (s.reached_screen > 0) {
            // Root of the mean square: a sum of 0.5 over 200 rays is 0.0025, which gives a radius
            // of 0.05.
            const double rms = std::sqrt(s.squared_radius_sum / static_cast<double>(s.reached_screen));
            for (const double v : {s.centroid_x, s.centroid_y, rms, s.max_radius}) {
                row.push_back(number_text::table_length(v));
            }
        } else {
            // One dash for each of the four screen columns. The row must still come to nine cells,
            // because print_summary reads a cell for every column of the header.
            row.insert(row.end(), 4, "-");
        }
        t.rows.push_back(std::move(row));
    }
    t.counters = {{"missed (no facet, also after the retry)", std::to_string(run.missed)},
                  {"retries that hit", std::to_string(run.retried_hits)},
                  {"totally internally reflected", std::to_string(run.internally_reflected)},
                  {"left the surface away from the screen", std::to_string(run.away_from_screen)}};
    return t;
}

std::vector<std::string> table_entries(const PreviewRun& run) {
    const SurfaceAnswers& answers = run.answers;
    std::vector<std::string> lines;
    for (const HostEntry& e : host_entries(run.options)) {
        // Entries of "param" count from 0 and those of the other table from 1, hence the `i - 1`
        // for the second list: its entry 1 is extra_names[0]. An entry 0 there would wrap round to
        // a huge index.
        const auto i = static_cast<std::size_t>(e.entry);
        const std::string& name = e.table == "param" ? answers.parameter_names[i] : answers.extra_names[i - 1];
        // snprintf cuts a line at 95 characters and its terminator, so a long name shortens the
        // line and cannot run past the buffer.
        char buffer[96];
        std::snprintf(buffer, sizeof buffer, "%s[%d]  %-10s %s", e.table.c_str(), e.entry, name.c_str(),
                      number_text::shortest(e.value).c_str());
        lines.push_back(buffer);
    }
    return lines;
}

void print_surface(std::FILE* out, const PreviewRun& run) {
    const SurfaceAnswers& answers = run.answers;
    const PreviewOptions& o = run.options;
    std::fprintf(out, "surface: %s\n", answers.description.c_str());
    std::fprintf(out, "parameters, as the module names them:\n");
    for (const std::string& entry : table_entries(run)) {
        std::fprintf(out, "  %s\n", entry.c_str());
    }
    const std::string kind = index_kind(o);
    std::fprintf(out, "index before %s, after %s (the module's Index answer: %s)%s%s\n",
                 number_text::general(o.index_before).c_str(), number_text::general(o.index_after).c_str(),
                 number_text::general(answers.index_answer).c_str(), kind.empty() ? "" : ": ", kind.c_str());
}

void print_summary(std::FILE* out, const PreviewRun& run) {
    const BeamLayout& b = run.setup.beam;
    const Vec3 d = beam_direction(b);
    std::fprintf(out, "beam: %s, width %s, %d x %d grid, %s, direction (%s, %s, %s)\n", shape_name(b.shape),
                 number_text::general(b.width).c_str(), b.rays_across, b.rays_across,
                 number_text::count(run.beam.rays, "ray").c_str(),
                 number_text::fixed(d.x, 6).c_str(), number_text::fixed(d.y, 6).c_str(), number_text::fixed(d.z, 6).c_str());
    std::fprintf(out, "screen: the plane z = %s\n\n", number_text::general(screen_z(run.setup)).c_str());

    // Each column as wide as its widest cell, so that counts of any length stay aligned.
    const SummaryTable t = summary_table(run.beam);
    // Widths come from the same strings that are printed later, which is what lets the padding
    // below subtract sizes without going under zero.
    std::vector<std::size_t> width(t.header.size());
    for (std::size_t c = 0; c < t.header.size(); ++c) {
        width[c] = t.header[c].size();
        for (const auto& row : t.rows) {
            width[c] = std::max(width[c], row[c].size());
        }
    }
    // Right-aligns each cell, with two spaces between columns and none before the first. In the
    // "facet" column, 5 wide, the cell "1" gets four spaces in front.
    auto line = [&](const std::vector<std::string>& cells) {
        std::string text;
        for (std::size_t c = 0; c < cells.size(); ++c) {
            text += std::string(c == 0 ? 0 : 2, ' ') + std::string(width[c] - cells[c].size(), ' ') + cells[c];
        }
        std::fprintf(out, "%s\n", text.c_str());
    };
    line(t.header);
    for (const auto& row : t.rows) {
        line(row);
    }
    std::fprintf(out, "\n");
    for (const auto& [label, count] : t.counters) {
        std::fprintf(out, "%s: %s\n", label.c_str(), count.c_str());
    }
    for (const std::string& note : run.notes) {
        std::fprintf(out, "note: %s\n", note.c_str());
    }
}

}  // namespace tolix::beam_view
