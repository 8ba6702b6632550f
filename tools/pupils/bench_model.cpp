#include "tools/pupils/bench_model.h"

#include <cmath>

namespace tolix::pupils {

namespace {

std::optional<OptionProblem> positive(double value, const char* option, const char* what) {
    if (std::isfinite(value) && value > 0.0) {
        return std::nullopt;
    }
    return OptionProblem{option, std::string(what) + " must be a finite number greater than 0, not " + shown_number(value)};
}

std::optional<OptionProblem> count_in(int value, int lowest, int highest, const char* option, const char* what) {
    if (value >= lowest && value <= highest) {
        return std::nullopt;
    }
    return OptionProblem{option, std::string(what) + " must be a whole number from " + std::to_string(lowest) +
                                     " to " + std::to_string(highest) + ", not " + std::to_string(value)};
}

std::size_t first_pyramid_of(const std::vector<Surface>& stack) {
    for (std::size_t i = 0; i < stack.size(); ++i) {
        if (stack[i].kind == SurfaceKind::pyramid) {
            return i;
        }
    }
    return stack.size();
}

Medium medium_after(const std::vector<Surface>& stack, std::size_t i) {
    return stack[i].mirror ? medium_before(stack, i) : stack[i].after;
}

std::string surface_label(std::size_t i) { return "surface " + std::to_string(i + 1); }

std::optional<OptionProblem> stack_problem(const std::vector<Surface>& stack) {
    if (stack.empty() || stack.size() > max_surfaces) {
        return OptionProblem{"stack", "a stack holds 1 to " + std::to_string(max_surfaces) + " surfaces, not " +
                                          std::to_string(stack.size())};
    }
    const std::size_t first = first_pyramid_of(stack);
    if (first == stack.size()) {
        return OptionProblem{"stack", "the stack holds no pyramid face"};
    }
    double travel = 1.0;
    for (std::size_t i = 0; i < stack.size(); ++i) {
        const Surface& s = stack[i];
        if (!std::isfinite(s.z)) {
            return OptionProblem{"stack", surface_label(i) + " stands at z = " + shown_number(s.z)};
        }
        if (s.kind == SurfaceKind::flat && s.mirror) {
            return OptionProblem{"stack", surface_label(i) + " is a flat face: only a pyramid face reflects here"};
        }
        if (!s.mirror && s.after.glass == nullptr && !(std::isfinite(s.after.fixed_index) && s.after.fixed_index > 0.0)) {
            return OptionProblem{"stack", surface_label(i) + ": the index after it must be a finite number greater than 0, not " +
                                              shown_number(s.after.fixed_index)};
        }
        if (i > 0 && !((s.z - stack[i - 1].z) * travel > 0.0)) {
            return OptionProblem{"stack", surface_label(i) + " at z = " + shown_number(s.z) + " does not lie beyond " +
                                              surface_label(i - 1) + " at z = " + shown_number(stack[i - 1].z) +
                                              " along the light: the surfaces are out of order"};
        }
        if (s.kind == SurfaceKind::pyramid && travel < 0.0) {
            return OptionProblem{"stack", surface_label(i) + " is a pyramid face met by light travelling towards -z; "
                                              "its facets face +z"};
        }
        if (s.mirror) {
            travel = -travel;
        }
    }
    return std::nullopt;
}

}  // namespace

Medium medium_before(const std::vector<Surface>& stack, std::size_t i) {
    return i == 0 ? Medium::air() : medium_after(stack, i - 1);
}

double index_after(const std::vector<Surface>& stack, std::size_t i, double lambda_um) {
    const double n = index_at(medium_after(stack, i), lambda_um);
    return stack[i].mirror ? -n : n;
}

BenchModel bench_model(const PupilOptions& o) {
    BenchModel m;
    m.light.f_number = o.f_number;
    m.light.pupil_diameter = o.pupil_diameter;
    m.light.pupil_rays = o.pupil_rays;
    m.light.wavelengths_um = bench_wavelengths(o);
    m.light.centre_um = centre_wavelength(o);
    m.light.focus_offset = o.focus_offset;
    m.camera = {o.lens_focal_length, o.lens_distance, o.detector_distance};
    m.detector = {o.pixel, o.detector_pixels_x, o.detector_pixels_y};

    const auto medium_of = [](const std::string& name, const std::optional<double>& index) {
        if (index) {
            return Medium::of_index(*index);
        }
        const Glass* g = find_glass(name);
        return g != nullptr ? Medium::of_glass(*g) : Medium::of_index(NAN);
    };
    const Medium glass = medium_of(o.glass, o.glass_index);
    const Medium glass_b = medium_of(o.glass_b, o.glass_b_index);
    const double t = o.thickness;
    const auto pyramid = [](double z, Medium after, const SurfaceAngles& angles, bool mirror) {
        return Surface{SurfaceKind::pyramid, z, after, mirror, angles};
    };
    const auto flat = [](double z, Medium after) { return Surface{SurfaceKind::flat, z, after, false, {}}; };

    switch (o.preset) {
    case Preset::apex_first:
        if (o.mirror) {
            m.stack = {pyramid(0.0, Medium::air(), o.angles, true)};
        } else {
            m.stack = {pyramid(0.0, glass, o.angles, false), flat(t, Medium::air())};
        }
        break;
    case Preset::flat_first:
        if (o.mirror) {
            // In through the flat face, back from the pyramid, out through the flat face again.
            m.stack = {flat(-t, glass), pyramid(0.0, glass, o.angles, true), flat(-t, Medium::air())};
        } else {
            m.stack = {flat(-t, glass), pyramid(0.0, Medium::air(), o.angles, false)};
        }
        break;
    case Preset::two_glasses:
        m.stack = {pyramid(0.0, glass, o.angles, o.mirror), pyramid(t, glass_b, o.second_angles, false),
                   flat(t + o.second_thickness, Medium::air())};
        break;
    }
    return m;
}

std::optional<OptionProblem> check_model(const BenchModel& m) {
    const Light& l = m.light;
    if (auto p = positive(l.f_number, "f-number", "the F-number")) return p;
    if (auto p = positive(l.pupil_diameter, "pupil-diameter", "the pupil's diameter")) return p;
    if (auto p = count_in(l.pupil_rays, 1, max_pupil_rays, "pupil-rays", "the rays across the pupil")) return p;
    if (l.pupil_rays == 2) {
        return OptionProblem{"pupil-rays", "a round pupil of 2 rays across holds no ray (its four grid points lie "
                                           "outside the circle): take 1, or 3 or more"};
    }
    if (l.wavelengths_um.empty()) {
        return OptionProblem{"band", "no wavelength to trace"};
    }
    for (double w : l.wavelengths_um) {
        if (auto p = positive(w, "band", "a wavelength")) return p;
    }
    if (auto p = positive(l.centre_um, "band", "the centre wavelength")) return p;
    if (auto p = positive(l.focus_offset, "focus-offset", "the focus offset")) return p;
    if (auto p = positive(m.camera.focal_length, "lens-focal-length", "the lens's focal length")) return p;
    if (auto p = positive(m.camera.lens_distance, "lens-distance", "the lens's distance")) return p;
    if (m.camera.detector_distance) {
        if (auto p = positive(*m.camera.detector_distance, "detector-distance", "the detector's distance")) return p;
    }
    if (auto p = positive(m.detector.pixel, "pixel", "the pixel pitch")) return p;
    if (auto p = count_in(m.detector.pixels_x, 1, max_detector_pixels, "detector-pixels", "the detector's width in pixels")) return p;
    if (auto p = count_in(m.detector.pixels_y, 1, max_detector_pixels, "detector-pixels", "the detector's height in pixels")) return p;

    if (auto p = stack_problem(m.stack)) return p;
    if (!m.camera.detector_distance) {
        const BenchLayout layout = bench_layout(m);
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

BenchLayout bench_layout(const BenchModel& m) {
    BenchLayout b{};
    const std::vector<Surface>& stack = m.stack;
    b.first_pyramid = first_pyramid_of(stack);
    b.in_front = medium_before(stack, b.first_pyramid);
    b.pupil_z = stack[b.first_pyramid].z - m.light.f_number * m.light.pupil_diameter;

    const double centre = m.light.centre_um;
    // The pupil's distance to the lens with each stretch of glass counted as its length over its index.
    double reduced = (stack[b.first_pyramid].z - b.pupil_z) / index_at(b.in_front, centre);
    double travel = 1.0;
    for (std::size_t i = b.first_pyramid; i < stack.size(); ++i) {
        if (stack[i].mirror) {
            travel = -travel;
        }
        const double n = std::fabs(index_after(stack, i, centre));
        const double stretch = i + 1 < stack.size() ? std::fabs(stack[i + 1].z - stack[i].z) : m.camera.lens_distance;
        reduced += stretch / n;
    }
    b.travel_after = travel;
    b.reduced_pupil_to_lens = reduced;
    b.lens_z = stack.back().z + travel * m.camera.lens_distance;
    b.paraxial_detector = !m.camera.detector_distance.has_value();
    if (m.camera.detector_distance) {
        b.detector_distance = *m.camera.detector_distance;
    } else {
        const double f = m.camera.focal_length;
        b.detector_distance = 1.0 / (1.0 / f - 1.0 / reduced);
    }
    b.detector_z = b.lens_z + travel * b.detector_distance;
    return b;
}

}  // namespace tolix::pupils
