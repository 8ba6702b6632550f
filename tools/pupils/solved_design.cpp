#include "tools/pupils/solved_design.h"

#include <algorithm>
#include <cmath>

#include "tools/kit/angle_options.h"
#include "tools/pupils/pupil_images.h"

namespace tolix::pupils {

namespace {

// The four base angles of the first pyramid face or of the second, as their options name
// them, beside the model's own.
void add_base_angles(std::vector<SolvedValue>& values, const BenchModel& m, bool second, double degrees) {
    std::vector<const Surface*> faces;
    for (const Surface& s : m.stack) {
        if (s.kind == SurfaceKind::pyramid) {
            faces.push_back(&s);
        }
    }
    const Surface& face = *faces[second ? 1 : 0];
    for (std::size_t k = 0; k < 4; ++k) {
        values.push_back({kit::angle_option(0, k, second ? "second-" : "").name, degrees, face.angles.base_angle[k]});
    }
}

}  // namespace

SolverAnswer solve_design(const BenchModel& given) {
    SolverAnswer s{};
    s.asked = given.solver;
    BenchModel model = given;
    if (given.solver.pupil_px) {
        s.focal_length = solve_focal_length(given, *given.solver.pupil_px);
        if (s.focal_length->solved) {
            model.camera.focal_length = s.focal_length->focal_length_mm;
            s.solved.push_back({"lens-focal-length", s.focal_length->focal_length_mm, given.camera.focal_length});
        }
    }
    s.angles_focal_length_mm = model.camera.focal_length;
    if (const auto& target = given.solver.separation) {
        s.base_angle = solve_base_angle(model, *target);
        if (std::count_if(model.stack.begin(), model.stack.end(),
                          [](const Surface& f) { return f.kind == SurfaceKind::pyramid; }) == 2) {
            s.glass_pair = solve_glass_pair(model, *target);
            if (s.glass_pair->solved) {
                add_base_angles(s.solved, model, false, s.glass_pair->base_angle_deg);
                add_base_angles(s.solved, model, true, s.glass_pair->second_base_angle_deg);
            }
        } else if (s.base_angle->solved) {
            add_base_angles(s.solved, model, false, s.base_angle->base_angle_deg);
        }
    }
    return s;
}

PupilOptions with_solved(const PupilOptions& options, const SolverAnswer& solver) {
    PupilOptions o = options;
    for (const SolvedValue& v : solver.solved) {
        for (const BenchOption& row : bench_options()) {
            if (row.info.name == v.option) {
                row.write(o, kit::OptionValue::of_number(v.value));
            }
        }
    }
    o.apply = false;
    return o;
}

std::optional<DesignFit> design_fit(const BenchModel& model) {
    StackTracer tracer(model);
    const std::array<PupilFootprint, 4> prints = pupil_footprints(tracer, pupil_foci(tracer, {0.0, 0.0}));
    const double pixel = model.detector.pixel;
    DesignFit fit{true, 0.0, 0.0, {0.0, 0.0}};
    Point2 reach{0.0, 0.0};  // the furthest a pupil's edge lies from the axis, across x and across y
    for (const PupilFootprint& p : prints) {
        if (!p.centre_mm || std::isnan(p.diameter_mm)) {
            return std::nullopt;
        }
        const double radius = 0.5 * p.diameter_mm;
        reach = {std::max(reach.x, std::fabs(p.centre_mm->x) + radius), std::max(reach.y, std::fabs(p.centre_mm->y) + radius)};
        fit.pupil_px += 0.25 * (p.diameter_mm / pixel);
    }
    for (std::size_t a = 0; a < 4; ++a) {
        const std::size_t b = (a + 1) % 4;
        const double centres = std::hypot(prints[a].centre_mm->x - prints[b].centre_mm->x,
                                          prints[a].centre_mm->y - prints[b].centre_mm->y);
        fit.gap_px += 0.25 * ((centres - 0.5 * (prints[a].diameter_mm + prints[b].diameter_mm)) / pixel);
    }
    fit.span_px = {2.0 * reach.x / pixel, 2.0 * reach.y / pixel};
    fit.fits = fit.span_px.x <= model.detector.pixels_x && fit.span_px.y <= model.detector.pixels_y;
    return fit;
}

}  // namespace tolix::pupils
