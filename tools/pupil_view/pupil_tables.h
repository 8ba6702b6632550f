// What `tolix-preview pupils` prints: lines about the bench, then tables (the pupils per
// wavelength and facet, the separations, the movement across the band, the modulation, the
// numbers for a Fourier-optics simulator, the solver and the tolerances when asked) and the
// warnings. The page shows the same cells, written the same way.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "tools/pupil_view/pupil_run.h"

namespace tolix::pupil_view {

using namespace kit;

struct TextTable {
    std::string id;     // "pupils", "separations", ...: the page's table of the same cells
    std::string title;  // the line above it
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;  // each cell as printed; no cell holds two spaces in a row
};

struct PupilTables {
    std::vector<std::string> facts;  // the bench: module, stack, light, camera, angles
    std::vector<TextTable> tables;
    std::vector<std::string> warnings;  // a sentence each
};

PupilTables pupil_tables(const PupilRun& run);

// What a warning says: "pupils 1 and 2 overlap by 3.20 px at 0.600 µm".
std::string warning_text(const pupils::BenchWarning& warning);

// The warnings in as few lines as they can be said: the pupils and the wavelengths that share
// one ("pupils 1, 2, 3 and 4 at 0.600, 0.675 and 0.750 µm: 31 rays each beside the
// detector's pixels").
std::vector<std::string> warning_lines(const std::vector<pupils::BenchWarning>& warnings);

// Each table as a title line, then its header and rows in aligned columns, two spaces apart.
void print_pupil_tables(std::FILE* out, const PupilTables& tables);

}  // namespace tolix::pupil_view
