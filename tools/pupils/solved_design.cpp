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

void set_base_angles(BenchModel& m, std::size_t face, double degrees) {
    for (Surface& s : m.stack) {
        if (s.kind == SurfaceKind::pyramid && face-- == 0) {
            s.angles.base_angle.fill(degrees);
            return;
        }
    }
}

}  // namespace

SolverAnswer solve_design(const BenchModel& given, kit::StepMeter* meter) {
    SolverAnswer s{};
    s.asked = given.solver;
    const std::optional<SeparationTarget>& target = given.solver.separation;
    const bool two_faces = std::count_if(given.stack.begin(), given.stack.end(), [](const Surface& f) {
                               return f.kind == SurfaceKind::pyramid;
                           }) == 2;
    BenchModel design = given;  // as solved so far
    bool angles_tried = false;
    // The base angle, or for two faces the pair, on the design as it stands, written into it.
    const auto solve_angles = [&]() {
        angles_tried = true;
        s.angles_focal_length_mm = design.camera.focal_length;
        if (two_faces) {
            s.glass_pair = solve_glass_pair(design, *target, meter);
            if (s.glass_pair->solved) {
                set_base_angles(design, 0, s.glass_pair->base_angle_deg);
                set_base_angles(design, 1, s.glass_pair->second_base_angle_deg);
            }
            return s.glass_pair->solved;
        }
        s.base_angle = solve_base_angle(design, *target, meter);
        if (s.base_angle->solved) {
            set_base_angles(design, 0, s.base_angle->base_angle_deg);
        }
        return s.base_angle->solved;
    };
    s.angles_focal_length_mm = given.camera.focal_length;
    if (given.solver.pupil_px) {
        int evaluations = 0;
        for (int round = 0; round < max_solver_rounds; ++round) {
            const std::optional<double> start =
                round == 0 ? std::nullopt : std::optional<double>(design.camera.focal_length);
            const FocalSolution f = solve_focal_length(design, *given.solver.pupil_px, start, meter);
            evaluations += f.evaluations;
            if (f.solved || !(s.focal_length && s.focal_length->solved)) {
                s.focal_length = f;  // else the last round's stands, with the angles on it
            }
            if (!f.solved) {
                // The given angles may leave a facet without a pupil that the solved ones light.
                if (round == 0 && target && solve_angles()) {
                    continue;
                }
                break;
            }
            const bool settled = round > 0 && f.focal_length_mm == design.camera.focal_length;
            design.camera.focal_length = f.focal_length_mm;
            s.rounds = round + 1;
            if (settled || !target || !solve_angles()) {
                break;
            }
        }
        s.focal_length->evaluations = evaluations;
    }
    if (target && !angles_tried) {
        // No pupil's size asked, or no focal length for it: the angles on the given one.
        s.rounds = std::max(s.rounds, 1);
        solve_angles();
    }
    if (two_faces && target) {
        // Beside the pair, the first face's equal base angle with the second as given.
        BenchModel as_given = given;
        as_given.camera.focal_length = s.angles_focal_length_mm;
        s.base_angle = solve_base_angle(as_given, *target, meter);
    }
    if (s.focal_length && s.focal_length->solved) {
        s.solved.push_back({"lens-focal-length", s.focal_length->focal_length_mm, given.camera.focal_length});
    }
    if (s.glass_pair && s.glass_pair->solved) {
        add_base_angles(s.solved, given, false, s.glass_pair->base_angle_deg);
        add_base_angles(s.solved, given, true, s.glass_pair->second_base_angle_deg);
    } else if (!two_faces && s.base_angle && s.base_angle->solved) {
        add_base_angles(s.solved, given, false, s.base_angle->base_angle_deg);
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

std::optional<DesignFit> design_fit(const BenchModel& model, kit::StepMeter* meter) {
    StackTracer tracer(model, meter);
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
