// The pupil view, the pupils on a detector: what it is asked (the pupil bench's options, the
// picture's panels and the output files) and the table that describes each option once. The command line takes it as `tolix-preview pupils [OPTIONS]`, the page as its
// second view; each option's name is the command line's spelling, the page's field and the
// URL's key, and the name the bench's own checks answer with.
#pragma once

#include <cstdint>
#include <string>

#include "tools/kit/option_table.h"
#include "tools/pupils/pupil_options.h"

namespace tolix::pupil_view {

using namespace kit;

// Which panels the picture holds: all of them (the tolerances when they were run), or one.
enum class PupilPanels {
    all,
    detector,   // the pupils on the detector, coloured by wavelength, the separation marked
    motion,     // each pupil's movement across the band
    response,   // the modulated sensor's response to a tip
    tolerance,  // the Monte Carlo's misregistration of each pupil
    bench,      // the bench seen from the side: the light, the stack, the lens, the detector
};

const char* panels_name(PupilPanels panels);

struct PupilViewOptions {
    pupils::PupilOptions bench;
    PupilPanels panels = PupilPanels::all;
    std::string output = "tolix-pupils.svg";  // the picture
    std::string json;  // the answers as JSON: a file, "-" for standard output, "" for none
    std::string csv;   // the answers as CSV, likewise
};

// The pupil view's options, as the command line and the page take them.
const ViewTable<PupilViewOptions>& view_table();

// The options given as the command line would take them, those that differ from the
// defaults in the table's order: "--separation 120 --glass N-SF11".
std::string changed_options(const PupilViewOptions& options);

}  // namespace tolix::pupil_view
