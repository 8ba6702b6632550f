/*
 * Traces rays through one focus point per facet and turns their landing points into pupil images,
 * separations and warnings. trace_pupils is the full path: it splits the circle about the apex
 * into arcs, then at each wavelength sets the tracer, picks the foci and traces the four pupils,
 * and at the end compares them in pairs and across the band. The lighter functions take foci from
 * their caller and trace just the centre ray, or the centre ray and the rim. The tracer's
 * wavelength is shared state: trace_pupils changes it, the others work at the one they find.
 */
#include "tools/pupils/pupil_images.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tools/kit/ray_grid.h"

namespace tolix::pupils {

namespace {

// Opposite pairs lead, and simulator_numbers depends on it: it reads entries w * 6 and w * 6 + 1
// of the separations.
constexpr std::array<std::array<int, 2>, 6> pairs = {{{1, 3}, {2, 4}, {1, 2}, {2, 3}, {3, 4}, {4, 1}}};

Point2 in_pixels(Point2 mm, double pixel) { return {mm.x / pixel, mm.y / pixel}; }

double distance(Point2 a, Point2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

// A ray beside the pixels still has a landing point in the detector's plane, so it counts for
// centres, centroids and diameters; a pupil hanging over the detector's edge is measured whole.
bool arrived(RayLoss loss) { return loss == RayLoss::none || loss == RayLoss::off_detector; }

void count_loss(LostRays& lost, RayLoss loss) {
    switch (loss) {
    case RayLoss::missed: ++lost.missed; break;
    case RayLoss::totally_reflected: ++lost.totally_reflected; break;
    case RayLoss::off_detector: ++lost.off_detector; break;
    case RayLoss::none: break;
    }
}

// Whether a ray crossed every pyramid face on the facet the centre ray crossed.
bool same_facets(const RayEnd& ray, const RayEnd& centre) { return ray.facets == centre.facets; }

// The pupil's rim through the focus point `towards`: where its rays land that reach the
// detector's plane in this image (on the facets of the centre ray, when it arrived), their
// extents across x and y, and the image's diameter, the mean of the two.
struct Rim {
    std::vector<Point2> outline_mm;
    Point2 extent_mm;
    double diameter_mm;
};

// Without a centre ray there are no facets to compare with, and every rim ray that arrives is
// taken. Rays left out shorten the outline, so an index in it need not be the ray's number.
Rim trace_rim(StackTracer& tracer, Point2 focus, const RayEnd* centre) {
    Rim rim{{}, {NAN, NAN}, NAN};
    double min_x = INFINITY, max_x = -INFINITY, min_y = INFINITY, max_y = -INFINITY;
    const Vec3 towards = tracer.focal_point(focus);
    const double radius = 0.5 * pupil_grid_diameter(tracer.model().light);
    for (int j = 0; j < rim_rays; ++j) {
        // Steps of 360 / 64 = 5.625 degrees put rays 0, 16, 32 and 48 on the x and y axes, where a
        // round pupil reaches furthest across x and y.
        const double a = (2.0 * std::numbers::pi / rim_rays) * j;
        const RayEnd ray = tracer.trace(tracer.ray_start({radius * std::cos(a), radius * std::sin(a)}, focus), towards);
        if (!arrived(ray.loss) || (centre != nullptr && !same_facets(ray, *centre))) {
            continue;
        }
        const Point2 p = ray.on_detector;
        rim.outline_mm.push_back(p);
        min_x = std::min(min_x, p.x);
        max_x = std::max(max_x, p.x);
        min_y = std::min(min_y, p.y);
        max_y = std::max(max_y, p.y);
    }
    // A single landing point would give an extent of zero, which reads as a measured diameter;
    // below two points the NaNs stay.
    if (rim.outline_mm.size() >= 2) {
        rim.extent_mm = {max_x - min_x, max_y - min_y};
        rim.diameter_mm = 0.5 * (rim.extent_mm.x + rim.extent_mm.y);
    }
    return rim;
}

// The centre ray goes first, because its facets decide which of the grid's and the rim's rays
// belong to this image. The grid then gives the centroid and the losses, and the rim the outline
// and the diameter.
PupilImage trace_one_pupil(StackTracer& tracer, int facet, Point2 focus) {
    const BenchModel& m = tracer.model();
    const double pixel = m.detector.pixel;
    PupilImage image{};
    image.facet = facet;
    image.wavelength_um = tracer.wavelength();
    const Vec3 towards = tracer.focal_point(focus);

    const RayEnd centre = tracer.trace(tracer.ray_start({0.0, 0.0}, focus), towards);
    const bool centre_arrived = arrived(centre.loss);
    if (centre_arrived) {
        image.centre_mm = centre.on_detector;
        image.centre_px = in_pixels(centre.on_detector, pixel);
    }

    const kit::RayGrid grid{kit::GridShape::round, pupil_grid_diameter(m.light), m.light.pupil_rays};
    double sum_x = 0.0;
    double sum_y = 0.0;
    std::int64_t in_image = 0;
    for (int row = 0; row < grid.rays_across; ++row) {
        const double y = kit::grid_coordinate(grid, row);
        for (int column = 0; column < grid.rays_across; ++column) {
            const double x = kit::grid_coordinate(grid, column);
            if (!kit::in_grid(grid, x, y)) {
                continue;
            }
            ++image.rays;
            const RayEnd ray = tracer.trace(tracer.ray_start({x, y}, focus), towards);
            // An off-detector ray is counted as lost here and still goes on to the centroid below,
            // or to other_facet, so the losses and the rays of the image can add up to more than
            // image.rays.
            count_loss(image.lost, ray.loss);
            if (!arrived(ray.loss)) {
                continue;
            }
            if (centre_arrived && !same_facets(ray, centre)) {
                ++image.lost.other_facet;
                continue;
            }
            sum_x += ray.on_detector.x;
            sum_y += ray.on_detector.y;
            ++in_image;
        }
    }
    if (in_image > 0) {
        image.centroid_mm = {sum_x / in_image, sum_y / in_image};
        image.centroid_px = in_pixels(image.centroid_mm, pixel);
    } else {
        image.centroid_mm = image.centroid_px = {NAN, NAN};
    }

    Rim rim = trace_rim(tracer, focus, centre_arrived ? &centre : nullptr);
    image.outline_mm = std::move(rim.outline_mm);
    image.extent_mm = rim.extent_mm;
    image.diameter_mm = rim.diameter_mm;
    image.diameter_px = image.diameter_mm / pixel;

    // A lost centre ray takes precedence over an empty image, and its centre becomes NaN so that
    // the zeros from the initialisation cannot pass for the axis. The centroid and the rim keep
    // what the other rays gave.
    if (!centre_arrived) {
        image.missing = MissingReason::centre_ray_lost;
        image.centre_mm = image.centre_px = {NAN, NAN};
    } else if (in_image == 0 && image.rays > 0) {
        image.missing = MissingReason::no_ray_arrives;
    }
    return image;
}

// Zero rays and zero losses keep the loss warnings of trace_pupils quiet for such a pupil, while
// NaN in each measure keeps it from passing for a pupil at the origin.
PupilImage missing_pupil(int facet, double wavelength_um) {
    PupilImage image{};
    image.facet = facet;
    image.wavelength_um = wavelength_um;
    image.missing = MissingReason::no_arc;
    image.centre_mm = image.centre_px = image.centroid_mm = image.centroid_px = image.extent_mm = {NAN, NAN};
    image.diameter_mm = image.diameter_px = NAN;
    return image;
}

// The point nearest to p of the sector from the apex between the arc's two ends: p itself
// inside it, else the nearer of its feet on the two bounding rays (or the apex).
Point2 nearest_in_sector(Point2 p, const FacetArc& arc) {
    // The apex belongs to every sector, and it has no direction for the angle below to work with.
    if (p.x == 0.0 && p.y == 0.0) {
        return p;
    }
    constexpr double radians_per_degree = std::numbers::pi / 180.0;
    const double start = arc.start_deg * radians_per_degree;
    const double length = arc.length_deg * radians_per_degree;
    double into = std::atan2(p.y, p.x) - start;
    // Wraps the angle from the arc's start into 0 to 360 degrees, so that arcs across the +x axis
    // work. With a start of 315 and a length of 90, a point at 10 gives -305, wrapped to 55, and
    // is inside; a point at 60 gives 105 and is outside.
    into -= 2.0 * std::numbers::pi * std::floor(into / (2.0 * std::numbers::pi));
    if (into <= length) {
        return p;
    }
    Point2 best{0.0, 0.0};
    for (double edge : {start, start + length}) {
        const double ux = std::cos(edge);
        const double uy = std::sin(edge);
        // The signed length of p along the ridge. When it is not positive the foot would lie
        // behind the apex, off the sector, so the apex stands in. For a sector from -45 to 45
        // degrees and p = (0, 2), the upper ridge gives (1, 1) and the lower one the apex; (1, 1)
        // is nearer.
        const double along = p.x * ux + p.y * uy;
        const Point2 foot = along > 0.0 ? Point2{along * ux, along * uy} : Point2{0.0, 0.0};
        if (distance(foot, p) < distance(best, p)) {
            best = foot;
        }
    }
    return best;
}

// How far from its centre ray the beam aimed at `focus` spreads over the apex plane, at the
// tracer's wavelength: its rim's rays, traced through the surfaces in front of the pyramid.
// None in front of it: every ray aimed at the focus meets the plane there.
double patch_in_apex_plane(const StackTracer& tracer, Point2 focus) {
    const BenchLayout& l = tracer.layout();
    if (l.first_pyramid == 0) {
        return 0.0;
    }
    const Vec3 towards = tracer.focal_point(focus);
    const std::optional<Point2> centre = tracer.in_apex_plane(tracer.ray_start({0.0, 0.0}, focus), towards);
    // With no centre ray there is nothing to measure from; zero leaves the focus at the arc's
    // middle.
    if (!centre) {
        return 0.0;
    }
    const double radius = 0.5 * pupil_grid_diameter(tracer.model().light);
    double largest = 0.0;
    for (int j = 0; j < rim_rays; ++j) {
        const double a = (2.0 * std::numbers::pi / rim_rays) * j;
        const auto at = tracer.in_apex_plane(tracer.ray_start({radius * std::cos(a), radius * std::sin(a)}, focus), towards);
        if (at) {
            largest = std::max(largest, distance(*at, *centre));
        }
    }
    return largest;
}

// The arc's middle, moved on from the apex until a patch of radius `spread` about it lies
// wholly in the facet's sector, whose half-angle is half the arc's (a sector is bounded by
// the ridges, lines from the apex). With no spread, the arc's middle itself.
Point2 clear_of_the_ridges(const FacetArc& arc, double radius, double spread) {
    // Written as a negation so that a NaN spread also ends here.
    if (!(spread > 0.0)) {
        return arc.middle;
    }
    constexpr double radians_per_degree = std::numbers::pi / 180.0;
    // A point at distance d along the sector's bisector is d * sin(half) from either ridge, hence
    // the division below. With an arc of 90 degrees, radius 1 and spread 0.1, from_apex is 1 +
    // 0.12 / 0.707 = 1.17, which is 0.83 from the ridges. Past a half-angle of 90 degrees the apex
    // is the nearest point of the boundary, so the sine must not fall again: hence the cap.
    const double half = std::min(0.5 * arc.length_deg, 90.0) * radians_per_degree;
    // A fifth more, for the module's facets rising from the plane.
    const double from_apex = radius + 1.2 * spread / std::sin(half);
    // The scaling relies on the arc's middle lying at `radius` from the apex.
    const double scale = from_apex / radius;
    return {scale * arc.middle.x, scale * arc.middle.y};
}

// Fills what the kinds have in common; the caller adds the count, gap, reason or second facet that
// its kind needs.
BenchWarning warning(WarningKind kind, int facet, double wavelength_um) {
    return {kind, facet, 0, wavelength_um, 0, NAN, MissingReason::none};
}

}  // namespace

const char* missing_reason_name(MissingReason reason) {
    switch (reason) {
    case MissingReason::none: return "none";
    case MissingReason::no_arc: return "no-arc";
    case MissingReason::centre_ray_lost: return "centre-ray-lost";
    case MissingReason::no_ray_arrives: return "no-ray-arrives";
    }
    return "?";
}

const char* warning_kind_name(WarningKind kind) {
    switch (kind) {
    case WarningKind::facet_without_light: return "facet-without-light";
    case WarningKind::pupil_off_detector: return "pupil-off-detector";
    case WarningKind::pupils_overlap: return "pupils-overlap";
    case WarningKind::rays_lost: return "rays-lost";
    case WarningKind::pupil_split: return "pupil-split";
    case WarningKind::design_beyond_detector: return "design-beyond-detector";
    }
    return "?";
}

// The arcs may serve several wavelengths, but the patch is measured at the tracer's present one,
// so the foci have to be found again after each set_wavelength.
std::array<std::optional<Point2>, 4> image_foci(StackTracer& tracer, const CircleSplit& about_apex) {
    const double r = tracer.model().light.focus_offset;
    std::array<std::optional<Point2>, 4> foci;
    for (std::size_t k = 0; k < 4; ++k) {
        const FacetArc& arc = about_apex.arcs[k];
        if (arc.present) {
            foci[k] = clear_of_the_ridges(arc, r, patch_in_apex_plane(tracer, arc.middle));
        }
    }
    return foci;
}

std::array<std::optional<Point2>, 4> pupil_foci(StackTracer& tracer, Point2 focus) {
    const double r = tracer.model().light.focus_offset;
    return pupil_foci(split_circle(tracer, {0.0, 0.0}, r, focus_circle_points, ArcEnds::halved), focus);
}

// With r = 1, sectors of 90 degrees centred on the axes and the focus at (3, 0), facet 1 gets (4,
// 0), facet 2 (1.5, 1.5) + (0, 1) = (1.5, 2.5), and facet 3, whose nearest point is the apex, (-1,
// 0).
std::array<std::optional<Point2>, 4> pupil_foci(const CircleSplit& about_apex, Point2 focus) {
    std::array<std::optional<Point2>, 4> foci;
    for (std::size_t k = 0; k < 4; ++k) {
        const FacetArc& arc = about_apex.arcs[k];
        if (arc.present) {
            const Point2 p = nearest_in_sector(focus, arc);
            foci[k] = Point2{p.x + arc.middle.x, p.y + arc.middle.y};
        }
    }
    return foci;
}

std::array<std::optional<Point2>, 4> centre_landings(StackTracer& tracer, const std::array<std::optional<Point2>, 4>& foci) {
    std::array<std::optional<Point2>, 4> landings;
    for (std::size_t k = 0; k < 4; ++k) {
        if (!foci[k]) {
            continue;
        }
        const RayEnd ray = tracer.trace(tracer.ray_start({0.0, 0.0}, *foci[k]), tracer.focal_point(*foci[k]));
        if (arrived(ray.loss)) {
            landings[k] = ray.on_detector;
        }
    }
    return landings;
}

std::array<PupilFootprint, 4> pupil_footprints(StackTracer& tracer, const std::array<std::optional<Point2>, 4>& foci) {
    std::array<PupilFootprint, 4> prints;
    for (std::size_t k = 0; k < 4; ++k) {
        // The diameter has no initialiser of its own, so each print is set to "nothing measured"
        // before either early exit.
        prints[k] = {std::nullopt, NAN};
        if (!foci[k]) {
            continue;
        }
        const Vec3 towards = tracer.focal_point(*foci[k]);
        const RayEnd centre = tracer.trace(tracer.ray_start({0.0, 0.0}, *foci[k]), towards);
        if (!arrived(centre.loss)) {
            continue;
        }
        prints[k].centre_mm = centre.on_detector;
        prints[k].diameter_mm = trace_rim(tracer, *foci[k], &centre).diameter_mm;
    }
    return prints;
}

double opposite_separation_px(const std::array<std::optional<Point2>, 4>& l, double pixel) {
    if (!l[0] || !l[1] || !l[2] || !l[3]) {
        return NAN;
    }
    return 0.5 * (distance(*l[0], *l[2]) + distance(*l[1], *l[3])) / pixel;
}

std::size_t nearest_wavelength(const PupilReport& r, double lambda_um) {
    std::size_t best = 0;
    for (std::size_t i = 1; i < r.wavelengths_um.size(); ++i) {
        // The strict comparison keeps the earlier of two equally near wavelengths: for 0.75
        // between 0.5 and 1.0 the answer is index 0. An empty list also gives 0, so the caller
        // needs at least one wavelength.
        if (std::fabs(r.wavelengths_um[i] - lambda_um) < std::fabs(r.wavelengths_um[best] - lambda_um)) {
            best = i;
        }
    }
    return best;
}

PupilReport trace_pupils(StackTracer& tracer, const std::vector<double>& wavelengths_um) {
    // The tracer's count runs on across calls; the difference at the end is this report's share.
    const std::int64_t calls_before = tracer.module_calls();
    const BenchModel& m = tracer.model();
    const double pixel = m.detector.pixel;
    PupilReport report{};
    report.layout = tracer.layout();
    report.wavelengths_um = wavelengths_um;
    for (double lambda : wavelengths_um) {
        report.focus_from_apex_mm.push_back(focus_from_apex(m, lambda));
    }
    // Found once, before the first set_wavelength below, and shared by all the wavelengths.
    report.focus_circle = split_circle(tracer, {0.0, 0.0}, m.light.focus_offset, focus_circle_points, ArcEnds::halved);

    for (int facet = 1; facet <= 4; ++facet) {
        const FacetArc& arc = report.focus_circle.arcs[static_cast<std::size_t>(facet - 1)];
        if (!arc.present) {
            // The arcs are common to the band, so this is said once, with NaN for the wavelength;
            // the loop below leaves no_arc out of its own warning.
            BenchWarning w = warning(WarningKind::facet_without_light, facet, NAN);
            w.reason = MissingReason::no_arc;
            report.warnings.push_back(w);
        }
    }
    for (double lambda : wavelengths_um) {
        // Must come before image_foci and the traces, which all work at the tracer's wavelength.
        tracer.set_wavelength(lambda);
        const auto foci = image_foci(tracer, report.focus_circle);
        for (int facet = 1; facet <= 4; ++facet) {
            const auto& focus = foci[static_cast<std::size_t>(facet - 1)];
            PupilImage image = focus ? trace_one_pupil(tracer, facet, *focus) : missing_pupil(facet, lambda);
            if (image.missing == MissingReason::centre_ray_lost || image.missing == MissingReason::no_ray_arrives) {
                BenchWarning w = warning(WarningKind::facet_without_light, facet, lambda);
                w.reason = image.missing;
                report.warnings.push_back(w);
            }
            if (image.lost.off_detector > 0) {
                BenchWarning w = warning(WarningKind::pupil_off_detector, facet, lambda);
                w.rays = image.lost.off_detector;
                report.warnings.push_back(w);
            }
            if (image.lost.missed + image.lost.totally_reflected > 0) {
                BenchWarning w = warning(WarningKind::rays_lost, facet, lambda);
                w.rays = image.lost.missed + image.lost.totally_reflected;
                report.warnings.push_back(w);
            }
            if (image.lost.other_facet > 0) {
                BenchWarning w = warning(WarningKind::pupil_split, facet, lambda);
                w.rays = image.lost.other_facet;
                report.warnings.push_back(w);
            }
            // One image is pushed for each facet, missing or not, since PupilReport::pupil finds
            // it by wavelength * 4 + facet - 1. The move comes last because the warnings above
            // read the image.
            report.pupils.push_back(std::move(image));
        }
    }

    for (std::size_t w = 0; w < wavelengths_um.size(); ++w) {
        for (const auto& [a, b] : pairs) {
            const PupilImage& pa = report.pupil(w, a);
            const PupilImage& pb = report.pupil(w, b);
            PupilPair pair{a, b, (a + 2 == b), wavelengths_um[w], NAN, NAN, NAN, NAN};
            if (pa.missing == MissingReason::none && pb.missing == MissingReason::none) {
                pair.centre_mm = distance(pa.centre_mm, pb.centre_mm);
                pair.centre_px = pair.centre_mm / pixel;
                // Centres 1.2 mm apart with diameters of 1.0 and 1.1 mm leave 1.2 - 1.05 = 0.15
                // mm; at 1.0 mm apart the gap is -0.05 and the pupils overlap. A NaN diameter
                // gives a NaN gap, which raises no warning.
                pair.gap_mm = pair.centre_mm - 0.5 * (pa.diameter_mm + pb.diameter_mm);
                pair.gap_px = pair.gap_mm / pixel;
                if (pair.gap_mm < 0.0) {
                    BenchWarning warn = warning(WarningKind::pupils_overlap, a, wavelengths_um[w]);
                    warn.other_facet = b;
                    warn.gap_px = pair.gap_px;
                    report.warnings.push_back(warn);
                }
            }
            // Pushed with its NaNs when a pupil is missing, to keep six entries per wavelength.
            report.separations.push_back(pair);
        }
    }

    for (int facet = 1; facet <= 4; ++facet) {
        double largest = NAN;
        for (std::size_t i = 0; i < wavelengths_um.size(); ++i) {
            // Starting at j = i compares a pupil with itself too, so one found at a single
            // wavelength has a motion of 0; NaN is left for a facet whose pupil is missing at
            // every wavelength.
            for (std::size_t j = i; j < wavelengths_um.size(); ++j) {
                const PupilImage& pi = report.pupil(i, facet);
                const PupilImage& pj = report.pupil(j, facet);
                if (pi.missing != MissingReason::none || pj.missing != MissingReason::none) {
                    continue;
                }
                const double d = distance(pi.centre_px, pj.centre_px);
                largest = std::isnan(largest) ? d : std::max(largest, d);
            }
        }
        report.band_motion_px[static_cast<std::size_t>(facet - 1)] = largest;
    }
    // The tracer ends at the model's centre wavelength, not at the one it had on entry.
    tracer.set_wavelength(m.light.centre_um);
    report.module_calls = tracer.module_calls() - calls_before;
    return report;
}

}  // namespace tolix::pupils
