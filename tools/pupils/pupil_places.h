// Which pupil is which facet: where each facet stands about the apex and where its pupil
// lands on the detector, as the bench traced them, in the layout the designer named, with
// each facet's weight in the layout's signals.
#pragma once

#include <array>

#include "tools/pupils/pupil_images.h"

namespace tolix::pupils {

struct PupilPlace {
    int facet;
    double facet_angle_deg;     // the middle of the facet's arc about the apex, counterclockwise from +x
                                // seen from +z, -180 to 180 (NaN: the facet has no arc)
    double detector_angle_deg;  // its pupil's centre about the detector's centre at the centre
                                // wavelength, likewise (NaN: no pupil there)
    double sx_weight;           // +1, -1 or 0
    double sy_weight;
};

struct PupilPlaces {
    SensorLayout layout;
    double turn_deg;            // the pyramid's turn about the axis
    std::array<PupilPlace, 4> pupils;
};

PupilPlaces pupil_places(const BenchModel& model, const PupilReport& report);

}  // namespace tolix::pupils
