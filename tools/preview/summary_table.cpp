/*
 * Turns the results of a run into text: cells and counters as strings first, then aligned lines on
 * a stream. summary_table does the arithmetic and picks the number formats, and print_summary only
 * measures and pads what it returns. Most measured values pass through one formatter that drops
 * the minus from a rounded zero. Averages with nothing to average show a dash instead of dividing
 * by zero.
 */
#include "tools/preview/summary_table.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "tools/preview/shortest_number.h"

namespace tolix::preview {

namespace {

std::string formatted(const char* format, double v) {
    // The format must take exactly one double. Text beyond 63 characters is cut off, so formats
    // have to stay short. With "%.6f", -0.0000001 prints as "-0.000000" and leaves here as
    // "0.000000".
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, v);
    return unsigned_zero(buffer);
}

// Six decimals, or four significant digits with an exponent for lengths of 1000 and more.
std::string length_cell(double v) { return formatted(std::fabs(v) < 1e3 ? "%.6f" : "%.4g", v); }

const char* shape_name(BeamShape s) { return s == BeamShape::square ? "square" : "round"; }

}  // namespace

std::string unsigned_zero(std::string text) {
    // A minus before nothing but zeros (up to an exponent or a unit): not before 1..9, inf, nan.
    if (text.size() < 2 || text[0] != '-') {
        return text;
    }
    // Set once a 0 has been seen, so a minus followed by no digit at all is kept. "-0.0000 deg"
    // loses its sign, while "-0.0500 deg" returns at the 5. Stopping at an e keeps the digits of
    // an exponent from counting as part of the value.
    bool zero = false;
    for (std::size_t i = 1; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
        if ((text[i] >= '1' && text[i] <= '9') || text[i] == 'i' || text[i] == 'n') {
            return text;
        }
        zero = zero || text[i] == '0';
    }
    return zero ? text.substr(1) : text;
}

std::string index_kind(const PreviewOptions& o) {
    if (o.index_after < 0.0) {
        // Exact comparison is enough here, because settled makes a mirror's index by negating the
        // same double. Indices 1 and -1.5 give the second text.
        return o.index_after == -o.index_before ? "a mirror" : "opposite signs, not a plain mirror";
    }
    return "";
}

SummaryTable summary_table(const BeamRun& run) {
    SummaryTable t;
    t.header = {"facet", "rays", "share", "TIR", "mean deviation", "centroid x", "centroid y", "rms radius",
                "max radius"};
    const double total = static_cast<double>(run.rays);
    for (std::size_t k = 0; k < 4; ++k) {
        const FacetStats& s = run.facets[k];
        // Every row must end up with as many cells as the header, nine, because print_summary uses
        // one set of column widths for both.
        std::vector<std::string> row = {
            std::to_string(k + 1), std::to_string(s.hits),
            formatted("%.2f%%", total > 0.0 ? 100.0 * static_cast<double>(s.hits) / total : 0.0),
            std::to_string(s.internally_reflected)};
        // The deviation is averaged over the rays that left the surface, but the spot figures
        // below over those that reached the screen, so one can be a dash while the other is not.
        row.push_back(s.left > 0 ? formatted("%.4f deg", s.deviation_sum / static_cast<double>(s.left)) : "-");
        if (s.reached_screen > 0) {
            // Root of the mean squared radius: a sum of 0.08 over 200 rays gives sqrt(0.0004) =
            // 0.02.
            const double rms = std::sqrt(s.squared_radius_sum / static_cast<double>(s.reached_screen));
            for (const double v : {s.centroid_x, s.centroid_y, rms, s.max_radius}) {
                row.push_back(length_cell(v));
            }
        } else {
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
    const SurfaceAngles& a = run.options.angles;
    std::vector<std::string> lines;
    auto line = [&lines](const char* table, std::size_t entry, const std::string& name, double v) {
        // One place is held back for the terminator, which shortest_number does not write.
        char value[32];
        *shortest_number(value, value + sizeof value - 1, v) = '\0';
        char buffer[96];
        std::snprintf(buffer, sizeof buffer, "%s[%zu]  %-10s %s", table, entry, name.c_str(), value);
        lines.push_back(buffer);
    };
    // Reads four parameter names and eight extra names without checking the sizes, so the answers
    // must hold at least that many.
    for (std::size_t k = 0; k < 4; ++k) {
        line("param", k, answers.parameter_names[k], a.base_angle[k]);
    }
    for (std::size_t k = 0; k < 8; ++k) {
        // Extra entries count from 1 but the names from 0: k = 5 prints extra[6] with name 5 and
        // the cross tilt of facet 2.
        line("extra", k + 1, answers.extra_names[k], k < 4 ? a.base_offset[k] : a.cross_tilt[k - 4]);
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
    std::fprintf(out, "index before %g, after %g (the module's Index answer: %g)%s%s\n", o.index_before, o.index_after,
                 answers.index_answer, kind.empty() ? "" : ": ", kind.c_str());
}

void print_summary(std::FILE* out, const PreviewRun& run) {
    const BeamLayout& b = run.setup.beam;
    const Vec3 d = beam_direction(b);
    std::fprintf(out, "beam: %s, width %g, %d x %d grid, %lld rays, direction (%s, %s, %s)\n", shape_name(b.shape),
                 b.width, b.rays_across, b.rays_across, static_cast<long long>(run.beam.rays),
                 formatted("%.6f", d.x).c_str(), formatted("%.6f", d.y).c_str(), formatted("%.6f", d.z).c_str());
    std::fprintf(out, "screen: the plane z = %g\n\n", screen_z(run.setup));

    // Each column as wide as its widest cell, so that counts of any length stay aligned.
    const SummaryTable t = summary_table(run.beam);
    std::vector<std::size_t> width(t.header.size());
    for (std::size_t c = 0; c < t.header.size(); ++c) {
        width[c] = t.header[c].size();
        for (const auto& row : t.rows) {
            width[c] = std::max(width[c], row[c].size());
        }
    }
    auto line = [&](const std::vector<std::string>& cells) {
        std::string text;
        for (std::size_t c = 0; c < cells.size(); ++c) {
            // Right-aligns the cell, with two spaces between columns. The subtraction is unsigned
            // and cannot wrap, because the header and all rows were measured above; cells from
            // elsewhere must not be passed in.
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

}  // namespace tolix::preview
