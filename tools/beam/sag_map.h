// The sag of the pyramid over the beam's aperture, asked of the module cell by cell.
#pragma once

#include <vector>

#include "tools/beam/beam.h"
#include "tools/kit/host_session.h"

namespace tolix::beam {

struct SagMap {
    int cells;                // along each side
    double half_width;        // the map covers [-half_width, half_width] in x and y
    std::vector<double> sag;  // cells x cells, row-major from the lowest y; NaN outside a round aperture
};

// One Sag request (a ray along +z) at the centre of every cell.
SagMap sample_sag(HostSession& host, const BeamLayout& beam, int cells);

}  // namespace tolix::beam
