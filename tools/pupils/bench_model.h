// The bench as a sequential host along +z: the light, the stack of surfaces, the camera and
// the detector, with what follows from them (where the lens and the detector stand), and what
// the bench is asked beyond the pupils (the modulation, the solvers' aim, the Monte Carlo).
//
// The options are checked and turned into this model once (checked_model); every stage of
// the bench after that (the arcs, the pupils, the modulation, the solvers, the tolerances, the
// simulators' numbers) takes the model, never the options. An option is added in two places:
// its rule in bench_options() (pupil_options.cpp), its meaning where checked_model builds the
// model from it (bench_model.cpp).
//
// Every length in millimetres, every angle in degrees, wavelengths in micrometres.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "tools/pupils/glass_table.h"
#include "tools/pupils/pupil_options.h"

namespace tolix::pupils {

inline constexpr std::size_t max_surfaces = 4;

enum class SurfaceKind {
    pyramid,  // a pyramid face: the module, its apex at (0, 0, z)
    flat,     // a plane z = const, refracting by Snell's law in the bench
};

struct Surface {
    SurfaceKind kind;
    double z;                  // the apex, or the plane
    Medium after;              // what fills the space after it; a mirror keeps the medium before
    bool mirror = false;       // a pyramid face that reflects: index after = -(index before)
    SurfaceAngles angles{};    // a pyramid face's twelve angles
};

// The telescope's beam, in air before the first surface: a cone of F-number N converging on
// its focus, from an exit pupil of diameter D at the distance P = N D before it. The beam is
// aimed so that the surfaces in front of the first pyramid face (flat first's entrance face)
// bring its paraxial focus onto that face's apex at the centre wavelength (BenchLayout::aim_z).
struct Light {
    double f_number;                   // N, in air
    double pupil_diameter;             // D, the beam's diameter at its exit pupil; infinite: telecentric
    double pupil_distance;             // P = N D, the exit pupil before the beam's focus; infinite: telecentric
    double telescope_diameter_m;       // the telescope's own diameter, for the simulators' units
    int pupil_rays;                    // across the pupil, edges included
    std::vector<double> wavelengths_um;
    double centre_um;                  // the reduced thicknesses and lambda/D are taken here
    double focus_offset;               // r
};

// A telecentric beam: its exit pupil at infinity, each chief ray parallel to the axis.
inline bool telecentric(const Light& light) { return !(light.pupil_distance < INFINITY); }

// The width of the pupil's grid of rays: D across the pupil in millimetres, or for a
// telecentric beam 1/N across the cone in direction tangents (the pupil sampled by angles:
// the ray of grid point (x, y) travels along (-x, -y, 1), as the ray from the point (x, y)
// of a pupil N D before the focus does).
inline double pupil_grid_diameter(const Light& light) {
    return telecentric(light) ? 1.0 / light.f_number : light.pupil_diameter;
}

struct Camera {
    double focal_length;                       // f
    double lens_distance;                      // L, along the light after the last surface
    std::optional<double> detector_distance;   // from the lens; none: the pupil's paraxial image
};

struct Detector {
    double pixel;
    int pixels_x;
    int pixels_y;
};

// The modulated response: the focus runs round a circle about the first face's apex.
struct Modulation {
    double radius_lambda_over_d;  // at the centre wavelength
    int points;                   // on the circle
    int sweep_tips;               // of the response curve, from -2 to +2 radii
};

// The Monte Carlo of polishing and alignment errors (tolerance.h).
struct ToleranceDraws {
    int draws;
    std::uint32_t seed;
    double base_angle_sigma_arcsec;
    double cross_tilt_sigma_arcsec;
    double focus_sigma_um;
};

// What the designer fixes for the solvers to find, in pixels at the centre wavelength.
struct SolverTargets {
    std::optional<double> pupil_px;               // the pupil's diameter: the lens's focal length
    std::optional<SeparationTarget> separation;   // a distance between the pupils: the base angle(s)
    bool asked() const { return pupil_px.has_value() || separation.has_value(); }
};

struct BenchModel {
    Light light;
    std::vector<Surface> stack;  // in the order the light meets them
    SensorLayout layout = SensorLayout::square;  // how the pupils stand, and the signals read from them
    double turn_deg = 45.0;      // every pyramid face's turn about the axis, counterclockwise seen from +z
    Camera camera;
    Detector detector;
    Modulation modulation;
    SolverTargets solver;                     // the solvers' aims, when asked
    std::optional<ToleranceDraws> tolerance;  // the Monte Carlo, when asked
};

// The model the options describe, or the first problem with them (check_options answers
// with it): each value by its option's rule and what spans several options
// (options_problem), then what each option means (the light, the stack its preset makes of
// the glasses and the angles, the camera, the detector, the modulation, the solvers' aims and
// the Monte Carlo, a glass's name looked up where the stack needs it), then what the model
// must hold (every wavelength inside the range of every glass it meets, solver aims whose
// pupils can fit the detector, check_model).
std::variant<BenchModel, OptionProblem> checked_model(const PupilOptions& options);

// The same, throwing OptionError for the problem.
BenchModel bench_model(const PupilOptions& options);

// Where things stand once the stack is known.
struct BenchLayout {
    std::size_t first_pyramid;   // index in the stack
    Medium in_front;             // the medium just in front of the first pyramid face
    double aim_z;                // where the beam in air is aimed, its focus without the surfaces in
                                 // front of the first pyramid face: their paraxial image of it is that
                                 // face's apex at the centre wavelength (the apex itself for apex first)
    bool telecentric;            // the exit pupil at infinity
    double pupil_z;              // the pupil's plane, P before aim_z; -infinity for a telecentric beam
    double start_z;              // where the rays start: the pupil's plane, or for a telecentric beam a
                                 // plane before the first surface
    double travel_after;         // +1 or -1: along z after the last surface (-1 behind a mirror)
    double lens_z;
    double detector_distance;    // from the lens, along the light
    double detector_z;
    bool paraxial_detector;      // the detector stands in the pupil's paraxial image
    double reduced_pupil_to_lens;  // at the centre wavelength: the pupil's paraxial object distance
};

// What a model must hold beyond the rules of the options it is made of: a pupil grid that
// holds a ray, a stack the bench can trace, a camera with a real image of the pupil. The
// option that causes it ("stack" for the order of a stack given as such) and why.
std::optional<OptionProblem> check_model(const BenchModel& model);

// The layout of a model that check_model accepts.
BenchLayout bench_layout(const BenchModel& model);

// Where the beam's paraxial focus stands at lambda_um, from the first pyramid face's apex
// along the light, in air's lengths (each stretch of glass in front of the apex counted as
// its length over its index): 0 at the centre wavelength, and at every wavelength when the
// beam meets the pyramid first. Flat first: T (1/n_c - 1/n), the focus of the beam in air
// moved on by the glass's T (1 - 1/n). Beyond the apex the rays cross there, in air; before
// it they cross in the glass, n times as far from the apex.
double focus_from_apex(const BenchModel& model, double lambda_um);

// The medium in front of surface i (air in front of the first).
Medium medium_before(const std::vector<Surface>& stack, std::size_t i);

// The index after surface i at lambda_um, with a mirror's sign.
double index_after(const std::vector<Surface>& stack, std::size_t i, double lambda_um);

}  // namespace tolix::pupils
