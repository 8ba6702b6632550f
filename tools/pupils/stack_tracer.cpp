/*
 * Carries a ray, held as a point and a unit direction, through the stack in order, each surface
 * replacing both, then bends it at the lens and tests where it lands. Pyramid faces are answered
 * by one host session per surface, flat ones by through_flat. The hosts, facet geometry, indices
 * and layout are all derived from model_, so the setters refresh them together, and a trace uses
 * the wavelength and angles set last. The two queries about the first pyramid face share the walk
 * through the flats in front of it: one stops at the apex plane, the other asks the module.
 */
#include "tools/pupils/stack_tracer.h"

#include <cmath>

namespace tolix::pupils {

using kit::TraceAnswer;
using kit::trace_fail_code;

namespace {

// Where a ray from p along d crosses the plane z = plane_z, if it does so ahead of p.
bool advance_to(Vec3& p, Vec3 d, double plane_z) {
    const double t = (plane_z - p.z) / d.z;
    // The negated comparison also rejects NaN, which 0/0 gives for a ray lying in the plane; a ray
    // parallel to the plane elsewhere gives an infinity. t = 0 passes, so a ray that starts on the
    // plane stays there.
    if (!(t >= 0.0) || !std::isfinite(t)) {
        return false;
    }
    // z is set to plane_z itself, so no rounding builds up from plane to plane.
    p = {p.x + t * d.x, p.y + t * d.y, plane_z};
    return true;
}

// Whether the module's hit lies off the ray it was asked about: a hit from its retry,
// whose start it moved by a multiple of 1e-4 in x and y. The hit of the ray itself lies on
// its line to within rounding, some 1e-13 here.
bool from_the_retry(Vec3 start, Vec3 direction, Vec3 hit) {
    // Needs a unit direction, since w less its part along the ray is then the offset from the
    // line. With lengths 9 and 10 for start and hit the limit is 2e-8, far above rounding and far
    // below a shift of 1e-4.
    const Vec3 w = hit - start;
    const Vec3 across = w - kit::dot(w, direction) * direction;
    return kit::length(across) > 1e-9 * (1.0 + kit::length(start) + kit::length(hit));
}

}  // namespace

// The points must differ: a zero length gives NaN components, which advance_to then rejects.
Vec3 unit_towards(Vec3 a, Vec3 b) {
    const Vec3 d = b - a;
    return (1.0 / kit::length(d)) * d;
}

StackTracer::StackTracer(const BenchModel& model, kit::StepMeter* meter)
    : model_(model), layout_(bench_layout(model)), turn_(pyramid_turn(model.turn_deg)), hosts_(model.stack.size()),
      geometry_(model.stack.size()), n_before_(model.stack.size()), n_after_(model.stack.size()), meter_(meter) {
    // model_ already holds these angles; the call passes them to the host and the facet geometry,
    // which start without them.
    for (std::size_t i = 0; i < model_.stack.size(); ++i) {
        if (model_.stack[i].kind == SurfaceKind::pyramid) {
            set_angles(i, model_.stack[i].angles);
        }
    }
    set_wavelength(model_.light.centre_um);
}

void StackTracer::set_wavelength(double lambda_um) {
    wavelength_ = lambda_um;
    for (std::size_t i = 0; i < model_.stack.size(); ++i) {
        // The index in front is taken as a magnitude; n_after_ alone keeps a mirror's sign.
        n_before_[i] = std::fabs(index_at(medium_before(model_.stack, i), lambda_um));
        n_after_[i] = index_after(model_.stack, i, lambda_um);
        if (model_.stack[i].kind == SurfaceKind::pyramid) {
            // Each host keeps its own indices. Without this the pyramids would go on refracting at
            // the old wavelength while the flats used the new one.
            hosts_[i].set_indices(n_before_[i], n_after_[i]);
        }
    }
}

// The surface must be a pyramid's index in the stack, which is not checked. The geometry has to
// follow the angles, or a hit's normal would be matched against the old facets.
void StackTracer::set_angles(std::size_t surface, const SurfaceAngles& angles) {
    model_.stack[surface].angles = angles;
    hosts_[surface].set_angles(angles);
    geometry_[surface] = kit::facet_geometry(angles);
}

void StackTracer::set_focal_length(double focal_length) {
    model_.camera.focal_length = focal_length;
    layout_ = bench_layout(model_);
}

// p moves to the face as soon as it is reached, even if the ray is then totally reflected; d
// changes on success alone, and loss is written on failure alone.
bool StackTracer::through_flat(std::size_t i, Vec3& p, Vec3& d, RayLoss& loss) const {
    if (!advance_to(p, d, model_.stack[i].z)) {
        loss = RayLoss::missed;
        return false;
    }
    // Snell's law at a plane normal to z: the components along the plane scale by
    // n before / n after, the one along z keeps its sign.
    const double mu = n_before_[i] / n_after_[i];
    const double sx = mu * d.x;
    const double sy = mu * d.y;
    // What the unit length leaves for z. From air into 1.5, d.x = 0.6 becomes 0.4 and leaves 0.84;
    // from 1.5 into air, 0.8 becomes 1.2 and leaves -0.44, so no refracted ray exists.
    const double along = 1.0 - (sx * sx + sy * sy);
    if (along < 0.0) {
        loss = RayLoss::totally_reflected;
        return false;
    }
    d = {sx, sy, std::copysign(std::sqrt(along), d.z)};
    return true;
}

RayEnd StackTracer::trace(Vec3 from, Vec3 towards, std::vector<Vec3>* path) {
    // Starting as missed lets the early returns at a pyramid or the lens leave the loss alone; the
    // NaNs stay unless the ray gets past the lens.
    RayEnd end{RayLoss::missed, {NAN, NAN}, {}};
    Vec3 p = from;
    Vec3 d = unit_towards(from, towards);
    const auto passed = [path](Vec3 q) {
        if (path != nullptr) {
            path->push_back(q);
        }
    };
    passed(p);
    const std::vector<Surface>& stack = model_.stack;
    for (std::size_t i = 0; i < stack.size(); ++i) {
        const Surface& s = stack[i];
        if (s.kind == SurfaceKind::pyramid) {
            const Vec3 apex{0.0, 0.0, s.z};
            // The apex is subtracted before the turn, so the way back turns first and adds it
            // after. Directions are turned but not shifted.
            const Vec3 start = turn_.into_pyramid(p - apex);
            const Vec3 along = turn_.into_pyramid(d);
            const TraceAnswer a = hosts_[i].trace(start, along);
            called();
            if (a.result == trace_fail_code || from_the_retry(start, along, a.position)) {
                return end;
            }
            // Recorded before the test for total reflection, so a ray lost that way still names
            // its facet.
            end.facets[i] = static_cast<std::uint8_t>(kit::facet_of_normal(geometry_[i], a.normal));
            if (a.result != 0) {
                end.loss = RayLoss::totally_reflected;
                return end;
            }
            p = turn_.out_of_pyramid(a.position) + apex;
            passed(p);
            // A mirror's answer is the reflected direction reversed, as a host expects.
            const Vec3 direction = turn_.out_of_pyramid(a.direction);
            d = s.mirror ? -direction : direction;
        } else {
            RayLoss loss = RayLoss::none;
            const bool through = through_flat(i, p, d, loss);
            // A totally reflected ray did reach the face, so its point joins the path.
            if (loss != RayLoss::missed) {
                passed(p);
            }
            if (!through) {
                end.loss = loss;
                return end;
            }
        }
    }
    if (!advance_to(p, d, layout_.lens_z)) {
        return end;
    }
    passed(p);
    // The thin lens: the tangents along the light after it are (tx - x/f, ty - y/f).
    const double along_z = layout_.travel_after * d.z;
    const double f = model_.camera.focal_length;
    // A ray parallel to the axis at x = 2 with f = 100 gets tx = -0.02, and crosses the axis 100
    // after the lens.
    const double tx = d.x / along_z - p.x / f;
    const double ty = d.y / along_z - p.y / f;
    const double v = layout_.detector_distance;
    end.on_detector = {p.x + v * tx, p.y + v * ty};
    passed({end.on_detector.x, end.on_detector.y, layout_.detector_z});
    const double half_width = 0.5 * model_.detector.pixel * model_.detector.pixels_x;
    const double half_height = 0.5 * model_.detector.pixel * model_.detector.pixels_y;
    // The pixels are centred on the axis and their outer edge counts as on. A ray outside keeps
    // its landing point.
    const bool on = std::fabs(end.on_detector.x) <= half_width && std::fabs(end.on_detector.y) <= half_height;
    end.loss = on ? RayLoss::none : RayLoss::off_detector;
    return end;
}

std::optional<Point2> StackTracer::in_apex_plane(Vec3 from, Vec3 towards) const {
    const std::size_t first = layout_.first_pyramid;
    Vec3 p = from;
    Vec3 d = unit_towards(from, towards);
    // The surfaces before the first pyramid face are taken as flats without looking at their kind.
    for (std::size_t i = 0; i < first; ++i) {
        RayLoss loss = RayLoss::none;
        if (!through_flat(i, p, d, loss)) {
            return std::nullopt;
        }
    }
    if (!advance_to(p, d, model_.stack[first].z)) {
        return std::nullopt;
    }
    return Point2{p.x, p.y};
}

int StackTracer::facet_at(Point2 focal) {
    const std::size_t first = layout_.first_pyramid;
    const Vec3 apex{0.0, 0.0, model_.stack[first].z};
    const Vec3 from = ray_start({0.0, 0.0}, focal);
    Vec3 p = from;
    Vec3 direction = unit_towards(from, focal_point(focal));
    for (std::size_t i = 0; i < first; ++i) {
        RayLoss loss = RayLoss::none;
        if (!through_flat(i, p, direction, loss)) {
            return 0;
        }
    }
    const Vec3 start = turn_.into_pyramid(p - apex);
    direction = turn_.into_pyramid(direction);
    const TraceAnswer a = hosts_[first].trace(start, direction);
    called();
    // Other nonzero results pass: a totally reflected ray still met a facet, and that facet is the
    // answer.
    if (a.result == trace_fail_code || from_the_retry(start, direction, a.position)) {
        return 0;
    }
    return kit::facet_of_normal(geometry_[first], a.normal);
}

}  // namespace tolix::pupils
