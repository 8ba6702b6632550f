/*
 * Fills a square grid of cells with the surface's sag at each cell's centre, leaving NaN where the
 * centre falls outside the beam.
 */
#include "tools/beam/sag_map.h"

#include <cmath>
#include <cstddef>

namespace tolix::beam {

SagMap sample_sag(HostSession& host, const BeamLayout& beam, int cells) {
    SagMap map{cells, 0.5 * beam.width, std::vector<double>(static_cast<std::size_t>(cells) * cells, NAN)};
    const double cell = beam.width / cells;
    for (int row = 0; row < cells; ++row) {
        const double y = -map.half_width + (row + 0.5) * cell;
        for (int column = 0; column < cells; ++column) {
            // With width 4 and 4 cells the centres lie at -1.5, -0.5, 0.5 and 1.5.
            const double x = -map.half_width + (column + 0.5) * cell;
            if (in_beam(beam, x, y)) {
                map.sag[static_cast<std::size_t>(row) * cells + column] = host.sag(x, y);
            }
        }
    }
    return map;
}

}  // namespace tolix::beam
