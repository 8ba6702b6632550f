/*
 * Repeats a trace of the pyramid stack with random errors and reduces the landings to statistics
 * in detector pixels. One undisturbed trace sets the reference. Each draw then loads disturbed
 * angles into the same tracer, moves the focus, traces the four pupils again and stores their
 * offsets and mutual separations. After the loop these stored values become an rms and 95th
 * percentile per pupil, and a mean, deviation and range per pair. The tracer and the normal source
 * carry state from draw to draw, so the order of calls decides the numbers.
 */
#include "tools/pupils/tolerance.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

#include "tools/pupils/pupil_images.h"

namespace tolix::pupils {

namespace {

// Facet numbers count from 1, so array lookups subtract 1. This order is also that of each draw's
// separations and of the report's.
constexpr std::array<std::array<int, 2>, 6> pairs = {{{1, 3}, {2, 4}, {1, 2}, {2, 3}, {3, 4}, {4, 1}}};

// Standard normal deviates from the generator's raw 64-bit words, two at a time.
class NormalSource {
public:
    explicit NormalSource(std::uint32_t seed) : words_(seed) {}

    // Each pair of words yields two deviates, and the second waits for the next call. Adding,
    // dropping or reordering a call changes what later draws receive for the same seed.
    double next() {
        if (has_spare_) {
            has_spare_ = false;
            return spare_;
        }
        // u1 in (0, 1], u2 in [0, 1): 53 bits each.
        const double u1 = (static_cast<double>(words_() >> 11) + 1.0) * 0x1p-53;
        const double u2 = static_cast<double>(words_() >> 11) * 0x1p-53;
        const double r = std::sqrt(-2.0 * std::log(u1));
        const double a = 2.0 * std::numbers::pi * u2;
        spare_ = r * std::sin(a);
        has_spare_ = true;
        return r * std::cos(a);
    }

private:
    std::mt19937_64 words_;
    double spare_ = 0.0;
    bool has_spare_ = false;
};

double distance(Point2 a, Point2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace

ToleranceReport run_tolerance(const BenchModel& model, const ToleranceDraws& asked, kit::StepMeter* meter) {
    StackTracer tracer(model, meter);
    const std::int64_t calls_before = tracer.module_calls();
    const double pixel = model.detector.pixel;
    ToleranceReport report{};
    report.asked = asked;

    std::vector<std::size_t> faces;
    for (std::size_t i = 0; i < model.stack.size(); ++i) {
        if (model.stack[i].kind == SurfaceKind::pyramid) {
            faces.push_back(i);
        }
    }

    tracer.set_wavelength(model.light.centre_um);
    // Must precede the first set_angles, which leaves a draw's errors in the tracer.
    const auto nominal = centre_landings(tracer, pupil_foci(tracer, {0.0, 0.0}));
    for (std::size_t k = 0; k < 4; ++k) {
        // A pupil with no undisturbed landing counts as missing in every draw.
        report.nominal_px[k] = nominal[k] ? Point2{nominal[k]->x / pixel, nominal[k]->y / pixel} : Point2{NAN, NAN};
    }

    NormalSource normal(asked.seed);
    const double base_sigma_deg = asked.base_angle_sigma_arcsec / 3600.0;
    const double cross_sigma_deg = asked.cross_tilt_sigma_arcsec / 3600.0;
    const double focus_sigma_mm = asked.focus_sigma_um * 1e-3;
    std::array<std::vector<double>, 4> lengths;
    std::vector<std::array<double, 6>> separations;

    for (int draw = 0; draw < asked.draws; ++draw) {
        // Every facet of every face, offset then cross tilt, then the focus in x and y.
        for (std::size_t face : faces) {
            // A fresh copy of the model's angles, so errors do not pile up from draw to draw.
            SurfaceAngles a = model.stack[face].angles;
            for (std::size_t k = 0; k < 4; ++k) {
                a.base_offset[k] += base_sigma_deg * normal.next();
                a.cross_tilt[k] += cross_sigma_deg * normal.next();
            }
            tracer.set_angles(face, a);
        }
        // Braces evaluate left to right, so x takes the earlier deviate. A draw uses 8 deviates
        // per face plus these 2, an even number, so no spare crosses into the next draw.
        const Point2 focus{focus_sigma_mm * normal.next(), focus_sigma_mm * normal.next()};
        std::array<std::optional<Point2>, 4> landed;
        try {
            landed = centre_landings(tracer, pupil_foci(tracer, focus));
        } catch (const kit::RunStopped&) {
            report.stopped = true;  // this draw is left out; those before it are kept
            break;
        }

        std::array<std::optional<Point2>, 4> in_px;
        for (std::size_t k = 0; k < 4; ++k) {
            Point2 offset{NAN, NAN};
            if (landed[k] && nominal[k]) {
                in_px[k] = Point2{landed[k]->x / pixel, landed[k]->y / pixel};
                offset = {in_px[k]->x - report.nominal_px[k].x, in_px[k]->y - report.nominal_px[k].y};
                lengths[k].push_back(std::hypot(offset.x, offset.y));
            } else {
                ++report.pupils[k].missing_draws;
            }
            // Pushed even when NaN, so an index here is the draw's number.
            report.offsets_px[k].push_back(offset);
        }
        std::array<double, 6> s{};
        for (std::size_t p = 0; p < pairs.size(); ++p) {
            const auto& a = in_px[static_cast<std::size_t>(pairs[p][0] - 1)];
            const auto& b = in_px[static_cast<std::size_t>(pairs[p][1] - 1)];
            s[p] = a && b ? distance(*a, *b) : NAN;
        }
        separations.push_back(s);
        ++report.draws_done;
    }

    for (std::size_t k = 0; k < 4; ++k) {
        PupilTolerance& t = report.pupils[k];
        t.facet = static_cast<int>(k) + 1;
        std::vector<double>& l = lengths[k];
        // No draw landed, or none was made.
        if (l.empty()) {
            t.rms_px = t.p95_px = NAN;
            continue;
        }
        double squares = 0.0;
        for (double v : l) {
            squares += v * v;
        }
        t.rms_px = std::sqrt(squares / static_cast<double>(l.size()));
        std::sort(l.begin(), l.end());
        // With 10 lengths, 9.5 rounds up to rank 10, which is index 9, the largest.
        const std::size_t rank = static_cast<std::size_t>(std::ceil(0.95 * static_cast<double>(l.size())));
        t.p95_px = l[std::max<std::size_t>(rank, 1) - 1];
    }
    for (std::size_t p = 0; p < pairs.size(); ++p) {
        SeparationSpread spread{pairs[p][0], pairs[p][1], NAN, NAN, NAN, NAN, NAN};
        const auto& a = report.nominal_px[static_cast<std::size_t>(spread.a - 1)];
        const auto& b = report.nominal_px[static_cast<std::size_t>(spread.b - 1)];
        // NaN if either pupil lacks a reference; its draws are then NaN too, and the other figures
        // stay NaN.
        spread.nominal_px = distance(a, b);
        // About the undisturbed separation, so that draws that all keep it spread by exactly 0.
        double sum = 0.0;
        int n = 0;
        double lo = INFINITY;
        double hi = -INFINITY;
        for (const auto& s : separations) {
            if (std::isnan(s[p])) {
                continue;
            }
            ++n;
            sum += s[p] - spread.nominal_px;
            lo = std::min(lo, s[p]);
            hi = std::max(hi, s[p]);
        }
        if (n > 0) {
            // With nominal 100 and draws of 101 and 103, the mean offset is 2, the mean 102 and
            // the deviation sqrt(2 / 1), about 1.41.
            const double mean_offset = sum / n;
            double squares = 0.0;
            for (const auto& s : separations) {
                if (!std::isnan(s[p])) {
                    const double d = (s[p] - spread.nominal_px) - mean_offset;
                    squares += d * d;
                }
            }
            spread.mean_px = spread.nominal_px + mean_offset;
            spread.sd_px = n > 1 ? std::sqrt(squares / (n - 1)) : 0.0;
            spread.min_px = lo;
            spread.max_px = hi;
        }
        report.separations.push_back(spread);
    }
    // Includes the undisturbed trace.
    report.module_calls = tracer.module_calls() - calls_before;
    return report;
}

}  // namespace tolix::pupils
