/*
 * Turns a finished BenchAnswer into nested Python dicts, lists and NumPy arrays. answer_object, at
 * the end, calls one builder per section of the answer. The builders get their numeric arrays from
 * filled, which walks the output in C order and asks a callable for each element by flat index; a
 * builder's main care is therefore to map that index back to wavelength, facet, pair or component.
 * Sections and values that are absent become None, so their keys stay in the dict. Numbers are
 * copied out of the answer. The code creates Python objects throughout, so the caller must hold
 * the GIL.
 */
#include "answer_objects.h"

#include <pybind11/numpy.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "option_rows.h"
#include "tools/pupil_view/pupil_tables.h"

namespace py = pybind11;

namespace tolix::python::pupils {

namespace {

using namespace tolix::pupils;

// A new array of this shape whose elements `at(i)` gives in C order.
template <class T, class At>
py::array_t<T> filled(std::vector<py::ssize_t> shape, At&& at) {
    // The new array is dense, in C order and not initialised, so the loop below has to write every
    // element through the raw pointer. A shape with a zero in it has size 0, and then `at` is not
    // called at all.
    py::array_t<T> a(shape);
    T* out = a.mutable_data();
    for (py::ssize_t i = 0; i < a.size(); ++i) {
        out[i] = at(static_cast<std::size_t>(i));
    }
    return a;
}

// Points as an (n, 2) array, or (outer..., 2) of them.
template <class Get>
py::array_t<double> points(std::vector<py::ssize_t> shape, Get&& point_at) {
    // The coordinate axis goes last, so flat element i is component i % 2 of point i / 2: element
    // 5 is the y of point 2. An empty shape becomes (2,), a single bare point. point_at runs twice
    // per point, once for x and once for y, so it must answer the same both times.
    shape.push_back(2);
    return filled<double>(shape, [&](std::size_t i) {
        const Point2 p = point_at(i / 2);
        return i % 2 == 0 ? p.x : p.y;
    });
}

template <std::size_t N>
py::array_t<double> numbers(const std::array<double, N>& v) {
    return filled<double>({static_cast<py::ssize_t>(N)}, [&](std::size_t i) { return v[i]; });
}

// An empty vector gives an array of length 0, not None.
py::array_t<double> numbers(const std::vector<double>& v) {
    return filled<double>({static_cast<py::ssize_t>(v.size())}, [&](std::size_t i) { return v[i]; });
}

// The flag alone decides, not whether the text is empty. The text argument is formed before the
// call in either case, so callers must be able to form it even when it goes unused.
py::object text_or_none(bool present, const std::string& text) {
    return present ? py::object(py::str(text)) : py::object(py::none());
}

py::list stack_objects(const BenchModel& m) {
    py::list stack;
    for (std::size_t i = 0; i < m.stack.size(); ++i) {
        const Surface& s = m.stack[i];
        // Asked for by index because the answer depends on the surface's place in the stack, whose
        // order the list keeps.
        const Medium before = medium_before(m.stack, i);
        py::dict d;
        d["kind"] = s.kind == SurfaceKind::pyramid ? "pyramid" : "flat";
        d["z_mm"] = s.z;
        d["before"] = medium_name(before);
        // Light leaves a mirror in the medium it came from, so "after" repeats "before" there and
        // s.after is not read.
        d["after"] = medium_name(s.mirror ? before : s.after);
        d["mirror"] = s.mirror;
        stack.append(d);
    }
    return stack;
}

// Lengths are copied without conversion; the keys add the unit that the struct's field names leave
// out.
py::dict layout_object(const BenchLayout& l) {
    py::dict d;
    d["pupil_z_mm"] = l.pupil_z;
    d["lens_z_mm"] = l.lens_z;
    d["detector_distance_mm"] = l.detector_distance;
    d["detector_z_mm"] = l.detector_z;
    d["paraxial_detector"] = l.paraxial_detector;
    d["travel_after"] = l.travel_after;
    d["aim_z_mm"] = l.aim_z;
    d["telecentric"] = l.telecentric;
    d["start_z_mm"] = l.start_z;
    return d;
}

// r.pupils is read as wavelength by wavelength, four images to each, so image f of wavelength k is
// at k * 4 + f: with k = 2 and f = 1, entry 9. That is also the C order of a (w, 4) array, so the
// flat index goes straight into p. Nothing here checks the length: r.pupils must hold at least
// four entries per wavelength.
py::dict pupil_objects(const PupilReport& r) {
    const std::vector<PupilImage>& p = r.pupils;
    const auto w = static_cast<py::ssize_t>(r.wavelengths_um.size());
    const std::vector<py::ssize_t> by_image{w, 4};
    // The three helpers differ in what they make: whole widens counts and facet numbers to 64-bit
    // integers, number gives doubles, and point adds an axis of two for x and y. The first two
    // take a callable rather than a member pointer, which lets them reach into nested fields such
    // as lost.missed.
    auto whole = [&](auto field) { return filled<std::int64_t>(by_image, [&](std::size_t i) { return field(p[i]); }); };
    auto number = [&](auto field) { return filled<double>(by_image, [&](std::size_t i) { return field(p[i]); }); };
    auto point = [&](Point2 PupilImage::*field) { return points(by_image, [&](std::size_t i) { return p[i].*field; }); };

    // An array of Python objects, since an element is either a string or None. It is filled by
    // item assignment, which keeps the reference counts right; filled copies plain values through
    // a raw pointer and would not serve here.
    py::array missing(py::dtype("O"), by_image);
    py::list outlines;
    for (py::ssize_t k = 0; k < w; ++k) {
        py::list of_wavelength;
        for (std::size_t f = 0; f < 4; ++f) {
            const PupilImage& image = p[static_cast<std::size_t>(k) * 4 + f];
            missing[py::make_tuple(k, f)] = text_or_none(image.missing != MissingReason::none,
                                                         missing_reason_name(image.missing));
            // Outlines may differ in length from image to image, so they are kept as nested lists,
            // [wavelength][facet], of separate (n, 2) arrays instead of one block. An image with
            // no outline points gives a (0, 2) array.
            const auto n = static_cast<py::ssize_t>(image.outline_mm.size());
            of_wavelength.append(points({n}, [&](std::size_t i) { return image.outline_mm[i]; }));
        }
        outlines.append(of_wavelength);
    }
    py::dict lost;
    lost["missed"] = whole([](const PupilImage& i) { return i.lost.missed; });
    lost["totally_reflected"] = whole([](const PupilImage& i) { return i.lost.totally_reflected; });
    lost["off_detector"] = whole([](const PupilImage& i) { return i.lost.off_detector; });
    lost["other_facet"] = whole([](const PupilImage& i) { return i.lost.other_facet; });

    py::dict d;
    d["facet"] = whole([](const PupilImage& i) { return i.facet; });
    d["wavelength_um"] = number([](const PupilImage& i) { return i.wavelength_um; });
    d["missing"] = missing;
    d["centre_mm"] = point(&PupilImage::centre_mm);
    d["centre_px"] = point(&PupilImage::centre_px);
    d["centroid_mm"] = point(&PupilImage::centroid_mm);
    d["centroid_px"] = point(&PupilImage::centroid_px);
    d["diameter_mm"] = number([](const PupilImage& i) { return i.diameter_mm; });
    d["diameter_px"] = number([](const PupilImage& i) { return i.diameter_px; });
    d["extent_mm"] = point(&PupilImage::extent_mm);
    d["rays"] = whole([](const PupilImage& i) { return i.rays; });
    d["lost"] = lost;
    d["outline_mm"] = outlines;
    return d;
}

// Four facets make 4 · 3 / 2 = 6 pairs, and r.separations must hold six entries for each
// wavelength, one wavelength after the other. As with the pupils, the flat index of a (w, 6) array
// is then the index of the pair.
py::dict separation_objects(const PupilReport& r) {
    const std::vector<PupilPair>& s = r.separations;
    const std::vector<py::ssize_t> by_pair{static_cast<py::ssize_t>(r.wavelengths_um.size()), 6};
    auto number = [&](double PupilPair::*field) {
        return filled<double>(by_pair, [&](std::size_t i) { return s[i].*field; });
    };
    py::dict d;
    // The last axis is the pair's two facets, a then b: element 13 is b of entry 6, the first pair
    // of the second wavelength.
    d["facets"] = filled<std::int64_t>({by_pair[0], 6, 2}, [&](std::size_t i) {
        return i % 2 == 0 ? s[i / 2].a : s[i / 2].b;
    });
    d["opposite"] = filled<bool>(by_pair, [&](std::size_t i) { return s[i].opposite; });
    d["wavelength_um"] = number(&PupilPair::wavelength_um);
    d["centre_mm"] = number(&PupilPair::centre_mm);
    d["centre_px"] = number(&PupilPair::centre_px);
    d["gap_mm"] = number(&PupilPair::gap_mm);
    d["gap_px"] = number(&PupilPair::gap_px);
    return d;
}

py::dict places_object(const PupilPlaces& p) {
    // One value per pupil in the order of p.pupils. The arrays and the two lists of side names
    // below share that order, so position k means the same pupil in all of them.
    const auto each = [&p](auto field) { return filled<double>({4}, [&](std::size_t k) { return field(p.pupils[k]); }); };
    py::list facet_sides;
    py::list detector_sides;
    for (const PupilPlace& q : p.pupils) {
        facet_sides.append(side_name(q.facet_angle_deg));
        detector_sides.append(side_name(q.detector_angle_deg));
    }
    py::dict pupils;
    pupils["facet"] = filled<std::int64_t>({4}, [&](std::size_t k) { return p.pupils[k].facet; });
    pupils["facet_angle_deg"] = each([](const PupilPlace& q) { return q.facet_angle_deg; });
    pupils["facet_side"] = facet_sides;
    pupils["detector_angle_deg"] = each([](const PupilPlace& q) { return q.detector_angle_deg; });
    pupils["detector_side"] = detector_sides;
    pupils["sx_weight"] = each([](const PupilPlace& q) { return q.sx_weight; });
    pupils["sy_weight"] = each([](const PupilPlace& q) { return q.sy_weight; });
    py::dict signals;
    signals["sx"] = signal_formula(p.layout, 'x', "-", "/sum");
    signals["sy"] = signal_formula(p.layout, 'y', "-", "/sum");
    py::dict d;
    d["layout"] = layout_name(p.layout);
    d["turn_deg"] = p.turn_deg;
    d["signals"] = signals;
    d["pupils"] = pupils;
    return d;
}

py::dict modulation_object(const ModulationResponse& m) {
    py::dict d;
    d["radius_lambda_over_d"] = m.radius_lambda_over_d;
    d["radius_mm"] = m.radius_mm;
    d["wavelength_um"] = m.wavelength_um;
    d["points"] = m.points;
    d["shares"] = numbers(m.shares);
    // One row per sweep step with the columns tip, sx, sy: element 7 is row 2, column 1, the sx of
    // the third step. A new column needs the 3 changed in the shape, the division and both
    // remainders together.
    d["sweep"] = filled<double>({static_cast<py::ssize_t>(m.sweep.size()), 3}, [&](std::size_t i) {
        const SweepRow& row = m.sweep[i / 3];
        return i % 3 == 0 ? row.tip : i % 3 == 1 ? row.sx : row.sy;
    });
    d["slope_x"] = m.slope_x;
    d["slope_y"] = m.slope_y;
    return d;
}

// The separation_px here is the same field that the benchmark's tolix_pupils_default_run returns.
py::dict simulator_object(const SimulatorNumbers& s) {
    py::dict d;
    d["wavelength_um"] = s.wavelength_um;
    d["pupil_diameter_px"] = s.pupil_diameter_px;
    d["separation_px"] = s.separation_px;
    d["modulation_lambda_over_d"] = s.modulation_lambda_over_d;
    return d;
}

// An empty string stands for no problem and becomes None, so a script can test the value directly.
py::object problem_object(const std::string& problem) { return text_or_none(!problem.empty(), problem); }

// Tests whether a value is present, not what it is: a stored 0.0 comes back as 0.0, not as None.
py::object number_or_none(const std::optional<double>& v) { return v ? py::object(py::float_(*v)) : py::none(); }

// Without a solver run the whole section is None. Otherwise base_angle, glass_pair, focal_length
// and fit each start as None and are replaced only when the solver holds that part, so a script
// finds the same keys whatever was asked.
py::object solver_object(const std::optional<SolverAnswer>& solver) {
    if (!solver) {
        return py::none();
    }
    const SolverAnswer& s = *solver;
    py::object base = py::none();
    if (s.base_angle) {
        const AngleSolution& a = *s.base_angle;
        py::dict d;
        // The numbers below are copied whatever this flag says, so a reader of the dict has to
        // look at "solved" and "problem" before using them.
        d["solved"] = a.solved;
        d["base_angle_deg"] = a.base_angle_deg;
        d["separation_px"] = a.separation_px;
        d["thin_prism_deg"] = a.thin_prism_deg;
        d["evaluations"] = a.evaluations;
        d["problem"] = problem_object(a.problem);
        d["target_px"] = a.target_px;
        base = std::move(d);
    }
    py::object pair = py::none();
    if (s.glass_pair) {
        const PairSolution& p = *s.glass_pair;
        py::dict d;
        d["solved"] = p.solved;
        d["base_angle_deg"] = p.base_angle_deg;
        d["second_base_angle_deg"] = p.second_base_angle_deg;
        d["separation_px"] = p.separation_px;
        d["band_motion_px"] = p.band_motion_px;
        d["thin_prism_deg"] = p.thin_prism_deg;
        d["thin_prism_second_deg"] = p.thin_prism_second_deg;
        d["evaluations"] = p.evaluations;
        d["problem"] = problem_object(p.problem);
        d["target_px"] = p.target_px;
        pair = std::move(d);
    }
    py::object focal = py::none();
    if (s.focal_length) {
        const FocalSolution& f = *s.focal_length;
        py::dict d;
        d["solved"] = f.solved;
        d["focal_length_mm"] = f.focal_length_mm;
        d["pupil_px"] = f.pupil_px;
        d["thin_lens_mm"] = f.thin_lens_mm;
        d["evaluations"] = f.evaluations;
        d["problem"] = problem_object(f.problem);
        focal = std::move(d);
    }
    py::object fit = py::none();
    if (s.fit) {
        py::dict d;
        d["fits"] = s.fit->fits;
        d["pupil_px"] = s.fit->pupil_px;
        d["gap_px"] = s.fit->gap_px;
        // With the empty shape this is a plain (2,) array, x then y.
        d["span_px"] = points({}, [&](std::size_t) { return s.fit->span_px; });
        fit = std::move(d);
    }
    py::dict solved;
    for (const SolvedValue& v : s.solved) {
        // Keyed by option name, so if an option occurred twice in s.solved the later value would
        // replace the earlier.
        solved[py::str(v.option)] = v.value;
    }
    const std::optional<SeparationTarget>& target = s.asked.separation;
    py::dict d;
    // Filled only for a target on opposite pupils; "target" and "target_px" below cover every
    // kind. A target of another kind at 40 px gives None here and 40.0 in "target_px", with
    // "target" naming the kind.
    d["separation_px"] = number_or_none(target && target->kind == SeparationKind::opposite
                                            ? std::optional<double>(target->px)
                                            : std::nullopt);
    d["base_angle"] = base;
    d["glass_pair"] = pair;
    d["target"] = target ? py::object(py::str(separation_option(target->kind))) : py::none();
    d["target_px"] = number_or_none(target ? std::optional<double>(target->px) : std::nullopt);
    d["pupil_px"] = number_or_none(s.asked.pupil_px);
    d["focal_length"] = focal;
    d["rounds"] = s.rounds;
    d["angles_focal_length_mm"] = s.angles_focal_length_mm;
    d["solved"] = solved;
    d["applied"] = s.applied;
    d["fit"] = fit;
    return d;
}

py::object tolerance_object(const std::optional<ToleranceReport>& report) {
    if (!report) {
        return py::none();
    }
    const ToleranceReport& t = *report;
    py::dict pupils;
    pupils["facet"] = filled<std::int64_t>({4}, [&](std::size_t k) { return t.pupils[k].facet; });
    pupils["nominal_px"] = points({4}, [&](std::size_t k) { return t.nominal_px[k]; });
    pupils["rms_px"] = filled<double>({4}, [&](std::size_t k) { return t.pupils[k].rms_px; });
    pupils["p95_px"] = filled<double>({4}, [&](std::size_t k) { return t.pupils[k].p95_px; });
    pupils["missing_draws"] = filled<std::int64_t>({4}, [&](std::size_t k) { return t.pupils[k].missing_draws; });

    const std::vector<SeparationSpread>& s = t.separations;
    // The number of pairs is taken from the report itself, unlike the fixed six per wavelength in
    // separation_objects.
    const auto pairs = static_cast<py::ssize_t>(s.size());
    auto spread = [&](double SeparationSpread::*field) {
        return filled<double>({pairs}, [&](std::size_t i) { return s[i].*field; });
    };
    py::dict separations;
    separations["facets"] = filled<std::int64_t>({pairs, 2}, [&](std::size_t i) {
        return i % 2 == 0 ? s[i / 2].a : s[i / 2].b;
    });
    separations["nominal_px"] = spread(&SeparationSpread::nominal_px);
    separations["mean_px"] = spread(&SeparationSpread::mean_px);
    separations["sd_px"] = spread(&SeparationSpread::sd_px);
    separations["min_px"] = spread(&SeparationSpread::min_px);
    separations["max_px"] = spread(&SeparationSpread::max_px);

    // Pupil 0's list sets the length for all four, so the other three must hold at least as many
    // offsets or the lookup below runs past their end.
    const auto draws = static_cast<py::ssize_t>(t.offsets_px[0].size());
    py::dict d;
    // The number asked for; "draws_done" beside it is the report's own count of draws made.
    d["draws"] = t.asked.draws;
    d["draws_done"] = t.draws_done;
    d["stopped"] = t.stopped;
    d["seed"] = t.asked.seed;
    d["sigma_base_angle_arcsec"] = t.asked.base_angle_sigma_arcsec;
    d["sigma_cross_tilt_arcsec"] = t.asked.cross_tilt_sigma_arcsec;
    d["sigma_focus_um"] = t.asked.focus_sigma_um;
    d["pupils"] = pupils;
    d["separations"] = separations;
    // points has already halved the flat index, so i counts whole offsets, pupil by pupil: with
    // 500 draws, i = 1203 is draw 203 of pupil 2. With no draws the array is empty and the
    // callable is not run, so the division by zero never happens.
    d["offsets_px"] = points({4, draws}, [&](std::size_t i) {
        return t.offsets_px[i / static_cast<std::size_t>(draws)][i % static_cast<std::size_t>(draws)];
    });
    return d;
}

// Each warning has the same keys whatever its kind. other_facet and reason are None for kinds they
// do not apply to, while the remaining numbers are copied as the warning holds them, so "kind"
// tells a reader which of them matter.
py::list warning_objects(const std::vector<BenchWarning>& warnings) {
    py::list list;
    for (const BenchWarning& w : warnings) {
        py::dict d;
        d["kind"] = warning_kind_name(w.kind);
        d["facet"] = w.facet;
        d["other_facet"] = w.kind == WarningKind::pupils_overlap ? py::object(py::int_(w.other_facet)) : py::none();
        d["wavelength_um"] = w.wavelength_um;
        d["rays"] = w.rays;
        d["gap_px"] = w.gap_px;
        d["reason"] = text_or_none(w.kind == WarningKind::facet_without_light, missing_reason_name(w.reason));
        d["text"] = pupil_view::warning_text(w);
        d["pupil_px"] = w.pupil_px;
        d["span_px"] = points({}, [&](std::size_t) { return w.span_px; });
        d["detector_px"] = points({}, [&](std::size_t) { return w.detector_px; });
        list.append(d);
    }
    return list;
}

}  // namespace

// The top-level keys are what scripts read, so renaming one breaks them. "solver" and "tolerance"
// are the two sections that may be None as a whole. The warnings are taken from the pupil report,
// while the stack and the centre wavelength come from the model.
py::dict answer_object(const std::string& description, const pupil_view::PupilViewOptions& options,
                       const BenchAnswer& a) {
    py::dict d;
    d["module"] = description;
    d["options"] = used_options(options);
    d["wavelengths_um"] = numbers(a.pupils.wavelengths_um);
    d["centre_wavelength_um"] = a.model.light.centre_um;
    d["focus_from_apex_mm"] = numbers(a.pupils.focus_from_apex_mm);
    d["stack"] = stack_objects(a.model);
    d["layout"] = layout_object(a.pupils.layout);
    d["pupils"] = pupil_objects(a.pupils);
    d["separations"] = separation_objects(a.pupils);
    d["band_motion_px"] = numbers(a.pupils.band_motion_px);
    d["sensor_layout"] = places_object(a.places);
    d["modulation"] = modulation_object(a.modulation);
    d["simulator"] = simulator_object(a.simulator);
    d["solver"] = solver_object(a.solver);
    d["tolerance"] = tolerance_object(a.tolerance);
    d["warnings"] = warning_objects(a.pupils.warnings);
    return d;
}

}  // namespace tolix::python::pupils
