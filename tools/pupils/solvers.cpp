#include "tools/pupils/solvers.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "tools/pupils/pupil_images.h"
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

    std::array<std::optional<Point2>, 4> landings_at(double lambda_um) {
        if (!foci_) {
            foci_ = pupil_foci(tracer_, {0.0, 0.0});
        }
        tracer_.set_wavelength(lambda_um);
        return centre_landings(tracer_, *foci_);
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

}  // namespace

double band_motion_px(const BenchModel& model) {
    Evaluator e(model);
    return largest_motion(e);
}

AngleSolution solve_base_angle(const BenchModel& model, double separation_px, kit::StepMeter* meter) {
    Evaluator e(model, meter);
    const double centre = model.light.centre_um;
    AngleSolution s{false, NAN, NAN, thin_prism_base_angle(model, separation_px), 0, {}};
    const auto miss = [&](double degrees) {
        e.set_base_angle(0, degrees);
        e.angles_changed();
        return opposite_separation_px(e.landings_at(centre), e.pixel()) - separation_px;
    };
    const double start = std::isfinite(s.thin_prism_deg) && s.thin_prism_deg > 0.0 ? s.thin_prism_deg : 1.0;
    const Root root =
        find_root(miss, start, smallest_angle_deg, largest_angle_deg, separation_tolerance_px, separation_promise_px);
    s.evaluations = e.evaluations;
    s.base_angle_deg = root.x;
    s.separation_px = separation_px + root.fx;
    s.solved = root.found;
    if (!root.found && !root.bracketed) {
        s.problem = "no base angle from 1e-6 to 89.9 degrees puts the pupils that far apart";
    } else if (!root.found) {
        s.problem = "the nearest base angle, " + shown_number(root.x) + " degrees, puts the pupils " +
                    shown_number(std::fabs(root.fx)) +
                    " pixels from that separation: there the angle's rounding moves them more than " +
                    shown_number(separation_promise_px) + " pixel";
    }
    return s;
}

PairSolution solve_glass_pair(const BenchModel& model, double separation_px, kit::StepMeter* meter) {
    Evaluator e(model, meter);
    const ThinPrismPair thin = thin_prism_pair(model, separation_px);
    PairSolution s{false, NAN, NAN, NAN, NAN, thin.base_angle_deg, thin.second_base_angle_deg, 0, {}};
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
    const auto signed_separation = [&]() -> double {
        const auto l = e.landings_at(centre);
        if (!l[0] || !l[1] || !l[2] || !l[3]) {
            return NAN;
        }
        return side * 0.5 * ((l[2]->x - l[0]->x) + (l[3]->y - l[1]->y)) / e.pixel();
    };

    struct Trial {
        bool solved;
        double first_deg;
        double separation_px;
        double motion_px;
    };
    // For the second face at `second`, the first face's angle that gives the separation.
    double last_first = std::isfinite(thin.base_angle_deg) && thin.base_angle_deg > 0.0
                            ? thin.base_angle_deg
                            : thin_prism_base_angle(model, separation_px);
    const auto trial = [&](double second) {
        e.set_base_angle(1, second);
        const auto miss = [&](double first) {
            e.set_base_angle(0, first);
            e.angles_changed();
            return signed_separation() - separation_px;
        };
        const Root root = find_root(miss, last_first, smallest_angle_deg, largest_angle_deg, separation_tolerance_px,
                                    separation_promise_px);
        if (!root.found) {
            return Trial{false, NAN, NAN, INFINITY};
        }
        last_first = root.x;
        e.set_base_angle(0, root.x);
        e.angles_changed();
        const double motion = largest_motion(e);
        return Trial{true, root.x, separation_px + root.fx, std::isnan(motion) ? INFINITY : motion};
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
        s.problem = "no pair of base angles up to 89.9 degrees puts the pupils that far apart";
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
    s.separation_px = best_trial.separation_px;
    s.band_motion_px = best_trial.motion_px;
    s.evaluations = e.evaluations;
    return s;
}

}  // namespace tolix::pupils
