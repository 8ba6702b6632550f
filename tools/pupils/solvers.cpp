#include "tools/pupils/solvers.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "tools/pupils/pupil_images.h"
#include "tools/pupils/thin_lens.h"
#include "tools/pupils/thin_prism.h"

namespace tolix::pupils {

namespace {

constexpr double smallest_angle_deg = 1e-6;
constexpr double largest_angle_deg = 89.9;

// The bench at one set of angles: the foci on their arcs, the centre rays to the detector.
class Evaluator {
public:
    explicit Evaluator(const BenchModel& model, kit::StepMeter* meter = nullptr) : tracer_(model, meter) {
        for (std::size_t i = 0; i < model.stack.size(); ++i) {
            if (model.stack[i].kind == SurfaceKind::pyramid) {
                faces_.push_back(i);
            }
        }
    }

    std::size_t faces() const { return faces_.size(); }

    void set_base_angle(std::size_t face, double degrees) {
        SurfaceAngles a = tracer_.angles(faces_[face]);
        a.base_angle = {degrees, degrees, degrees, degrees};
        tracer_.set_angles(faces_[face], a);
    }

    // The points each pupil is traced through: the middles of their arcs about the apex,
    // which the first face's angles place (the lens, the detector and the wavelength do not).
    const std::array<std::optional<Point2>, 4>& foci() {
        if (!foci_) {
            foci_ = pupil_foci(tracer_, {0.0, 0.0});
        }
        return *foci_;
    }

    std::array<std::optional<Point2>, 4> landings_at(double lambda_um) {
        foci();
        tracer_.set_wavelength(lambda_um);
        return centre_landings(tracer_, *foci_);
    }

    std::array<PupilFootprint, 4> footprints_at(double lambda_um) {
        foci();
        tracer_.set_wavelength(lambda_um);
        return pupil_footprints(tracer_, *foci_);
    }

    void set_focal_length(double focal_length) {
        tracer_.set_focal_length(focal_length);
        ++evaluations;
    }

    // After new angles the foci are found again.
    void angles_changed() {
        foci_.reset();
        ++evaluations;
    }

    double pixel() const { return tracer_.model().detector.pixel; }
    const BenchModel& model() const { return tracer_.model(); }

    int evaluations = 0;

private:
    StackTracer tracer_;
    std::vector<std::size_t> faces_;
    std::optional<std::array<std::optional<Point2>, 4>> foci_;
};

double largest_motion(Evaluator& e) {
    std::vector<std::array<std::optional<Point2>, 4>> at;
    for (double w : e.model().light.wavelengths_um) {
        at.push_back(e.landings_at(w));
    }
    double largest = 0.0;
    for (std::size_t k = 0; k < 4; ++k) {
        for (std::size_t i = 0; i < at.size(); ++i) {
            for (std::size_t j = i + 1; j < at.size(); ++j) {
                if (!at[i][k] || !at[j][k]) {
                    return NAN;
                }
                largest = std::max(largest, std::hypot(at[i][k]->x - at[j][k]->x, at[i][k]->y - at[j][k]->y));
            }
        }
    }
    return largest / e.pixel();
}

struct Root {
    bool found;      // |f(x)| within the tolerance, or within the promise where rounding stopped the search
    bool bracketed;  // f changes sign between two finite values: a root lies there, found or not
    double x;        // the best x tried
    double fx;
};

// A root of an increasing f on [lowest, highest], searched outwards from `start`, to within
// `tolerance`. NaN counts as above the root (a pupil lost to total internal reflection lies
// beyond it). Where the search stops short of the tolerance (two neighbouring doubles of x
// on either side of the root, or f's own rounding larger than the tolerance), the best x
// tried is taken when f there is within `promise`.
Root find_root(const std::function<double(double)>& f, double start, double lowest, double highest, double tolerance,
               double promise) {
    Root best{false, false, NAN, INFINITY};
    const auto value = [&](double x) {
        const double v = f(x);
        const double fx = std::isnan(v) ? INFINITY : v;
        if (std::fabs(fx) < std::fabs(best.fx) || std::isnan(best.x)) {
            best.x = x;
            best.fx = fx;
        }
        return fx;
    };
    const auto stopped = [&](bool bracketed) {
        best.bracketed = bracketed;
        best.found = std::fabs(best.fx) <= promise;
        return best;
    };
    double x = std::clamp(start, lowest, highest);
    double fx = value(x);
    if (std::fabs(fx) <= tolerance) {
        return {true, true, x, fx};
    }
    double lo = x, flo = fx, hi = x, fhi = fx;
    if (fx < 0.0) {
        while (fhi < 0.0) {
            if (hi >= highest) {
                return stopped(false);
            }
            lo = hi;
            flo = fhi;
            hi = std::min(hi * 1.5, highest);
            fhi = value(hi);
        }
    } else {
        while (flo > 0.0) {
            if (lo <= lowest) {
                return stopped(false);
            }
            hi = lo;
            fhi = flo;
            lo = std::max(lo / 1.5, lowest);
            flo = value(lo);
        }
    }
    // Regula falsi with the Illinois halving; a plain halving while an end is beyond reach.
    int side = 0;
    for (int i = 0; i < 200; ++i) {
        const bool finite = std::isfinite(flo) && std::isfinite(fhi);
        x = finite ? (lo * fhi - hi * flo) / (fhi - flo) : 0.5 * (lo + hi);
        if (!(x > lo && x < hi)) {
            x = 0.5 * (lo + hi);
        }
        fx = value(x);
        if (std::fabs(fx) <= tolerance) {
            return {true, true, x, fx};
        }
        if (fx < 0.0) {
            lo = x;
            flo = fx;
            if (side == -1) {
                fhi *= 0.5;
            }
            side = -1;
        } else {
            hi = x;
            fhi = fx;
            if (side == 1) {
                flo *= 0.5;
            }
            side = 1;
        }
        if (hi - lo <= 1e-15 * hi) {
            break;
        }
    }
    return stopped(std::isfinite(flo) && std::isfinite(fhi));
}

double distance(Point2 a, Point2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

constexpr std::array<std::array<std::size_t, 2>, 4> neighbour_pairs = {{{0, 1}, {1, 2}, {2, 3}, {3, 0}}};

// The pupils as a distance between them is measured: the centre rays' landings, and for a
// gap the diameters too (the rims traced); NaN diameters otherwise.
struct Measured {
    std::array<std::optional<Point2>, 4> centre_mm;
    std::array<double, 4> diameter_mm;
};

Measured measure(Evaluator& e, SeparationKind kind, double lambda_um) {
    Measured m{};
    if (kind == SeparationKind::gap) {
        const std::array<PupilFootprint, 4> prints = e.footprints_at(lambda_um);
        for (std::size_t k = 0; k < 4; ++k) {
            m.centre_mm[k] = prints[k].centre_mm;
            m.diameter_mm[k] = prints[k].diameter_mm;
        }
    } else {
        m.centre_mm = e.landings_at(lambda_um);
        m.diameter_mm.fill(NAN);
    }
    return m;
}

bool all_four(const Measured& m) { return m.centre_mm[0] && m.centre_mm[1] && m.centre_mm[2] && m.centre_mm[3]; }

// Of neighbouring pupils, the mean of the centres' distances, or of their gaps as the
// separations table has them (the distance less the mean of the two diameters), each
// distance taken with `sign`; NaN when a pupil is missing.
double neighbour_mean_px(SeparationKind kind, const Measured& m, double pixel, double sign) {
    if (!all_four(m)) {
        return NAN;
    }
    double sum = 0.0;
    for (const auto& [a, b] : neighbour_pairs) {
        const double centres = sign * distance(*m.centre_mm[a], *m.centre_mm[b]);
        sum += kind == SeparationKind::gap ? (centres - 0.5 * (m.diameter_mm[a] + m.diameter_mm[b])) / pixel : centres;
    }
    return kind == SeparationKind::gap ? 0.25 * sum : 0.25 * sum / pixel;
}

// The distance asked for, traced, in pixels.
double traced_px(SeparationKind kind, const Measured& m, double pixel) {
    if (kind == SeparationKind::opposite) {
        return opposite_separation_px(m.centre_mm, pixel);
    }
    return neighbour_mean_px(kind, m, pixel, 1.0);
}

// The same for the pair solver, signed: positive while each pupil lies on the side the first
// face alone sends it to (`side`: +1 when that face sends facet 1's pupil towards the side
// opposite facet 1's focus), negative once the faces together send the pupils across.
// Opposite pupils' distances are signed by their facets' foci, so that the search sees the
// distance fall through zero and rise again as one increasing function.
double signed_px(SeparationKind kind, const Measured& m, const std::array<std::optional<Point2>, 4>& foci,
                 double side, double pixel) {
    if (!all_four(m) || !foci[0] || !foci[1]) {
        return NAN;
    }
    const auto along = [&](std::size_t a, std::size_t b, Point2 focus) {
        const Point2 d{m.centre_mm[b]->x - m.centre_mm[a]->x, m.centre_mm[b]->y - m.centre_mm[a]->y};
        const double length = std::hypot(d.x, d.y);
        return d.x * focus.x + d.y * focus.y < 0.0 ? -length : length;
    };
    const double opposite = along(0, 2, *foci[0]) + along(1, 3, *foci[1]);
    if (kind == SeparationKind::opposite) {
        return side * 0.5 * opposite / pixel;
    }
    return neighbour_mean_px(kind, m, pixel, side * opposite < 0.0 ? -1.0 : 1.0);
}

// The separation of opposite pupils the thin-prism estimates are asked for: the four
// pupils taken as a square, its diagonal sqrt(2) times the neighbours' distance, which for
// a gap is the gap and the pupils' mean diameter as the model has them.
double opposite_equivalent_px(Evaluator& e, SeparationTarget target) {
    switch (target.kind) {
    case SeparationKind::opposite: return target.px;
    case SeparationKind::neighbour: return std::sqrt(2.0) * target.px;
    case SeparationKind::gap: {
        const std::array<PupilFootprint, 4> prints = e.footprints_at(e.model().light.centre_um);
        double diameter = 0.0;
        for (const PupilFootprint& p : prints) {
            diameter += 0.25 * p.diameter_mm;
        }
        return std::sqrt(2.0) * (target.px + diameter / e.pixel());
    }
    }
    return NAN;
}

// What a distance asked for is, as a solver's reason says it.
std::string reached(SeparationKind kind) {
    switch (kind) {
    case SeparationKind::opposite: return "puts the pupils that far apart";
    case SeparationKind::neighbour: return "puts neighbouring pupils' centres that far apart";
    case SeparationKind::gap: return "leaves that gap between neighbouring pupils";
    }
    return "";
}

std::string distance_name(SeparationKind kind) {
    return kind == SeparationKind::opposite ? "separation" : kind == SeparationKind::neighbour ? "distance" : "gap";
}

std::string pupil_name(std::size_t k) { return "pupil " + std::to_string(k + 1); }

}  // namespace

double band_motion_px(const BenchModel& model) {
    Evaluator e(model);
    return largest_motion(e);
}

FocalSolution solve_focal_length(const BenchModel& given, double pupil_px, std::optional<double> start_mm,
                                 kit::StepMeter* meter) {
    BenchModel model = given;
    model.camera.detector_distance.reset();
    FocalSolution s{false, NAN, NAN, thin_lens_focal_length(model, pupil_px), 0, {}};
    Evaluator e(model, meter);
    const double centre = model.light.centre_um;
    const std::array<PupilFootprint, 4> as_given = e.footprints_at(centre);
    for (std::size_t k = 0; k < 4; ++k) {
        if (!as_given[k].centre_mm || std::isnan(as_given[k].diameter_mm)) {
            s.problem = pupil_name(k) + " has no image at " + shown_number(centre) +
                        " \u00b5m (its facet gets no light, or its rays do not reach the detector): there are no four "
                        "pupils to size";
            return s;
        }
    }
    const double pixel = e.pixel();
    const auto miss = [&](double focal_length) -> double {
        e.set_focal_length(focal_length);
        const std::array<PupilFootprint, 4> prints = e.footprints_at(centre);
        double mean = 0.0;
        for (const PupilFootprint& p : prints) {
            if (!p.centre_mm) {
                return NAN;
            }
            mean += 0.25 * (p.diameter_mm / pixel);
        }
        return mean - pupil_px;
    };
    // Beyond the pupil's reduced distance before the lens the pupil has no real image; short
    // of it the image grows from nothing to without bound. A telecentric beam's pupil, at
    // infinity, has its image in the lens's focal plane, f/N across, for every focal length.
    const bool telecentric_beam = telecentric(model.light);
    const double u = bench_layout(model).reduced_pupil_to_lens;
    const double lowest = telecentric_beam ? 1e-9 * s.thin_lens_mm : 1e-9 * u;
    const double highest = telecentric_beam ? 1e9 * s.thin_lens_mm : std::nextafter(u, 0.0);
    const double from = start_mm.value_or(s.thin_lens_mm);
    const double start = from > lowest && from < highest ? from : std::clamp(model.camera.focal_length, lowest, highest);
    const Root root = find_root(miss, start, lowest, highest, solver_tolerance_px, solver_promise_px);
    s.evaluations = e.evaluations;
    s.focal_length_mm = root.x;
    s.pupil_px = pupil_px + root.fx;
    s.solved = root.found;
    if (!root.found && !root.bracketed) {
        s.problem = "no focal length from " + shown_number(lowest) + " to " + shown_number(telecentric_beam ? highest : u) +
                    (telecentric_beam ? " mm"
                                      : " mm (the pupil's reduced distance before the lens, beyond which it has no real image)") +
                    " makes the pupils that size: the nearest tried, " + shown_number(root.x) + " mm, makes them " +
                    shown_number(s.pupil_px) + " px";
    } else if (!root.found) {
        s.problem = "the nearest focal length, " + shown_number(root.x) + " mm, makes the pupils " +
                    shown_number(std::fabs(root.fx)) + " pixels from that size: there its rounding moves them more than " +
                    shown_number(solver_promise_px) + " pixel";
    }
    return s;
}

AngleSolution solve_base_angle(const BenchModel& model, SeparationTarget target, kit::StepMeter* meter) {
    Evaluator e(model, meter);
    const double centre = model.light.centre_um;
    AngleSolution s{false, NAN, NAN, thin_prism_base_angle(model, opposite_equivalent_px(e, target)), 0, {}, NAN};
    const auto miss = [&](double degrees) {
        e.set_base_angle(0, degrees);
        e.angles_changed();
        return traced_px(target.kind, measure(e, target.kind, centre), e.pixel()) - target.px;
    };
    const double start = std::isfinite(s.thin_prism_deg) && s.thin_prism_deg > 0.0 ? s.thin_prism_deg : 1.0;
    const Root root = find_root(miss, start, smallest_angle_deg, largest_angle_deg, solver_tolerance_px, solver_promise_px);
    s.evaluations = e.evaluations;
    s.base_angle_deg = root.x;
    s.target_px = target.px + root.fx;
    s.separation_px = s.target_px;
    s.solved = root.found;
    if (target.kind != SeparationKind::opposite && std::isfinite(root.x)) {
        e.set_base_angle(0, root.x);
        e.angles_changed();
        s.separation_px = opposite_separation_px(e.landings_at(centre), e.pixel());
    }
    if (!root.found && !root.bracketed) {
        s.problem = "no base angle from 1e-6 to 89.9 degrees " + reached(target.kind);
    } else if (!root.found) {
        s.problem = "the nearest base angle, " + shown_number(root.x) + " degrees, puts the pupils " +
                    shown_number(std::fabs(root.fx)) + " pixels from that " + distance_name(target.kind) +
                    ": there the angle's rounding moves them more than " + shown_number(solver_promise_px) + " pixel";
    }
    return s;
}

PairSolution solve_glass_pair(const BenchModel& model, SeparationTarget target, kit::StepMeter* meter) {
    Evaluator e(model, meter);
    const double separation_px = opposite_equivalent_px(e, target);
    const ThinPrismPair thin = thin_prism_pair(model, separation_px);
    PairSolution s{false, NAN, NAN, NAN, NAN, thin.base_angle_deg, thin.second_base_angle_deg, 0, {}, NAN};
    if (e.faces() < 2) {
        s.problem = "the stack holds one pyramid face: there is no pair of base angles to choose";
        return s;
    }
    if (model.light.wavelengths_um.size() < 2) {
        s.problem = "one wavelength: the pupils have no band to move across";
        return s;
    }
    const double centre = model.light.centre_um;
    // Opposite pupils apart along the side the first face alone sends them to.
    std::vector<double> probe_angles(e.faces(), 0.0);
    probe_angles[0] = 1e-3;
    const double side = thin_prism_landing(model, probe_angles, centre) < 0.0 ? 1.0 : -1.0;
    const auto signed_distance = [&]() {
        const Measured m = measure(e, target.kind, centre);
        return signed_px(target.kind, m, e.foci(), side, e.pixel());
    };

    struct Trial {
        bool solved;
        double first_deg;
        double target_px;
        double motion_px;
    };
    // For the second face at `second`, the first face's angle that gives the distance.
    double last_first = std::isfinite(thin.base_angle_deg) && thin.base_angle_deg > 0.0
                            ? thin.base_angle_deg
                            : thin_prism_base_angle(model, separation_px);
    const auto trial = [&](double second) {
        e.set_base_angle(1, second);
        const auto miss = [&](double first) {
            e.set_base_angle(0, first);
            e.angles_changed();
            return signed_distance() - target.px;
        };
        const Root root =
            find_root(miss, last_first, smallest_angle_deg, largest_angle_deg, solver_tolerance_px, solver_promise_px);
        if (!root.found) {
            return Trial{false, NAN, NAN, INFINITY};
        }
        last_first = root.x;
        e.set_base_angle(0, root.x);
        e.angles_changed();
        const double motion = largest_motion(e);
        return Trial{true, root.x, target.px + root.fx, std::isnan(motion) ? INFINITY : motion};
    };

    // A scan of the second face's angle, then a golden-section search about the best. A
    // negative base angle makes that face a hollow, deviating the other way: the scan runs
    // from 0 to twice the thin-prism pair's second angle, whichever its sign (within 80
    // degrees), or over +-30 degrees when there is none.
    const double thin_second = thin.second_base_angle_deg;
    const bool thin_usable = std::isfinite(thin_second) && thin_second != 0.0;
    const double from = thin_usable ? std::clamp(2.0 * thin_second, -80.0, 0.0) : -30.0;
    const double to = thin_usable ? std::clamp(2.0 * thin_second, 0.0, 80.0) : 30.0;
    constexpr int scan = 20;
    std::vector<double> at;
    std::vector<Trial> trials;
    for (int i = 0; i <= scan; ++i) {
        at.push_back(from + (to - from) * i / scan);
        trials.push_back(trial(at.back()));
    }
    std::size_t best = 0;
    for (std::size_t i = 1; i < trials.size(); ++i) {
        if (trials[i].motion_px < trials[best].motion_px) {
            best = i;
        }
    }
    if (!trials[best].solved) {
        s.problem = "no pair of base angles up to 89.9 degrees " + reached(target.kind);
        s.evaluations = e.evaluations;
        return s;
    }
    double a = at[best == 0 ? 0 : best - 1];
    double b = at[std::min(best + 1, at.size() - 1)];
    double best_second = at[best];
    Trial best_trial = trials[best];
    const double golden = 0.5 * (std::sqrt(5.0) - 1.0);
    double c = b - golden * (b - a);
    double d = a + golden * (b - a);
    Trial tc = trial(c);
    Trial td = trial(d);
    for (int i = 0; i < 40 && b - a > 1e-9; ++i) {
        if (tc.motion_px < td.motion_px) {
            b = d;
            d = c;
            td = tc;
            c = b - golden * (b - a);
            tc = trial(c);
        } else {
            a = c;
            c = d;
            tc = td;
            d = a + golden * (b - a);
            td = trial(d);
        }
    }
    for (const auto& [x, t] : {std::pair{c, tc}, std::pair{d, td}}) {
        if (t.solved && t.motion_px < best_trial.motion_px) {
            best_trial = t;
            best_second = x;
        }
    }
    s.solved = true;
    s.base_angle_deg = best_trial.first_deg;
    s.second_base_angle_deg = best_second;
    s.target_px = best_trial.target_px;
    s.separation_px = s.target_px;
    s.band_motion_px = best_trial.motion_px;
    s.evaluations = e.evaluations;
    if (target.kind != SeparationKind::opposite) {
        e.set_base_angle(0, s.base_angle_deg);
        e.set_base_angle(1, s.second_base_angle_deg);
        e.angles_changed();
        s.separation_px = opposite_separation_px(e.landings_at(centre), e.pixel());
    }
    return s;
}

}  // namespace tolix::pupils
