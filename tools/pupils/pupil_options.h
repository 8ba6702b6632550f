// What the pupil bench is asked: the light, the pyramid and its glasses, the camera and the
// detector, the modulation, the solvers and the tolerances, as one plain struct. Lengths in
// millimetres, angles in degrees, wavelengths in micrometres, unless a name says otherwise.
//
// The command line and the page spell each field as the option named in its comment; a
// problem with a value is answered with that spelling and the reason, as two fields.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/kit/facet_geometry.h"
#include "tools/kit/option_table.h"
#include "tools/pupils/sensor_layout.h"

namespace tolix::pupils {

using kit::SurfaceAngles;

enum class Preset {
    apex_first,   // pyramid at 0 (air -> glass), flat at the thickness (glass -> air)
    flat_first,   // flat at -thickness (air -> glass), pyramid at 0 (glass -> air)
    two_glasses,  // pyramid at 0 (air -> glass), pyramid at T1 (glass -> glass b), flat at T1 + T2
};

// "apex-first", "flat-first", "two-glasses": the spelling of --preset.
const char* preset_name(Preset preset);
std::optional<Preset> preset_named(const std::string& name);

// Wavelengths from min_um to max_um in `steps` equal steps (steps + 1 wavelengths).
struct Band {
    double min_um;
    double max_um;
    int steps;
};

// A glass by its own Sellmeier fit: n² − 1 = Σ Bᵢ λ² / (λ² − Cᵢ), λ in µm, C in µm².
struct SellmeierFit {
    std::array<double, 3> b;
    std::array<double, 3> c;
};

// The wavelengths a fit holds for, in µm.
struct WavelengthRange {
    double min_um;
    double max_um;
};

// The bench's own pyramid: four facets of 2 degrees, which put the four pupils of the
// default light and camera side by side on the default detector.
inline SurfaceAngles bench_angles() { return {{2.0, 2.0, 2.0, 2.0}, {0, 0, 0, 0}, {0, 0, 0, 0}}; }

inline constexpr int max_pupil_rays = 1001;
inline constexpr int max_band_steps = 100;
inline constexpr int max_detector_pixels = 100000;
inline constexpr int max_modulation_points = 100000;
inline constexpr int max_sweep_tips = 1001;
inline constexpr int max_draws = 100000;
// A turn about the axis is given within one whole turn either way.
inline constexpr double max_turn_deg = 360.0;

struct PupilOptions {
    // The stack.
    Preset preset = Preset::apex_first;        // preset
    bool mirror = false;                        // mirror: the pyramid reflects (index after = -index before)
    SensorLayout layout = SensorLayout::square; // layout: the pupils in a 2 x 2 square, or on the axes
    std::optional<double> turn_deg;             // turn: the pyramid's turn about the axis; none: the layout's
    std::string glass = "N-BK7";                // glass: the first glass, from the table
    std::optional<double> glass_index;          // glass-index: a fixed index instead of the glass
    std::optional<SellmeierFit> glass_sellmeier;   // glass-sellmeier: the first glass by its own fit instead
    std::optional<WavelengthRange> glass_range;    // glass-range: the wavelengths that fit holds for
    std::string glass_b = "N-SF11";             // glass-b: the second glass (two glasses)
    std::optional<double> glass_b_index;        // glass-b-index
    std::optional<SellmeierFit> glass_b_sellmeier; // glass-b-sellmeier
    std::optional<WavelengthRange> glass_b_range;  // glass-b-range
    double thickness = 5.0;                     // thickness: T, or T1 for two glasses
    double second_thickness = 5.0;              // second-thickness: T2, two glasses
    SurfaceAngles angles = bench_angles();         // angle-b1 .. angle-dt4: the (first) pyramid face
    SurfaceAngles second_angles = bench_angles();  // second-angle-b1 .. second-angle-dt4

    // The light: the telescope's beam in air, before the first surface.
    double f_number = 40.0;                     // f-number: N, in air
    double pupil_diameter = 8.0;                // pupil-diameter: D, the beam's diameter at its exit pupil
    std::optional<double> pupil_distance;       // pupil-distance: the exit pupil before the beam's focus in
                                                // air; infinite: a telecentric beam; unset: N D (then D
                                                // is P / N: this sets pupil_diameter, see settled)
    double telescope_diameter_m = 8.0;          // telescope-diameter: the telescope's own, in metres
    int pupil_rays = 41;                        // pupil-rays: across the pupil, edges included
    std::optional<double> wavelength_um;        // wavelength: one wavelength instead of the band
    Band band{0.6, 0.9, 4};                     // band: MIN:MAX:STEPS
    double focus_offset = 0.0001;               // focus-offset: r, from the apex into each facet's sector

    // The camera and the detector.
    double lens_focal_length = 100.0;           // lens-focal-length: f
    double lens_distance = 100.0;               // lens-distance: L, after the last surface
    std::optional<double> detector_distance;    // detector-distance: from the lens; unset: the pupil's image
    double pixel = 0.024;                       // pixel: the pitch
    int detector_pixels_x = 240;                // detector-pixels: WIDTHxHEIGHT
    int detector_pixels_y = 240;

    // The modulation response.
    double modulation = 3.0;                    // modulation: radius in lambda/D at the centre wavelength
    int modulation_points = 360;                // modulation-points: points on the circle
    int sweep_tips = 41;                        // sweep-tips: tips from -2 to +2 modulation radii

    // The solvers, for what the designer fixes (pixels, at the centre wavelength). At most
    // one of the three distances between the pupils.
    std::optional<double> pupil_px;                 // pupil-pixels: the pupil's diameter; solves the lens's focal length
    std::optional<double> separation_px;            // separation: opposite pupils' centres apart
    std::optional<double> neighbour_separation_px;  // neighbour-separation: neighbouring pupils' centres apart
    std::optional<double> gap_px;                   // gap: between neighbouring pupils' edges; negative: they overlap
    bool apply = false;                             // apply: the bench runs on the solved design

    // The tolerances, when asked.
    bool tolerance = false;                     // tolerance: run the Monte Carlo
    int draws = 1000;                           // draws
    std::uint32_t seed = 1;                     // seed
    double base_angle_sigma_arcsec = 30.0;      // sigma-base-angle: each facet's base-angle offset
    double cross_tilt_sigma_arcsec = 30.0;      // sigma-cross-tilt: each facet's cross tilt
    double focus_sigma_um = 1.0;                // sigma-focus: the focus off the apex, in x and in y

};

// The distance between the pupils a base-angle solver holds them to, in pixels at the
// centre wavelength: opposite pupils' centres (the mean of 1-3 and 2-4), neighbouring
// pupils' centres (the mean of 1-2, 2-3, 3-4 and 4-1), or the gap between neighbouring
// pupils' edges (the mean over the same pairs of their centres' distance less the mean of
// their two diameters). Each holds whatever the layout of the pupils on the detector.
enum class SeparationKind { opposite, neighbour, gap };

struct SeparationTarget {
    SeparationKind kind;
    double px;
};

// The option that asks for it: "separation", "neighbour-separation", "gap".
const char* separation_option(SeparationKind kind);

// The distance asked for, if any (options_problem refuses two).
std::optional<SeparationTarget> separation_target(const PupilOptions& options);

// A value the bench cannot work with: the option's spelling ("f-number", "band",
// "second-angle-dt3", ...) and why, as every view's table answers.
using kit::OptionProblem;

// The bench's options one by one, in the order the front ends list them: each one's spelling
// (the comment beside its field), its unit, the rule of the values it takes, and how it reads
// and writes the options (for the angles also the host's table entry). This is the one place
// an option's rule is written: check_options checks every value by it, and the pupil view
// takes its rows from it, adding only where each stands, its label and its help (the angles
// come with the module's names of their entries, from the kit).
using BenchOption = kit::Option<PupilOptions>;
const std::vector<BenchOption>& bench_options();

// A number as a reason shows it.
std::string shown_number(double v);

// Each value by its option's rule (a glass's name aside: it is looked up where the stack
// needs that glass), then what no rule sees alone: the values of several options together (a
// band's ends and steps, a mirror before a second glass). None when they keep to their rules
// and go together.
std::optional<OptionProblem> options_problem(const PupilOptions& options);

// The first problem with the values, or none: every value by its option's rule, then what
// spans several options, then the model they make (bench_model.h: a glass the stack needs that
// the table does not have, a wavelength outside a glass's range, the pupil's grid, the stack's
// order and the detector's image).
std::optional<OptionProblem> check_options(const PupilOptions& options);

// Thrown by the bench when it is handed options that check_options refuses.
class OptionError : public std::invalid_argument {
public:
    explicit OptionError(OptionProblem p);
    const OptionProblem& problem() const noexcept { return problem_; }

private:
    OptionProblem problem_;
};

// The options as a run uses them: a pupil's distance, when given, sets its diameter (P / N,
// infinite for a telecentric beam), so that the options as the run used them can be given
// again as they stand.
PupilOptions settled(PupilOptions options);

// The wavelengths the bench traces, shortest first, and the centre wavelength.
std::vector<double> bench_wavelengths(const PupilOptions& options);
double centre_wavelength(const PupilOptions& options);

}  // namespace tolix::pupils
