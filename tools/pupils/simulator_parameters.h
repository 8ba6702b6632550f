// The parameters a designer types into an AO simulator's pyramid sensor (HCIPy, OOPAO,
// SPECULA, COMPASS), each in that simulator's own names, units and layout, worked out from
// the pupils the bench traced at the centre wavelength. Plain values in, plain values out:
// the command line's table, the JSON, the page and Python each write them in their own way
// (simulator_table_rows and simulator_shift_rows give the table's cells, `snippet` the text
// to paste).
//
// The square. All four simulators put their pupils in a 2 x 2 square aligned with the
// detector's rows, centred on the detector's centre: a pyramid turned by 45 degrees (plus
// any number of quarter turns) about the axis, whose facets are then the focal plane's
// quadrants. With the turn 45, facets 1 to 4 are the quadrants (+x,+y), (-x,+y), (-x,-y),
// (+x,-y); each further quarter turn moves every facet on by one quadrant.
//
// A simulator's ideal square is the square its own parameters place: its four pupils at
// (+-h, +-h) pixels from its detector's centre, each on the side that simulator puts that
// quadrant's light, h half the distance between neighbouring centres that its parameters
// give (HCIPy: separation / 2 in its output grid's pixels; OOPAO: (nSubap +
// n_pix_separation) / 2; SPECULA: pup_dist / 2; COMPASS: pyr_pup_sep). The bench chooses
// each parameter so that its square is the nearest it can hold to the traced pupils (h the
// mean of the four pupils' distances from the detector's axes, the pupil's diameter the mean
// of the four), rounding those it takes as whole numbers; a pupil's shift is where the bench
// traced it, in that simulator's frame, less its place in the ideal square. The simulator's
// parameters plus the shifts put every pupil where the bench traced it: the rounding, a
// common offset and each facet's own misregistration (its offsets and cross tilts) are all
// in the shifts. Two of the simulators take them (OOPAO's apply_shift_wfs, COMPASS's
// pyr_misalignments, each in its own sign and order); for the others they are what the
// simulator leaves off.
//
// Frames. x is the detector's column and y its row, from the detector's centre, in pixels.
// The bench's camera images each quadrant's light point-inverted (the pupil of the
// quadrant (+x,+y) lands at (-,-)), as HCIPy's and SPECULA's do; OOPAO and COMPASS keep each
// quadrant's light on its own side, so their frame is the bench's turned by 180 degrees.
// The bench's pupils may stand either way: which one is read from the traced centres.
//
// Pupils on the axes (the pyramid not turned, or turned by quarter turns): no simulator puts
// its pupils in that diamond as it stands (OOPAO alone can turn its pyramid, by
// theta_rotation), so only the parameters that place no pupil are given, with notes that say
// why.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/pupils/glass_table.h"
#include "tools/pupils/pupil_images.h"

namespace tolix::pupils {

enum class Simulator : std::uint8_t { hcipy, oopao, specula, compass };

inline constexpr std::array<Simulator, 4> all_simulators = {Simulator::hcipy, Simulator::oopao, Simulator::specula,
                                                            Simulator::compass};

const char* simulator_name(Simulator s);  // "HCIPy", "OOPAO", "SPECULA", "COMPASS"
const char* simulator_key(Simulator s);   // "hcipy", "oopao", "specula", "compass": JSON fields, Python keys

// The pyramid's index as HCIPy's refractive_index takes it: the glass's Sellmeier fit, or
// one index at every wavelength (a fixed index, a mirror).
struct PyramidIndex {
    bool sellmeier = false;        // the index follows b and c; else it is `fixed`
    std::array<double, 3> b{};     // Sellmeier B1..B3
    std::array<double, 3> c{};     // Sellmeier C1..C3, µm²
    double fixed = 1.0;
};

// The index of a medium of the bench: its glass's fit, or its fixed index.
PyramidIndex pyramid_index(const Medium& medium);

// HCIPy's refractive_index at a wavelength in metres: n² - 1 = Σ Bᵢ λ² / (λ² - Cᵢ), λ in µm.
double hcipy_refractive_index(const PyramidIndex& index, double wavelength_m);

struct TracedPupil {
    Point2 centre_px;    // where the pupil's centre ray lands, from the detector's centre
    double diameter_px;
};

struct SimulatorInput {
    std::array<std::optional<TracedPupil>, 4> pupils;  // facets 1..4 at the centre wavelength; none: missing
    int detector_width_px = 0;
    int detector_height_px = 0;
    double wavelength_um = 0.0;                // the centre wavelength
    double modulation_lambda_over_d = 0.0;     // the modulation radius, λ/D at the centre wavelength
    int modulation_points = 0;
    double telescope_diameter_m = 0.0;
    double pyramid_turn_deg = 45.0;            // about the axis: 45 the square, 0 the axes
    PyramidIndex index;                        // the pyramid's glass, for HCIPy
};

// Each facet's pupil at one wavelength of the bench's report (none for a missing one).
std::array<std::optional<TracedPupil>, 4> traced_pupils(const PupilReport& report, std::size_t wavelength);

// How the pupils stand for the simulators: the 2 x 2 square (a turn of 45 degrees and
// quarter turns), on the axes (quarter turns of 0), or neither.
enum class PupilLayout : std::uint8_t { square, axes, other };

PupilLayout layout_of_turn(double turn_deg);

// One parameter as the simulator spells it, or (entered false) what the simulator makes of
// them, named in the bench's words.
struct SimulatorParameter {
    std::string name;       // "n_pix_separation"
    double value;           // in `unit`
    std::string unit;       // "px", "m", "rad", "λ/D", "nm", "µm", or "" for a count or an index
    bool whole;             // the simulator takes a whole number: `value` is it
    double left_off;        // whole only: what the bench traced less `value`, in `unit` (0 when exact)
    bool entered;           // a parameter to type; false: what the simulator makes of them
    std::string meaning;    // what it is in the bench's terms
};

// One of our facets as the simulator sees it (the square only).
struct SimulatorPupil {
    int facet;
    std::string pupil;     // the simulator's name for its pupil: "I_a", "I3", "B", "q2"
    int column_side;       // where the simulator puts it: -1 or +1 ...
    int row_side;          // ... in its own frame
    Point2 ideal_px;       // its place in the simulator's ideal square, in its frame
    Point2 traced_px;      // where the bench traced it, in the simulator's frame
    Point2 shift_px;       // traced - ideal
    std::string entry;     // where the simulator takes the shift ("apply_shift_wfs entry 0",
                           // "pyr_misalignments row C"); empty when it takes none
    Point2 entry_value;    // the shift as that entry takes it (NaN when it takes none)
};

// A signal as the simulator forms it, and in our facets' pupils (P1..P4).
struct SimulatorSignal {
    std::string name;        // "Sx"
    std::string formula;     // "Sx = I1 − I2 + I4 − I3"
    std::string in_facets;   // "Sx = P3 − P4 + P2 − P1"
    char slope_axis;         // 'x' or 'y': the focal plane's axis a phase slope along moves it
    int slope_sign;          // its sign for a slope towards +slope_axis
    std::string sign_text;   // "a slope towards +x gives Sx < 0"
};

struct SimulatorParameters {
    Simulator simulator;
    std::string problem;                        // not empty: no parameters can be given, and why
    PupilLayout layout;
    std::vector<SimulatorParameter> parameters;
    std::vector<SimulatorPupil> pupils;         // facets 1..4 (the square only)
    bool takes_shifts;                          // whether the simulator takes the per-pupil shifts
    std::vector<SimulatorSignal> signals;       // the square only
    std::vector<std::string> notes;             // what the numbers cannot say, each a sentence
    std::string snippet;                        // the text to paste, in the simulator's own form
};

SimulatorParameters simulator_parameters(Simulator simulator, const SimulatorInput& input);

// The four, in the order of all_simulators.
std::array<SimulatorParameters, 4> all_simulator_parameters(const SimulatorInput& input);

// The table's cells: the parameter's name, its value as it is typed (the shortest text that
// reads back to the same double), its unit, what a whole number leaves off ("" when
// nothing, else pixels with two decimals and the unit), and its meaning.
struct SimulatorTableRow {
    std::string name;
    std::string value;
    std::string unit;
    std::string left_off;
    std::string meaning;
};
std::vector<SimulatorTableRow> simulator_table_rows(const SimulatorParameters& p);

// The pupils' cells: our facet, the simulator's pupil, the shift in pixels (two decimals),
// and the entry that takes it with the value it takes ("" when it takes none).
struct SimulatorShiftRow {
    std::string facet;
    std::string pupil;
    std::string shift_px;
    std::string entry;
    std::string entry_value;
};
std::vector<SimulatorShiftRow> simulator_shift_rows(const SimulatorParameters& p);

}  // namespace tolix::pupils
