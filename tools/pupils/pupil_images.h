// One image of the pupil per facet and wavelength: for facet k the focus is moved to the
// middle of the arc the module gives facet k on a circle of radius r about the apex, and
// the whole pupil is traced through it onto the detector.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "tools/pupils/facet_arcs.h"
#include "tools/pupils/stack_tracer.h"

namespace tolix::pupils {

// Rays on the pupil's rim, from +x counterclockwise: the image's outline and diameter.
inline constexpr int rim_rays = 64;

enum class MissingReason : std::uint8_t {
    none,
    no_arc,            // the module gives the facet no part of the circle about the apex
    centre_ray_lost,   // the pupil's centre ray does not reach the detector's plane
    no_ray_arrives,    // no ray of the pupil reaches the detector's plane
};

const char* missing_reason_name(MissingReason reason);  // "no-arc", ...

struct LostRays {
    std::int64_t missed = 0;             // no facet, or a flat face or the lens never reached
    std::int64_t totally_reflected = 0;
    std::int64_t off_detector = 0;       // in the detector's plane beside its pixels
    std::int64_t other_facet = 0;        // crossed a later pyramid face on another facet than the
                                         // centre ray did: it lands in another image
};

// Detector coordinates: millimetres or pixels from the detector's centre on the axis.
struct PupilImage {
    int facet;
    double wavelength_um;
    MissingReason missing;
    Point2 centre_mm;      // where the pupil's centre ray lands
    Point2 centre_px;
    Point2 centroid_mm;    // of every ray of this image in the detector's plane, on the pixels or beside them
    Point2 centroid_px;
    double diameter_mm;    // the mean of the rim's extents across x and across y
    double diameter_px;
    Point2 extent_mm;      // the rim's extent across x and across y
    std::int64_t rays;     // rays of the pupil's grid traced
    LostRays lost;
    std::vector<Point2> outline_mm;  // where the rim's rays land, in their order
};

struct PupilPair {
    int a;
    int b;
    bool opposite;         // 1-3 and 2-4; else neighbours
    double wavelength_um;
    double centre_mm;      // centre to centre; NaN when either pupil is missing
    double centre_px;
    double gap_mm;         // between the edges, centre to centre less the mean diameter; negative: they overlap
    double gap_px;
};

enum class WarningKind : std::uint8_t {
    facet_without_light,  // `facet` has no pupil, for `reason`
    pupil_off_detector,   // `rays` of `facet`'s image fall beside the pixels
    pupils_overlap,       // `facet` and `other_facet` overlap by -gap_px
    rays_lost,            // `rays` of `facet`'s pupil missed or were totally reflected
    pupil_split,          // `rays` of `facet`'s pupil crossed a later pyramid face on another facet
    design_beyond_detector,  // the solved design's pupils, `pupil_px` across with gaps of `gap_px`,
                             // need `span_px` of the detector's `detector_px` (facet 0)
};

const char* warning_kind_name(WarningKind kind);  // "facet-without-light", ...

struct BenchWarning {
    WarningKind kind;
    int facet;
    int other_facet;        // pupils_overlap only
    double wavelength_um;   // NaN for a facet without an arc at any wavelength
    std::int64_t rays;
    double gap_px;          // pupils_overlap and design_beyond_detector only
    MissingReason reason;   // facet_without_light only
    double pupil_px = NAN;              // design_beyond_detector only, as the next two
    Point2 span_px{NAN, NAN};
    Point2 detector_px{NAN, NAN};
};

struct PupilReport {
    BenchLayout layout;
    CircleSplit focus_circle;             // radius r about the apex; each pupil's focus is its arc's middle
    std::vector<double> wavelengths_um;
    std::vector<double> focus_from_apex_mm;  // per wavelength: the beam's paraxial focus from the apex (focus_from_apex)
    std::vector<PupilImage> pupils;       // wavelength by wavelength, facets 1..4 in each
    std::vector<PupilPair> separations;   // wavelength by wavelength: 1-3, 2-4, then 1-2, 2-3, 3-4, 4-1
    std::array<double, 4> band_motion_px; // the largest distance between a pupil's centres at two wavelengths
    std::vector<BenchWarning> warnings;
    std::int64_t module_calls;

    const PupilImage& pupil(std::size_t wavelength, int facet) const { return pupils[wavelength * 4 + (facet - 1)]; }
};

// The report's wavelength nearest to this one (the centre wavelength, which a band of an odd
// number of steps does not trace): its index.
std::size_t nearest_wavelength(const PupilReport& report, double lambda_um);

// Every pupil at these wavelengths (the tracer's angles as they stand).
PupilReport trace_pupils(StackTracer& tracer, const std::vector<double>& wavelengths_um);

// The four points the pupil images are traced through at the tracer's wavelength: each
// facet's arc's middle (none for a facet without an arc), moved on from the apex, where the
// beam meets the apex plane as a patch rather than a point (a surface in front of the pyramid
// moving its focus off the apex, or the flat face's own aberrations), until the whole patch
// lies in the facet's sector.
std::array<std::optional<Point2>, 4> image_foci(StackTracer& tracer, const CircleSplit& about_apex);

// The four points the pupils are traced through when the beam's focus is at `focus` in the
// apex plane: for each facet the point of its sector nearest to the focus, moved on by the
// middle of its arc on the circle of radius r about the apex (none for a facet without an
// arc). The sectors are bounded by the arcs' ends, the ridges as the module draws them. With
// the focus on the apex these are the arcs' middles.
std::array<std::optional<Point2>, 4> pupil_foci(StackTracer& tracer, Point2 focus);

// The same from arcs already found.
std::array<std::optional<Point2>, 4> pupil_foci(const CircleSplit& about_apex, Point2 focus);

// Where each pupil's centre ray lands at the tracer's wavelength, through those foci (none
// when it does not reach the detector's plane).
std::array<std::optional<Point2>, 4> centre_landings(StackTracer& tracer, const std::array<std::optional<Point2>, 4>& foci);

// A pupil's image as the solvers measure it: where its centre ray lands and its diameter
// (the mean of its rim's extents across x and y, as PupilImage has it), at the tracer's
// wavelength. No centre when the centre ray does not reach the detector's plane; a NaN
// diameter when fewer than two of the rim's rays reach the image.
struct PupilFootprint {
    std::optional<Point2> centre_mm;
    double diameter_mm;
};

// Each pupil's footprint through those foci (none for a facet without a focus): the centre
// ray and the rim's 64 rays of each, traced as trace_pupils traces them.
std::array<PupilFootprint, 4> pupil_footprints(StackTracer& tracer, const std::array<std::optional<Point2>, 4>& foci);

// The mean of the two opposite separations, 1-3 and 2-4, in pixels: NaN when a pupil is missing.
double opposite_separation_px(const std::array<std::optional<Point2>, 4>& landings, double pixel);

}  // namespace tolix::pupils
