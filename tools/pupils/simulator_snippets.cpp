/*
 * Turns one simulator's computed parameters into the text a user pastes into its configuration.
 * simulator_snippet decides first whether a configuration can be written at all; if so, one
 * builder per simulator joins fixed text with values fetched by row name through parameter_value,
 * and the notes follow as comment lines. The row names are therefore a contract with the code that
 * fills the parameters: a renamed row gives NaN here, not an error. The pupils' order and entry
 * texts matter as well, since separators and matrix rows are worked out from them.
 */
#include "tools/pupils/simulator_snippets.h"

#include <cmath>

#include "tools/kit/number_text.h"

namespace tolix::pupils {

namespace {

namespace text = kit::number_text;

// For rows that must be there: a missing one is not caught, and its NaN goes on to the text. Rows
// that only some results carry are tested with has first.
std::string number(const SimulatorParameters& p, const std::string& name) {
    return text::shortest(parameter_value(p, name));
}

// A row that exists but holds NaN counts as absent too.
bool has(const SimulatorParameters& p, const std::string& name) { return !std::isnan(parameter_value(p, name)); }

// "# OOPAO: our facets 1, 2, 3, 4 are its pupils I3, I4, I1, I2"
std::string facet_line(const SimulatorParameters& p) {
    std::string line = std::string("# ") + simulator_name(p.simulator) + ": our facets 1, 2, 3, 4 are its pupils ";
    // The separator depends on the facet number, not the position, so facet 1 has to come first in
    // p.pupils.
    for (const SimulatorPupil& u : p.pupils) {
        line += (u.facet > 1 ? ", " : "") + u.pupil;
    }
    return line + "\n";
}

// Comment lines for what the numbers cannot say.
std::string comments(const SimulatorParameters& p) {
    // Empty when there is neither a problem nor a note, so callers can append it unconditionally.
    // A "#" opens a comment in Python and in YAML alike, so the same lines serve every simulator;
    // each note must hold no line break, or its tail would be read as code.
    std::string out;
    if (!p.problem.empty()) {
        out += std::string("# ") + simulator_name(p.simulator) + ": no parameters: " + p.problem + "\n";
    }
    for (const std::string& note : p.notes) {
        out += "# " + note + "\n";
    }
    return out;
}

// [a, b, c, d]
std::string python_list(const SimulatorParameters& p, bool x) {
    // Takes entry_value, not shift_px: it already has the sign and order the simulator's call
    // expects.
    std::string list = "[";
    for (const SimulatorPupil& u : p.pupils) {
        list += (u.facet > 1 ? ", " : "") + text::shortest(x ? u.entry_value.x : u.entry_value.y);
    }
    return list + "]";
}

// `which` is the prefix of the row names, "input_grid" or "output_grid". A single "dims" row means
// a square grid, written with scalars; otherwise the x and y rows are written as pairs. Only
// "dims" is tested, so the diameter rows must come in the same form.
std::string grid(const SimulatorParameters& p, const std::string& which) {
    if (has(p, which + " dims")) {
        return "make_pupil_grid(" + number(p, which + " dims") + ", " + number(p, which + " diameter") + ")";
    }
    return "make_pupil_grid([" + number(p, which + " dims x") + ", " + number(p, which + " dims y") + "], [" +
           number(p, which + " diameter x") + ", " + number(p, which + " diameter y") + "])";
}

std::string index_function(const PyramidIndex& index) {
    if (!index.sellmeier) {
        return "def refractive_index(wavelength):  # the pyramid's index, one at every wavelength\n"
               "    return " + text::shortest(index.fixed) + "\n";
    }
    // Starts at 1 because the Sellmeier sum gives n² - 1; the square root in the returned text
    // then gives n.
    std::string sum = "1";
    for (std::size_t i = 0; i < 3; ++i) {
        sum += " + " + text::shortest(index.b[i]) + " * l2 / (l2 - " + text::shortest(index.c[i]) + ")";
    }
    // The 1e6 turns metres into µm to match C in µm²: a wavelength of 5e-7 m gives l2 = 0.25.
    return "def refractive_index(wavelength):  # the pyramid's glass (Sellmeier), the wavelength in metres\n"
           "    l2 = (wavelength * 1e6) ** 2\n"
           "    return (" + sum + ") ** 0.5\n";
}

// The order of the pasted lines matters: refractive_index and both grids must be defined before
// the sensor that uses them, and pwfs before the modulated sensor that wraps it.
std::string hcipy(const SimulatorParameters& p, const SimulatorInput& in) {
    return facet_line(p) +
           "from hcipy import make_pupil_grid, PyramidWavefrontSensorOptics, ModulatedPyramidWavefrontSensorOptics\n" +
           index_function(in.index) +
           "pupil_grid = " + grid(p, "input_grid") + "\n"
           "output_grid = " + grid(p, "output_grid") + "\n"
           "pwfs = PyramidWavefrontSensorOptics(\n"
           "    pupil_grid, output_grid,\n"
           "    separation=" + number(p, "separation") + ",\n"
           "    pupil_diameter=" + number(p, "pupil_diameter") + ",\n"
           "    wavelength_0=" + number(p, "wavelength_0") + ",\n"
           "    refractive_index=refractive_index)\n"
           "mpwfs = ModulatedPyramidWavefrontSensorOptics(pwfs, modulation=" + number(p, "modulation") +
           ", num_steps=" + number(p, "num_steps") + ")\n";
}

// The telescope is left to the user, so its resolution and diameter appear only in a comment, and
// the call expects an object named tel. The two shift lists are all the x values, then all the y
// values, both in the order of p.pupils.
std::string oopao(const SimulatorParameters& p, const SimulatorInput& in) {
    return facet_line(p) +
           "# tel: your Telescope(resolution=" + number(p, "resolution") + ", diameter=" + number(p, "diameter") +
           "), with your source at " + text::shortest(in.wavelength_um) + " µm\n" +
           "from OOPAO.Pyramid import Pyramid\n"
           "wfs = Pyramid(nSubap=" + number(p, "nSubap") + ", telescope=tel, modulation=" + number(p, "modulation") +
           ",\n"
           "              lightRatio=0.5,  # the valid pixels' threshold: yours, not the bench's\n"
           "              n_pix_separation=" + number(p, "n_pix_separation") +
           (has(p, "n_pix_edge") ? ", n_pix_edge=" + number(p, "n_pix_edge") : "") +
           ", nTheta_user_defined=" + number(p, "nTheta_user_defined") + ")\n"
           "# each pupil's shift from OOPAO's square in pixels (+x a column right, +y a row up), our facets 1 to 4\n"
           "wfs.apply_shift_wfs(" + python_list(p, true) + ", " + python_list(p, false) + ")\n";
}

// Writes no shifts, as this simulator takes none. The two-space indent is what makes the keys
// belong to `pyramid` in YAML.
std::string specula(const SimulatorParameters& p) {
    std::string block = facet_line(p) +
                        "pyramid:\n"
                        "  class: 'ModulatedPyramid'\n"
                        "  pup_diam: " + number(p, "pup_diam") + "\n"
                        "  pup_dist: " + number(p, "pup_dist") + "\n";
    if (has(p, "pup_margin")) {
        block += "  pup_margin: " + number(p, "pup_margin") + "\n";
    }
    return block + "  output_resolution: " + number(p, "output_resolution") + "\n"
                   "  mod_amp: " + number(p, "mod_amp") + "\n"
                   "  mod_step: " + number(p, "mod_step") + "\n"
                   "  wavelengthInNm: " + number(p, "wavelengthInNm") + "\n";
}

std::string compass(const SimulatorParameters& p, const SimulatorInput& in) {
    // Rows A to D, and the facet whose pupil each moves.
    std::string rows;
    std::string facets;
    // Goes by matrix row rather than by facet, because a row's position in the array decides which
    // pupil it moves. If facet 3's entry ends in "A", its pair is written first and "3" heads the
    // facet list.
    for (const char row : {'A', 'B', 'C', 'D'}) {
        for (const SimulatorPupil& u : p.pupils) {
            // Reads the row letter off the end of the entry, such as "pyr_misalignments row C".
            // Each pupil needs a non-empty entry here, since back() on an empty string is
            // undefined.
            if (u.entry.back() == row) {
                rows += std::string(row == 'A' ? "" : ", ") + "[" + text::shortest(u.entry_value.x) + ", " +
                        text::shortest(u.entry_value.y) + "]";
                facets += std::string(row == 'A' ? "" : ", ") + text::whole(u.facet);
            }
        }
    }
    std::string lines = facet_line(p) +
                        "# p_wfs0: your conf.Param_wfs()\n"
                        "import numpy as np\n"
                        "p_wfs0.set_type(\"pyrhr\")\n"
                        "p_wfs0.set_nxsub(" + number(p, "nxsub") + ")\n"
                        "p_wfs0.set_pyr_pup_sep(" + number(p, "pyr_pup_sep") + ")\n"
                        "p_wfs0.set_pyr_ampl(" + number(p, "pyr_ampl") + ")\n"
                        "p_wfs0.set_pyr_npts(" + number(p, "pyr_npts") + ")\n"
                        "p_wfs0.set_Lambda(" + number(p, "Lambda") + ")\n"
                        "# rows A to D move the pupils of our facets " + facets +
                        ", a row (mx, my) by -mx columns and -my rows\n"
                        "p_wfs0.set_pyr_misalignments(np.array([" + rows + "]))\n";
    // "first column" stands for the group: "first row" and "image" are read without a test of
    // their own.
    if (has(p, "first column")) {
        const double column = parameter_value(p, "first column");
        const double row = parameter_value(p, "first row");
        // Both ends are inclusive, hence the - 1: a detector 240 pixels wide starting at column 8
        // covers columns 8 to 247.
        lines += "# its image is " + number(p, "image") + " px across: the detector is its columns " +
                 text::shortest(column) + " to " + text::shortest(column + in.detector_width_px - 1) + " and rows " +
                 text::shortest(row) + " to " + text::shortest(row + in.detector_height_px - 1) + " (from 0)\n";
    }
    return lines;
}

}  // namespace

double parameter_value(const SimulatorParameters& p, const std::string& name) {
    for (const SimulatorParameter& q : p.parameters) {
        if (q.name == name) {
            return q.value;
        }
    }
    // NaN rather than 0, because 0 can be a real value of a parameter.
    return NAN;
}

std::string simulator_snippet(const SimulatorParameters& p, const SimulatorInput& in) {
    // The pupils are filled for the square only, so the builders, which rely on them, must not run
    // for another layout.
    if (!p.problem.empty() || p.layout != PupilLayout::square) {
        return comments(p);
    }
    std::string snippet;
    // There is no default case: a simulator added to the enum without a case here would yield only
    // its notes.
    switch (p.simulator) {
    case Simulator::hcipy: snippet = hcipy(p, in); break;
    case Simulator::oopao: snippet = oopao(p, in); break;
    case Simulator::specula: snippet = specula(p); break;
    case Simulator::compass: snippet = compass(p, in); break;
    }
    return snippet + comments(p);
}

}  // namespace tolix::pupils
