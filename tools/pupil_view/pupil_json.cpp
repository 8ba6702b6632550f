/*
 * Turns a finished run into one JSON text by appending to a single Json writer. pupil_json walks
 * the run's answer in a fixed order and hands most nested parts to helpers, which take the writer
 * by reference and carry on where the text last ended. That writer is the state they share, so the
 * order of calls is the order of the output: a value has to follow its key, and a helper closes
 * the brackets it opens. The numbers come ready from the answer; the choices made here are which
 * fields are null and which are left out.
 */
#include "tools/pupil_view/pupil_json.h"

#include <cmath>

#include "tools/kit/json_writer.h"
#include "tools/kit/option_json.h"
#include "tools/pupil_view/pupil_tables.h"

namespace tolix::pupil_view {

namespace {

using namespace tolix::pupils;

// Both numbers go through Json::number with no test here, so a missing pupil's centre depends on
// number to write the null that stands for it.
void point(Json& j, Point2 p) { j.raw("[").number(p.x).raw(",").number(p.y).raw("]"); }

// v must point to at least n values. With n = 0 nothing is read and the result is an empty array.
void numbers(Json& j, const double* v, std::size_t n) {
    j.raw("[");
    for (std::size_t i = 0; i < n; ++i) {
        j.item().number(v[i]);
    }
    j.raw("]");
}

// Counts are 64-bit integers but are written as a double, which holds whole numbers exactly up to
// 2^53. Beyond that they round: 9007199254740993 would come out as 9007199254740992.
void whole(Json& j, std::int64_t v) { j.number(static_cast<double>(v)); }

void facets(Json& j, int a, int b) { j.raw("[").number(a).raw(",").number(b).raw("]"); }

void options_json(Json& j, const PupilViewOptions& o) {
    j.raw("{");
    // The option table decides what appears, so an option reaches the JSON through its row with
    // in_page set and needs no change here. Values are read from the options passed in; when a
    // solved design was applied, run_pupils has already put the solved values there.
    for (const Option<PupilViewOptions>& row : view_table().options) {
        if (row.info.in_page) {
            j.key(row.info.name.c_str());
            option_json(j, row.info.rule, row.read(o));
        }
    }
    j.raw("}");
}

void stack_json(Json& j, const BenchModel& m) {
    j.raw("[");
    for (std::size_t i = 0; i < m.stack.size(); ++i) {
        const Surface& s = m.stack[i];
        // Any kind other than pyramid is written as flat, so a further SurfaceKind would need a
        // case of its own here.
        j.item().raw("{").key("kind").string(s.kind == SurfaceKind::pyramid ? "pyramid" : "flat");
        j.key("z_mm").number(s.z).key("before").string(medium_name(medium_before(m.stack, i)));
        // Light that meets a mirror goes back into the medium it came from, so a mirror gets the
        // same name before and after, and its s.after is not read.
        j.key("after").string(s.mirror ? medium_name(medium_before(m.stack, i)) : medium_name(s.after));
        j.key("mirror").boolean(s.mirror).raw("}");
    }
    j.raw("]");
}

void layout_json(Json& j, const BenchLayout& l) {
    j.raw("{").key("pupil_z_mm").number(l.pupil_z).key("lens_z_mm").number(l.lens_z);
    j.key("detector_distance_mm").number(l.detector_distance).key("detector_z_mm").number(l.detector_z);
    j.key("paraxial_detector").boolean(l.paraxial_detector).key("travel_after").number(l.travel_after);
    j.key("aim_z_mm").number(l.aim_z).key("telecentric").boolean(l.telecentric).key("start_z_mm").number(l.start_z);
    j.raw("}");
}

void pupil_json_entry(Json& j, const PupilImage& p) {
    j.raw("{").key("facet").number(p.facet).key("wavelength_um").number(p.wavelength_um);
    // Null here means the pupil exists; otherwise this is the reason's name. The other fields are
    // written in both cases, so a reader should look at this one before using the centres or
    // diameters.
    j.key("missing");
    if (p.missing == MissingReason::none) {
        j.raw("null");
    } else {
        j.string(missing_reason_name(p.missing));
    }
    j.key("centre_mm");
    point(j, p.centre_mm);
    j.key("centre_px");
    point(j, p.centre_px);
    j.key("centroid_mm");
    point(j, p.centroid_mm);
    j.key("centroid_px");
    point(j, p.centroid_px);
    j.key("diameter_mm").number(p.diameter_mm).key("diameter_px").number(p.diameter_px);
    j.key("extent_mm");
    point(j, p.extent_mm);
    j.key("rays");
    whole(j, p.rays);
    j.key("lost").raw("{").key("missed");
    whole(j, p.lost.missed);
    j.key("totally_reflected");
    whole(j, p.lost.totally_reflected);
    j.key("off_detector");
    whole(j, p.lost.off_detector);
    j.key("other_facet");
    whole(j, p.lost.other_facet);
    j.raw("}").key("outline_mm").raw("[");
    // point writes no separator before its bracket, so item() has to come first for each corner. A
    // pupil without an outline gives an empty array.
    for (const Point2& q : p.outline_mm) {
        j.item();
        point(j, q);
    }
    j.raw("]}");
}

void places_json(Json& j, const PupilPlaces& p) {
    j.raw("{").key("layout").string(layout_name(p.layout)).key("turn_deg").number(p.turn_deg);
    j.key("signals").raw("{").key("sx").string(signal_formula(p.layout, 'x', "-", "/sum"));
    j.key("sy").string(signal_formula(p.layout, 'y', "-", "/sum")).raw("}");
    j.key("pupils").raw("[");
    for (const PupilPlace& q : p.pupils) {
        j.item().raw("{").key("facet").number(q.facet);
        // The side is named twice from two separate angles, once on the pyramid and once on the
        // detector, so facet_side and detector_side need not agree.
        j.key("facet_angle_deg").number(q.facet_angle_deg).key("facet_side").string(side_name(q.facet_angle_deg));
        j.key("detector_angle_deg").number(q.detector_angle_deg);
        j.key("detector_side").string(side_name(q.detector_angle_deg));
        j.key("sx_weight").number(q.sx_weight).key("sy_weight").number(q.sy_weight).raw("}");
    }
    j.raw("]}");
}

void modulation_json(Json& j, const ModulationResponse& m) {
    j.raw("{").key("radius_lambda_over_d").number(m.radius_lambda_over_d).key("radius_mm").number(m.radius_mm);
    j.key("wavelength_um").number(m.wavelength_um).key("points").number(m.points);
    j.key("shares");
    numbers(j, m.shares.data(), m.shares.size());
    j.key("sweep").raw("[");
    // A row is a bare array without keys, so its meaning rests on position alone: changing the
    // order of tip, sx and sy would still give valid JSON but swap the curves for its readers.
    for (const SweepRow& r : m.sweep) {
        j.item().raw("[").number(r.tip).raw(",").number(r.sx).raw(",").number(r.sy).raw("]");
    }
    j.raw("]").key("slope_x").number(m.slope_x).key("slope_y").number(m.slope_y).raw("}");
}

// Writes the key as well as the value, unlike number_or_null, so a caller must not write a key
// first. An empty text means there was no problem and becomes null, not an empty string.
void problem(Json& j, const std::string& text) {
    j.key("problem");
    if (text.empty()) {
        j.raw("null");
    } else {
        j.string(text);
    }
}

// Writes the value alone, so the caller has to write the key just before it. An optional that
// holds zero is still written as a number; an empty one gives null.
void number_or_null(Json& j, const std::optional<double>& v) {
    if (v) {
        j.number(*v);
    } else {
        j.raw("null");
    }
}

// The outer keys are the same whatever was asked, and a part without an answer is null. A part
// that is present still carries its own solved flag and problem text, so its presence alone does
// not mean success.
void solver_json(Json& j, const SolverAnswer& s) {
    const std::optional<SeparationTarget>& target = s.asked.separation;
    j.raw("{").key("separation_px");
    // separation_px is filled for a target between opposite pupils alone, while target and
    // target_px further down cover each kind. A target of 60 px between opposite pupils gives 60
    // in both; 60 px of another kind gives null here and 60 in target_px.
    number_or_null(j, target && target->kind == SeparationKind::opposite ? std::optional<double>(target->px)
                                                                         : std::nullopt);
    j.key("base_angle");
    if (!s.base_angle) {
        j.raw("null");
    } else {
        const AngleSolution& a = *s.base_angle;
        j.raw("{").key("solved").boolean(a.solved).key("base_angle_deg").number(a.base_angle_deg);
        j.key("separation_px").number(a.separation_px).key("thin_prism_deg").number(a.thin_prism_deg);
        j.key("evaluations").number(a.evaluations);
        problem(j, a.problem);
        j.key("target_px").number(a.target_px).raw("}");
    }
    j.key("glass_pair");
    if (!s.glass_pair) {
        j.raw("null");
    } else {
        const PairSolution& p = *s.glass_pair;
        j.raw("{").key("solved").boolean(p.solved).key("base_angle_deg").number(p.base_angle_deg);
        j.key("second_base_angle_deg").number(p.second_base_angle_deg).key("separation_px").number(p.separation_px);
        j.key("band_motion_px").number(p.band_motion_px).key("thin_prism_deg").number(p.thin_prism_deg);
        j.key("thin_prism_second_deg").number(p.thin_prism_second_deg).key("evaluations").number(p.evaluations);
        problem(j, p.problem);
        j.key("target_px").number(p.target_px).raw("}");
    }
    j.key("target");
    if (target) {
        j.string(separation_option(target->kind));
    } else {
        j.raw("null");
    }
    j.key("target_px");
    number_or_null(j, target ? std::optional<double>(target->px) : std::nullopt);
    j.key("pupil_px");
    number_or_null(j, s.asked.pupil_px);
    j.key("focal_length");
    if (!s.focal_length) {
        j.raw("null");
    } else {
        const FocalSolution& f = *s.focal_length;
        j.raw("{").key("solved").boolean(f.solved).key("focal_length_mm").number(f.focal_length_mm);
        j.key("pupil_px").number(f.pupil_px).key("thin_lens_mm").number(f.thin_lens_mm);
        j.key("evaluations").number(f.evaluations);
        problem(j, f.problem);
        j.raw("}");
    }
    j.key("rounds").number(s.rounds).key("angles_focal_length_mm").number(s.angles_focal_length_mm);
    j.key("solved").raw("{");
    // The keys are the option names held in the answer, not a fixed list, so the object is empty
    // when no value was solved.
    for (const SolvedValue& v : s.solved) {
        j.key(v.option.c_str()).number(v.value);
    }
    j.raw("}").key("applied").boolean(s.applied).key("fit");
    if (!s.fit) {
        j.raw("null");
    } else {
        const DesignFit& f = *s.fit;
        j.raw("{").key("fits").boolean(f.fits).key("pupil_px").number(f.pupil_px).key("gap_px").number(f.gap_px);
        j.key("span_px");
        point(j, f.span_px);
        j.raw("}");
    }
    j.raw("}");
}

void tolerance_json(Json& j, const ToleranceReport& t) {
    // draws is the number asked for and draws_done the number finished. A Monte Carlo that is
    // stopped keeps what it has, so statistics should be weighed by draws_done.
    j.raw("{").key("draws").number(t.asked.draws).key("draws_done").number(t.draws_done);
    j.key("stopped").boolean(t.stopped).key("seed").number(t.asked.seed);
    j.key("sigma_base_angle_arcsec").number(t.asked.base_angle_sigma_arcsec);
    j.key("sigma_cross_tilt_arcsec").number(t.asked.cross_tilt_sigma_arcsec);
    j.key("sigma_focus_um").number(t.asked.focus_sigma_um);
    j.key("pupils").raw("[");
    // The spread and the nominal place are matched by index, while the facet number comes from the
    // spread alone. Both arrays must therefore hold the four pupils in the same order, or a
    // nominal place would appear under the wrong facet.
    for (std::size_t k = 0; k < 4; ++k) {
        const PupilTolerance& p = t.pupils[k];
        j.item().raw("{").key("facet").number(p.facet).key("nominal_px");
        point(j, t.nominal_px[k]);
        j.key("rms_px").number(p.rms_px).key("p95_px").number(p.p95_px).key("missing_draws").number(p.missing_draws);
        j.raw("}");
    }
    j.raw("]").key("separations").raw("[");
    for (const SeparationSpread& s : t.separations) {
        j.item().raw("{").key("facets");
        facets(j, s.a, s.b);
        j.key("nominal_px").number(s.nominal_px).key("mean_px").number(s.mean_px).key("sd_px").number(s.sd_px);
        j.key("min_px").number(s.min_px).key("max_px").number(s.max_px).raw("}");
    }
    j.raw("]").key("offsets_px").raw("[");
    // The nesting is list, draw, then [x, y]. Each level calls item() before its own bracket, and
    // a list without draws stays in place as an empty array, so the positions of the others do not
    // shift.
    for (const std::vector<Point2>& offsets : t.offsets_px) {
        j.item().raw("[");
        for (const Point2& p : offsets) {
            j.item();
            point(j, p);
        }
        j.raw("]");
    }
    j.raw("]}");
}

void warning_json(Json& j, const BenchWarning& w) {
    j.raw("{").key("kind").string(warning_kind_name(w.kind)).key("facet").number(w.facet);
    j.key("other_facet");
    // A second facet has a meaning for an overlap alone. For other kinds null is written, so that
    // a number left in the struct is not taken for a facet.
    if (w.kind == WarningKind::pupils_overlap) {
        j.number(w.other_facet);
    } else {
        j.raw("null");
    }
    j.key("wavelength_um").number(w.wavelength_um).key("rays");
    whole(j, w.rays);
    j.key("gap_px").number(w.gap_px).key("reason");
    // The reason follows the same rule, for a facet without light. The remaining fields are
    // written for each kind as they stand, so a reader has to choose by kind which of them to use.
    if (w.kind == WarningKind::facet_without_light) {
        j.string(missing_reason_name(w.reason));
    } else {
        j.raw("null");
    }
    j.key("pupil_px").number(w.pupil_px).key("span_px");
    point(j, w.span_px);
    j.key("detector_px");
    point(j, w.detector_px);
    j.key("text").string(warning_text(w)).raw("}");
}

}  // namespace

std::string pupil_json(const PupilRun& run) {
    const BenchAnswer& a = run.answer;
    Json j;
    j.raw("{").key("module").string(run.description).key("options");
    options_json(j, run.options);
    j.key("wavelengths_um");
    numbers(j, a.pupils.wavelengths_um.data(), a.pupils.wavelengths_um.size());
    j.key("centre_wavelength_um").number(a.model.light.centre_um);
    j.key("focus_from_apex_mm");
    numbers(j, a.pupils.focus_from_apex_mm.data(), a.pupils.focus_from_apex_mm.size());
    j.key("stack");
    stack_json(j, a.model);
    j.key("layout");
    layout_json(j, a.pupils.layout);
    j.key("pupils").raw("[");
    for (const PupilImage& p : a.pupils.pupils) {
        j.item();
        pupil_json_entry(j, p);
    }
    j.raw("]").key("separations").raw("[");
    for (const PupilPair& s : a.pupils.separations) {
        j.item().raw("{").key("facets");
        facets(j, s.a, s.b);
        j.key("opposite").boolean(s.opposite).key("wavelength_um").number(s.wavelength_um);
        j.key("centre_mm").number(s.centre_mm).key("centre_px").number(s.centre_px);
        j.key("gap_mm").number(s.gap_mm).key("gap_px").number(s.gap_px).raw("}");
    }
    j.raw("]").key("band_motion_px");
    // The count is fixed at four, one per facet, and not taken from the container, so
    // band_motion_px must hold at least four values.
    numbers(j, a.pupils.band_motion_px.data(), 4);
    j.key("sensor_layout");
    places_json(j, a.places);
    j.key("modulation");
    modulation_json(j, a.modulation);
    const SimulatorNumbers& s = a.simulator;
    j.key("simulator").raw("{").key("wavelength_um").number(s.wavelength_um);
    j.key("pupil_diameter_px").number(s.pupil_diameter_px).key("separation_px").number(s.separation_px);
    j.key("modulation_lambda_over_d").number(s.modulation_lambda_over_d).raw("}");
    // Without a solver or tolerance answer the key itself is left out, not set to null, so a
    // reader has to test whether it is there. This differs from the parts inside the solver
    // object, which are null.
    if (a.solver) {
        j.key("solver");
        solver_json(j, *a.solver);
    }
    if (a.tolerance) {
        j.key("tolerance");
        tolerance_json(j, *a.tolerance);
    }
    j.key("warnings").raw("[");
    for (const BenchWarning& w : a.pupils.warnings) {
        j.item();
        warning_json(j, w);
    }
    j.raw("]}");
    j.raw("\n");
    return std::move(j.text());
}

}  // namespace tolix::pupil_view
