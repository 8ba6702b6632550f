/*
 * Turns pupil options into a checked BenchModel and works out where its pupil, lens and detector
 * stand. checked_model checks the options, fills in the light, stack, camera and solver targets,
 * then tests the result; the first problem found ends the work and names the option to blame.
 * bench_model takes the same path but throws the problem. check_model can also be called on a
 * model by itself, and it passes the stack before it asks bench_layout for positions, because the
 * layout relies on a stack that is not empty and holds a pyramid face.
 */
#include "tools/pupils/bench_model.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace tolix::pupils {

namespace {

// Gives stack.size() when there is no pyramid face. stack_problem refuses such a stack;
// reduced_apex_z must not be given that result, as it would read past the end.
std::size_t first_pyramid_of(const std::vector<Surface>& stack) {
    for (std::size_t i = 0; i < stack.size(); ++i) {
        if (stack[i].kind == SurfaceKind::pyramid) {
            return i;
        }
    }
    return stack.size();
}

// A mirror sends light back into the medium it came from, so its own after field is not used. The
// call goes back and forth with medium_before until it meets a surface that is no mirror, or the
// air before surface 0.
Medium medium_after(const std::vector<Surface>& stack, std::size_t i) {
    return stack[i].mirror ? medium_before(stack, i) : stack[i].after;
}

std::string surface_label(std::size_t i) { return "surface " + std::to_string(i + 1); }

// Where the first pyramid face's apex stands at lambda_um in air's lengths: the first
// surface's z, then each stretch of glass in front of the apex as its length over its index.
double reduced_apex_z(const std::vector<Surface>& stack, std::size_t first, double lambda_um) {
    // With a flat at z = -6, the apex at 0 and an index of 1.5 between them, this gives -6 + 6 /
    // 1.5 = -2. When the pyramid comes first the loop does not run, and the result is the same at
    // every wavelength.
    double z = stack.front().z;
    for (std::size_t i = 0; i < first; ++i) {
        z += (stack[i + 1].z - stack[i].z) / std::fabs(index_after(stack, i, lambda_um));
    }
    return z;
}

// A telecentric beam's rays start this far before the first surface (or its aim, if nearer
// the light's start): where they start changes nothing but the side view's picture.
constexpr double telecentric_lead = 10.0;

std::optional<OptionProblem> stack_problem(const std::vector<Surface>& stack) {
    // Must come first: the tests below, and the layout after them, read surfaces without asking
    // whether there are any.
    if (stack.empty() || stack.size() > max_surfaces) {
        return OptionProblem{"stack", "a stack holds 1 to " + std::to_string(max_surfaces) + " surfaces, not " +
                                          std::to_string(stack.size())};
    }
    const std::size_t first = first_pyramid_of(stack);
    if (first == stack.size()) {
        return OptionProblem{"stack", "the stack holds no pyramid face"};
    }
    // The direction of the light along z: +1 at the start, turned round by each mirror.
    double travel = 1.0;
    for (std::size_t i = 0; i < stack.size(); ++i) {
        const Surface& s = stack[i];
        // Tested before the order of the surfaces, so that a NaN is reported as a bad position and
        // not as a wrong order.
        if (!std::isfinite(s.z)) {
            return OptionProblem{"stack", surface_label(i) + " stands at z = " + shown_number(s.z)};
        }
        if (s.kind == SurfaceKind::flat && s.mirror) {
            return OptionProblem{"stack", surface_label(i) + " is a flat face: only a pyramid face reflects here"};
        }
        // A mirror needs no index after it. A named glass passes here because its index depends on
        // the wavelength; range_problem tests that when the model comes from options.
        if (!s.mirror && s.after.glass == nullptr && !(std::isfinite(s.after.fixed_index) && s.after.fixed_index > 0.0)) {
            return OptionProblem{"stack", surface_label(i) + ": the index after it must be a finite number greater than 0, not " +
                                              shown_number(s.after.fixed_index)};
        }
        // Multiplying by the direction lets one test serve both ways. Flat at -5, mirror at 0,
        // flat at -5 gives 5 * 1 and then -5 * -1, both above 0. Two surfaces at the same z give 0
        // and are refused.
        if (i > 0 && !((s.z - stack[i - 1].z) * travel > 0.0)) {
            return OptionProblem{"stack", surface_label(i) + " at z = " + shown_number(s.z) + " does not lie beyond " +
                                              surface_label(i - 1) + " at z = " + shown_number(stack[i - 1].z) +
                                              " along the light: the surfaces are out of order"};
        }
        if (s.kind == SurfaceKind::pyramid && travel < 0.0) {
            return OptionProblem{"stack", surface_label(i) + " is a pyramid face met by light travelling towards -z; "
                                              "its facets face +z"};
        }
        // Turned only after this surface's own tests, which concern the light that arrives at it.
        if (s.mirror) {
            travel = -travel;
        }
    }
    return std::nullopt;
}

}  // namespace

// How far the focus set for the centre wavelength lies beyond the apex at lambda_um, in air's
// lengths; zero at the centre wavelength itself. With 6 of glass in front, index 1.5 at the centre
// and 1.6 here, it is (-6 + 4) - (-6 + 3.75) = 0.25. The light's own focus offset is not added.
double focus_from_apex(const BenchModel& m, double lambda_um) {
    const std::size_t first = first_pyramid_of(m.stack);
    return reduced_apex_z(m.stack, first, m.light.centre_um) - reduced_apex_z(m.stack, first, lambda_um);
}

Medium medium_before(const std::vector<Surface>& stack, std::size_t i) {
    return i == 0 ? Medium::air() : medium_after(stack, i - 1);
}

// The minus sign after a mirror is the usual optical convention that lets the law of refraction
// also describe reflection. Code that needs a length takes the absolute value first.
double index_after(const std::vector<Surface>& stack, std::size_t i, double lambda_um) {
    const double n = index_at(medium_after(stack, i), lambda_um);
    return stack[i].mirror ? -n : n;
}

namespace {

// The medium after a face of the named glass, or of a fixed index or a fit of its own
// instead (options_problem has seen that a fit comes with its range). A glass of its own is
// named after the option that gives it.
std::variant<Medium, OptionProblem> medium_of(const std::string& name, const std::optional<double>& index,
                                              const std::optional<SellmeierFit>& fit,
                                              const std::optional<WavelengthRange>& range, const char* glass_option,
                                              const char* fit_option) {
    // A fixed index wins over a fit, and a fit over the name, which is then not looked up at all.
    if (index) {
        return Medium::of_index(*index);
    }
    if (fit && range) {
        // The glass takes its option's name, so range_problem can later use that name as the
        // option to blame.
        return Medium::of_own_glass(Glass{fit_option, fit->b, fit->c, range->min_um, range->max_um, NAN});
    }
    if (const Glass* g = find_glass(name)) {
        return Medium::of_glass(*g);
    }
    return OptionProblem{glass_option, "no glass is called '" + name + "': the table holds " + glass_names()};
}

// The surfaces the preset makes of the glasses, the thicknesses and the angles.
std::variant<std::vector<Surface>, OptionProblem> stack_of(const PupilOptions& o) {
    // Every preset puts its first pyramid face at z = 0; the other surfaces are placed from there
    // by the thicknesses.
    const auto pyramid = [](double z, Medium after, const SurfaceAngles& angles, bool mirror) {
        return Surface{SurfaceKind::pyramid, z, after, mirror, angles};
    };
    const auto flat = [](double z, Medium after) { return Surface{SurfaceKind::flat, z, after, false, {}}; };
    const double t = o.thickness;
    // Light reflected at the first face never enters glass, so this returns before any glass is
    // looked up, and an unknown name raises no problem here.
    if (o.preset == Preset::apex_first && o.mirror) {
        return std::vector<Surface>{pyramid(0.0, Medium::air(), o.angles, true)};
    }
    const auto glass = medium_of(o.glass, o.glass_index, o.glass_sellmeier, o.glass_range, "glass", "glass-sellmeier");
    if (const OptionProblem* p = std::get_if<OptionProblem>(&glass)) {
        return *p;
    }
    const Medium first = std::get<Medium>(glass);
    switch (o.preset) {
    case Preset::apex_first:
        return std::vector<Surface>{pyramid(0.0, first, o.angles, false), flat(t, Medium::air())};
    case Preset::flat_first:
        if (o.mirror) {
            // In through the flat face, back from the pyramid, out through the flat face again.
            return std::vector<Surface>{flat(-t, first), pyramid(0.0, first, o.angles, true), flat(-t, Medium::air())};
        }
        return std::vector<Surface>{flat(-t, first), pyramid(0.0, Medium::air(), o.angles, false)};
    // The second glass is looked up only here, so the other presets ignore its options.
    case Preset::two_glasses: {
        const auto glass_b =
            medium_of(o.glass_b, o.glass_b_index, o.glass_b_sellmeier, o.glass_b_range, "glass-b", "glass-b-sellmeier");
        if (const OptionProblem* p = std::get_if<OptionProblem>(&glass_b)) {
            return *p;
        }
        // Thicknesses add up along the light: 4 and then 3 put the surfaces at 0, 4 and 7.
        return std::vector<Surface>{pyramid(0.0, first, o.angles, o.mirror),
                                    pyramid(t, std::get<Medium>(glass_b), o.second_angles, false),
                                    flat(t + o.second_thickness, Medium::air())};
    }
    }
    // Reached only when preset holds a value that is none of the cases above.
    return OptionProblem{"preset", "no such preset"};
}

// Every wavelength inside the range of every glass the light passes.
std::optional<OptionProblem> range_problem(const PupilOptions& o, const BenchModel& model) {
    // Blames the option the wavelengths came from: a single wavelength when one was given,
    // otherwise the band.
    const char* option = o.wavelength_um ? "wavelength" : "band";
    std::vector<Medium> media;
    for (const Surface& s : model.stack) {
        media.push_back(s.after);
    }
    for (const Medium& m : media) {
        // A fixed index has no range to leave.
        if (m.glass == nullptr) {
            continue;
        }
        std::vector<double> at = model.light.wavelengths_um;
        at.push_back(model.light.centre_um);  // the reduced thicknesses and the solvers' wavelength
        for (double w : at) {
            // The range is tested before the index is worked out, so a wavelength outside it is
            // reported as such and not as a bad fit.
            if (!holds_at(m, w)) {
                return OptionProblem{option, shown_number(w) + " µm lies outside the range of " + std::string(m.glass->name) +
                                                 ", " + shown_number(m.glass->min_um) + " to " + shown_number(m.glass->max_um) + " µm"};
            }
            // A fit of one's own may hold a pole or a negative n² inside its range: it is
            // refused by its option, at the wavelength where it gives no index.
            const double n = index_at(m, w);
            if (m.own_glass && !(std::isfinite(n) && n > 0.0)) {
                // For a glass of one's own, the name is the option that gave the fit.
                return OptionProblem{std::string(m.glass->name), "its fit gives no real index at " + shown_number(w) +
                                                                     " µm: n² = " + shown_number(sellmeier_n_squared(*m.glass, w))};
            }
        }
    }
    return std::nullopt;
}

std::string px_text(double v) { return shown_number(v) + " px"; }

// A pupil size asked for that the detector cannot hold, alone or with the distance asked
// between the pupils. Four pupils P pixels across whose neighbouring centres stand S apart
// span at least S + P pixels each way: in the 2 x 2 square, and any other layout of the
// same square of centres spans more.
std::optional<OptionProblem> fit_problem(const SolverTargets& t, const Detector& d) {
    // Without a pupil size there is no span to work out, so a separation alone is not tested here.
    if (!t.pupil_px) {
        return std::nullopt;
    }
    const double pupil = *t.pupil_px;
    const std::string detector = std::to_string(d.pixels_x) + " \u00d7 " + std::to_string(d.pixels_y);
    // The layout may be turned either way, so the shorter side of the detector sets the limit.
    const double narrower = std::min(d.pixels_x, d.pixels_y);
    if (pupil > narrower) {
        return OptionProblem{"pupil-pixels", "pupils " + px_text(pupil) + " across cannot fit the detector's " +
                                                 detector + " pixels (detector-pixels)"};
    }
    if (!t.separation) {
        return std::nullopt;
    }
    const SeparationTarget& asked = *t.separation;
    // Taken as the distance between neighbouring centres unless the kind says otherwise.
    double neighbours = asked.px;
    if (asked.kind == SeparationKind::opposite) {
        // Opposite centres lie on the square's diagonal: 100 px across it is about 70.7 px along a
        // side.
        neighbours = asked.px / std::sqrt(2.0);
    } else if (asked.kind == SeparationKind::gap) {
        // A gap runs from edge to edge, so one pupil width is added: 40 px pupils with a gap of 10
        // have centres 50 apart. A negative gap lets pupils overlap, but at -40 the centres would
        // coincide, and that is refused.
        neighbours = pupil + asked.px;
        if (!(neighbours > 0.0)) {
            return OptionProblem{"gap", "a gap of " + px_text(asked.px) + " between pupils " + px_text(pupil) +
                                            " across puts neighbouring centres " + px_text(neighbours) +
                                            " apart: take a gap above " + px_text(-pupil)};
        }
    }
    // Half a pupil sticks out beyond the centres at each end: centres 50 apart and pupils of 40
    // span 90 px.
    const double span = neighbours + pupil;
    if (span > narrower) {
        return OptionProblem{separation_option(asked.kind),
                             "pupils " + px_text(pupil) + " across with neighbouring centres " + px_text(neighbours) +
                                 " apart span at least " + px_text(span) +
                                 " each way (in a 2 \u00d7 2 square, the least of any layout): more than the "
                                 "detector's " + detector + " pixels (detector-pixels)"};
    }
    return std::nullopt;
}

}  // namespace

// The order matters: options_problem comes first because the steps after it rely on what it has
// seen, such as a fit coming with its range.
std::variant<BenchModel, OptionProblem> checked_model(const PupilOptions& o) {
    if (auto p = options_problem(o)) {
        return *p;
    }
    BenchModel m;
    // The pupil's distance, when given, makes its diameter: N = P / D.
    const double distance = o.pupil_distance ? *o.pupil_distance : o.f_number * o.pupil_diameter;
    // At F/20 a distance of 100 gives a diameter of 5, and without a distance a diameter of 5
    // gives 100. An infinite distance makes the diameter infinite too, which check_model accepts
    // for a telecentric beam.
    const double diameter = o.pupil_distance ? *o.pupil_distance / o.f_number : o.pupil_diameter;
    m.light = {o.f_number,   diameter, distance, o.telescope_diameter_m, o.pupil_rays, bench_wavelengths(o),
               centre_wavelength(o), o.focus_offset};
    auto stack = stack_of(o);
    if (const OptionProblem* p = std::get_if<OptionProblem>(&stack)) {
        return *p;
    }
    // Moves the surfaces out of the variant, so stack must not be read after this.
    m.stack = std::move(std::get<std::vector<Surface>>(stack));
    m.layout = o.layout;
    m.turn_deg = o.turn_deg.value_or(layout_turn_deg(o.layout));
    m.camera = {o.lens_focal_length, o.lens_distance, o.detector_distance};
    m.detector = {o.pixel, o.detector_pixels_x, o.detector_pixels_y};
    m.modulation = {o.modulation, o.modulation_points, o.sweep_tips};
    m.solver = {o.pupil_px, separation_target(o)};
    if (auto p = fit_problem(m.solver, m.detector)) {
        return *p;
    }
    // Left empty when no tolerance run is asked for.
    if (o.tolerance) {
        m.tolerance = ToleranceDraws{o.draws, o.seed, o.base_angle_sigma_arcsec, o.cross_tilt_sigma_arcsec,
                                     o.focus_sigma_um};
    }
    // Comes before check_model, whose layout works out indices at the centre wavelength: those
    // mean something only inside each glass's range.
    if (auto p = range_problem(o, m)) {
        return *p;
    }
    if (auto p = check_model(m)) {
        return *p;
    }
    return m;
}

// For callers that want a model or an exception; the problem travels inside the OptionError.
BenchModel bench_model(const PupilOptions& o) {
    auto model = checked_model(o);
    if (OptionProblem* p = std::get_if<OptionProblem>(&model)) {
        throw OptionError(std::move(*p));
    }
    return std::move(std::get<BenchModel>(model));
}

// Does not look at glass ranges, so a caller who builds a model by hand must see to those.
std::optional<OptionProblem> check_model(const BenchModel& m) {
    if (m.light.pupil_rays == 2) {
        return OptionProblem{"pupil-rays", "a round pupil of 2 rays across holds no ray (its four grid points lie "
                                           "outside the circle): take 1, or 3 or more"};
    }
    if (auto p = stack_problem(m.stack)) return p;
    const Light& light = m.light;
    // The finite diameter is asked only of a beam that is not telecentric.
    if (!telecentric(light) && !(std::isfinite(light.pupil_diameter) && light.pupil_diameter > 0.0)) {
        return OptionProblem{"pupil-distance", "an exit pupil " + shown_number(light.pupil_distance) +
                                                   " mm before the focus of an F/" + shown_number(light.f_number) +
                                                   " beam is " + shown_number(light.pupil_diameter) +
                                                   " mm across: take a finite pupil, or inf for a telecentric beam"};
    }
    const BenchLayout layout = bench_layout(m);
    // A pupil right on the first surface is allowed. Written as a negated test, it also refuses a
    // position that is NaN.
    if (!layout.telecentric && !(layout.pupil_z <= m.stack.front().z)) {
        return OptionProblem{"pupil-distance",
                             "the exit pupil " + shown_number(light.pupil_distance) +
                                 " mm before the beam's focus in air (z = " + shown_number(layout.aim_z) +
                                 ") stands at z = " + shown_number(layout.pupil_z) + ", behind the first surface at z = " +
                                 shown_number(m.stack.front().z) +
                                 ": it must stand before it (pupil-distance, or N D when it is not given)"};
    }
    // Only a worked-out distance is tested; one that was given is taken as it stands.
    if (!m.camera.detector_distance) {
        // A pupil exactly one focal length away gives an infinite distance and a nearer one a
        // negative distance, so both are refused.
        if (!(std::isfinite(layout.detector_distance) && layout.detector_distance > 0.0)) {
            return OptionProblem{"lens-focal-length",
                                 "the pupil lies " + shown_number(layout.reduced_pupil_to_lens) +
                                     " mm (reduced) before the lens, not beyond its focal length " +
                                     shown_number(m.camera.focal_length) +
                                     ", so it has no real image: take a shorter focal length or set detector-distance"};
        }
    }
    return std::nullopt;
}

// Needs a stack that stack_problem has passed. All reduced lengths are taken at the centre
// wavelength, so the positions do not change with the wavelength being traced.
BenchLayout bench_layout(const BenchModel& m) {
    BenchLayout b{};
    const std::vector<Surface>& stack = m.stack;
    b.first_pyramid = first_pyramid_of(stack);
    b.in_front = medium_before(stack, b.first_pyramid);
    const double centre = m.light.centre_um;
    b.aim_z = reduced_apex_z(stack, b.first_pyramid, centre);
    b.telecentric = telecentric(m.light);
    b.pupil_z = b.aim_z - m.light.pupil_distance;
    // A pupil at infinity gives no place to start from. With the first surface at -6 and the aim
    // at -2 the rays start at -16.
    b.start_z = b.telecentric ? std::min(stack.front().z, b.aim_z) - telecentric_lead : b.pupil_z;

    // The pupil's distance to the lens with each stretch of glass counted as its length over its
    // index: in air to the first surface, then surface by surface.
    double reduced = stack.front().z - b.pupil_z;
    double travel = 1.0;
    for (std::size_t i = 0; i < stack.size(); ++i) {
        if (stack[i].mirror) {
            travel = -travel;
        }
        const double n = std::fabs(index_after(stack, i, centre));
        // The last stretch runs from the last surface to the lens, in the medium after that
        // surface. With the pupil at -102, a flat at -6, glass of index 1.5 up to the apex at 0
        // and the lens 50 beyond in air, the sum is 96 + 4 + 50 = 150.
        const double stretch = i + 1 < stack.size() ? std::fabs(stack[i + 1].z - stack[i].z) : m.camera.lens_distance;
        reduced += stretch / n;
    }
    b.travel_after = travel;
    b.reduced_pupil_to_lens = reduced;
    // After an odd number of mirrors the lens lies towards -z: a last surface at -6 and a lens
    // distance of 50 put it at -56.
    b.lens_z = stack.back().z + travel * m.camera.lens_distance;
    b.paraxial_detector = !m.camera.detector_distance.has_value();
    if (m.camera.detector_distance) {
        b.detector_distance = *m.camera.detector_distance;
    } else if (b.telecentric) {
        b.detector_distance = m.camera.focal_length;  // the pupil at infinity: its image in the lens's focal plane
    } else {
        const double f = m.camera.focal_length;
        // The thin lens equation: a focal length of 50 and a reduced distance of 150 put the
        // pupil's image 75 behind the lens. The result can be infinite or negative; check_model
        // turns that down, not this method.
        b.detector_distance = 1.0 / (1.0 / f - 1.0 / reduced);
    }
    b.detector_z = b.lens_z + travel * b.detector_distance;
    return b;
}

}  // namespace tolix::pupils
