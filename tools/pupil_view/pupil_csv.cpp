/*
 * Writes a whole run as one CSV text in long form, a single quantity to a row. pupil_csv() walks
 * the answer section by section, describes with a Place what the next values belong to, and hands
 * them to CsvText, which appends to one growing string after the header. The solver and tolerance
 * sections appear when the run holds them. Rows come out in the order of the calls, so moving a
 * block changes the output.
 */
#include "tools/pupil_view/pupil_csv.h"

#include <algorithm>
#include <cmath>

#include "tools/kit/number_text.h"
#include "tools/pupil_view/pupil_tables.h"

namespace tolix::pupil_view {

namespace {

using namespace tolix::pupils;

// Where a line belongs: its section and the facet, pair, wavelength or row it is about.
struct Place {
    // Places are filled by position, so the order of these fields matters to the callers: a row
    // that needs just the index must still spell out NAN for the wavelength.
    const char* section;
    int facet = 0;        // 0: none
    int other_facet = 0;
    double wavelength_um = NAN;
    long index = -1;      // -1: none
};

// A row has seven cells: section, facet, other facet, wavelength, index, quantity and value. The
// header's columns have to follow that order, so a new column needs a change both there and in
// start().
class CsvText {
public:
    CsvText() : text_(pupil_csv_header) {}

    // A value that is not finite leaves its cell empty but keeps the row, so the quantity is still
    // listed. A NaN share of facet 2 gives share,2,,,,share, with nothing after the last comma.
    void number(const Place& at, const char* quantity, double v) {
        start(at, quantity);
        if (std::isfinite(v)) {
            text_ += number_text::shortest(v);
        }
        text_ += '\n';
    }
    // The value is quoted because text may hold commas, and a quote inside it is doubled: a "b" is
    // written as "a ""b""".
    void words(const Place& at, const std::string& quantity, const std::string& v) {
        start(at, quantity.c_str());
        text_ += '"';
        for (char c : v) {
            text_ += c;
            if (c == '"') {
                text_ += '"';
            }
        }
        text_ += "\"\n";
    }
    // Moves the text out, so this has to be the last call on the object.
    std::string take() { return std::move(text_); }

private:
    // Writes the six cells before the value, with their commas even when a cell is empty, to keep
    // later cells in their columns. Section and quantity go out unquoted, so neither may contain a
    // comma, a quote or a line break.
    void start(const Place& at, const char* quantity) {
        text_ += at.section;
        text_ += ',';
        if (at.facet != 0) {
            text_ += std::to_string(at.facet);
        }
        text_ += ',';
        if (at.other_facet != 0) {
            text_ += std::to_string(at.other_facet);
        }
        text_ += ',';
        if (std::isfinite(at.wavelength_um)) {
            text_ += number_text::shortest(at.wavelength_um);
        }
        text_ += ',';
        // Zero is a real index, that of the first sweep point or draw, so the mark for none is
        // negative here, unlike the facets'.
        if (at.index >= 0) {
            text_ += std::to_string(at.index);
        }
        text_ += ',';
        text_ += quantity;
        text_ += ',';
    }
    std::string text_;
};

// A missing pupil gets a row with the reason first, and its number rows still follow, ray counts
// included.
void pupil_lines(CsvText& csv, const PupilImage& p) {
    const Place at{"pupil", p.facet, 0, p.wavelength_um};
    if (p.missing != MissingReason::none) {
        csv.words(at, "missing", missing_reason_name(p.missing));
    }
    // The counts are cast to double so that one table and one loop serve them and the measures.
    // The last entry, other_facet, is one of the lost counts, not the facet in a row's third cell.
    const std::pair<const char*, double> values[] = {
        {"centre_x_mm", p.centre_mm.x},     {"centre_y_mm", p.centre_mm.y},     {"centre_x_px", p.centre_px.x},
        {"centre_y_px", p.centre_px.y},     {"centroid_x_mm", p.centroid_mm.x}, {"centroid_y_mm", p.centroid_mm.y},
        {"centroid_x_px", p.centroid_px.x}, {"centroid_y_px", p.centroid_px.y}, {"diameter_mm", p.diameter_mm},
        {"diameter_px", p.diameter_px},     {"extent_x_mm", p.extent_mm.x},     {"extent_y_mm", p.extent_mm.y},
        {"rays", static_cast<double>(p.rays)},
        {"missed", static_cast<double>(p.lost.missed)},
        {"totally_reflected", static_cast<double>(p.lost.totally_reflected)},
        {"off_detector", static_cast<double>(p.lost.off_detector)},
        {"other_facet", static_cast<double>(p.lost.other_facet)},
    };
    for (const auto& [quantity, v] : values) {
        csv.number(at, quantity, v);
    }
}

}  // namespace

std::string pupil_csv(const PupilRun& run) {
    const BenchAnswer& a = run.answer;
    CsvText csv;
    for (const PupilImage& p : a.pupils.pupils) {
        pupil_lines(csv, p);
    }
    for (std::size_t w = 0; w < a.pupils.wavelengths_um.size(); ++w) {
        csv.number({"focus", 0, 0, a.pupils.wavelengths_um[w]}, "focus_from_apex_mm", a.pupils.focus_from_apex_mm[w]);
    }
    for (const PupilPair& s : a.pupils.separations) {
        const Place at{"separation", s.a, s.b, s.wavelength_um};
        csv.number(at, "centre_mm", s.centre_mm);
        csv.number(at, "centre_px", s.centre_px);
        csv.number(at, "gap_mm", s.gap_mm);
        csv.number(at, "gap_px", s.gap_px);
    }
    for (int k = 1; k <= 4; ++k) {
        csv.number({"band_motion", k}, "band_motion_px", a.pupils.band_motion_px[static_cast<std::size_t>(k - 1)]);
    }
    const Place layout{"layout"};
    csv.words(layout, "layout", layout_name(a.places.layout));
    csv.number(layout, "turn_deg", a.places.turn_deg);
    for (const PupilPlace& q : a.places.pupils) {
        const Place at{"layout", q.facet};
        csv.number(at, "facet_angle_deg", q.facet_angle_deg);
        csv.words(at, "facet_side", side_name(q.facet_angle_deg));
        csv.number(at, "detector_angle_deg", q.detector_angle_deg);
        csv.words(at, "detector_side", side_name(q.detector_angle_deg));
        csv.number(at, "sx_weight", q.sx_weight);
        csv.number(at, "sy_weight", q.sy_weight);
    }
    const ModulationResponse& m = a.modulation;
    for (int k = 1; k <= 4; ++k) {
        csv.number({"share", k}, "share", m.shares[static_cast<std::size_t>(k - 1)]);
    }
    for (std::size_t i = 0; i < m.sweep.size(); ++i) {
        const Place at{"sweep", 0, 0, NAN, static_cast<long>(i)};
        csv.number(at, "tip", m.sweep[i].tip);
        csv.number(at, "sx", m.sweep[i].sx);
        csv.number(at, "sy", m.sweep[i].sy);
    }
    const Place modulation{"modulation", 0, 0, m.wavelength_um};
    csv.number(modulation, "radius_lambda_over_d", m.radius_lambda_over_d);
    csv.number(modulation, "radius_mm", m.radius_mm);
    csv.number(modulation, "points", m.points);
    csv.number(modulation, "slope_x", m.slope_x);
    csv.number(modulation, "slope_y", m.slope_y);
    const Place simulator{"simulator", 0, 0, a.simulator.wavelength_um};
    csv.number(simulator, "pupil_diameter_px", a.simulator.pupil_diameter_px);
    csv.number(simulator, "separation_px", a.simulator.separation_px);
    csv.number(simulator, "modulation_lambda_over_d", a.simulator.modulation_lambda_over_d);
    if (a.solver) {
        const SolverAnswer& s = *a.solver;
        const Place solver{"solver", 0, 0, a.model.light.centre_um};
        if (const auto& target = s.asked.separation) {
            // "separation_asked_px", "neighbour_separation_asked_px", "gap_asked_px"
            std::string asked = separation_option(target->kind);
            std::replace(asked.begin(), asked.end(), '-', '_');
            // The joined name is a temporary that lives until the call returns, which is long
            // enough because number() copies its characters.
            csv.number(solver, (asked + "_asked_px").c_str(), target->px);
        }
        // A result that was not solved keeps its rows, with 0 in the solved one, so the numbers
        // beside it have to be read together with that flag.
        if (const auto& b = s.base_angle) {
            csv.number(solver, "base_angle_solved", b->solved ? 1.0 : 0.0);
            csv.number(solver, "base_angle_deg", b->base_angle_deg);
            csv.number(solver, "base_angle_separation_px", b->separation_px);
            csv.number(solver, "base_angle_thin_prism_deg", b->thin_prism_deg);
        }
        if (const auto& p = s.glass_pair) {
            csv.number(solver, "glass_pair_solved", p->solved ? 1.0 : 0.0);
            csv.number(solver, "glass_pair_base_angle_deg", p->base_angle_deg);
            csv.number(solver, "glass_pair_second_base_angle_deg", p->second_base_angle_deg);
            csv.number(solver, "glass_pair_separation_px", p->separation_px);
            csv.number(solver, "glass_pair_band_motion_px", p->band_motion_px);
            csv.number(solver, "glass_pair_thin_prism_deg", p->thin_prism_deg);
            csv.number(solver, "glass_pair_thin_prism_second_deg", p->thin_prism_second_deg);
        }
        if (const auto& b = s.base_angle) {
            csv.number(solver, "base_angle_target_px", b->target_px);
        }
        if (const auto& p = s.glass_pair) {
            csv.number(solver, "glass_pair_target_px", p->target_px);
        }
        // A focal length result is taken to imply that a pupil size was asked for, so pupil_px
        // must be set whenever focal_length is.
        if (const auto& f = s.focal_length) {
            csv.number(solver, "pupil_asked_px", *s.asked.pupil_px);
            csv.number(solver, "focal_length_solved", f->solved ? 1.0 : 0.0);
            csv.number(solver, "focal_length_mm", f->focal_length_mm);
            csv.number(solver, "focal_length_pupil_px", f->pupil_px);
            csv.number(solver, "focal_length_thin_lens_mm", f->thin_lens_mm);
        }
        csv.number(solver, "rounds", s.rounds);
        csv.number(solver, "angles_focal_length_mm", s.angles_focal_length_mm);
        csv.number(solver, "applied", s.applied ? 1.0 : 0.0);
        if (const auto& f = s.fit) {
            csv.number(solver, "fit_fits", f->fits ? 1.0 : 0.0);
            csv.number(solver, "fit_pupil_px", f->pupil_px);
            csv.number(solver, "fit_gap_px", f->gap_px);
            csv.number(solver, "fit_span_x_px", f->span_px.x);
            csv.number(solver, "fit_span_y_px", f->span_px.y);
        }
        for (const SolvedValue& v : s.solved) {
            // The option's own name serves as the quantity, so it has to be free of commas.
            csv.number({"solved"}, v.option.c_str(), v.value);
        }
    }
    if (a.tolerance) {
        const ToleranceReport& t = *a.tolerance;
        // The facet comes from the pupil's own entry while nominal_px is read by k, so the two
        // arrays must be in the same order.
        for (std::size_t k = 0; k < 4; ++k) {
            const Place at{"tolerance", t.pupils[k].facet};
            csv.number(at, "nominal_x_px", t.nominal_px[k].x);
            csv.number(at, "nominal_y_px", t.nominal_px[k].y);
            csv.number(at, "rms_px", t.pupils[k].rms_px);
            csv.number(at, "p95_px", t.pupils[k].p95_px);
            csv.number(at, "missing_draws", t.pupils[k].missing_draws);
        }
        for (const SeparationSpread& s : t.separations) {
            const Place at{"tolerance_separation", s.a, s.b};
            csv.number(at, "nominal_px", s.nominal_px);
            csv.number(at, "mean_px", s.mean_px);
            csv.number(at, "sd_px", s.sd_px);
            csv.number(at, "min_px", s.min_px);
            csv.number(at, "max_px", s.max_px);
        }
        // Here the facet is derived from the position, k + 1, and the index is the draw's number
        // within that pupil's list. Each list is walked by its own length.
        for (std::size_t k = 0; k < 4; ++k) {
            for (std::size_t d = 0; d < t.offsets_px[k].size(); ++d) {
                const Place at{"draw", static_cast<int>(k) + 1, 0, NAN, static_cast<long>(d)};
                csv.number(at, "offset_x_px", t.offsets_px[k][d].x);
                csv.number(at, "offset_y_px", t.offsets_px[k][d].y);
            }
        }
    }
    for (const BenchWarning& w : a.pupils.warnings) {
        // The other facet is passed on for an overlap alone; for other kinds it becomes 0 and the
        // cell stays empty, whatever the warning holds there.
        const Place at{"warning", w.facet, w.kind == WarningKind::pupils_overlap ? w.other_facet : 0, w.wavelength_um};
        csv.words(at, warning_kind_name(w.kind), warning_text(w));
    }
    return csv.take();
}

}  // namespace tolix::pupil_view
