// How each AO simulator names, places and combines the four pupils of its pyramid sensor,
// read from the simulators' own code: one table, from which the parameters, the pupils'
// names, the shifts' entries, the signals and the snippets are all made.
//
// Quadrants of the focal plane, in this order everywhere: (+x,+y), (-x,+y), (-x,-y), (+x,-y).
#pragma once

#include <array>

#include "tools/pupils/simulator_parameters.h"

namespace tolix::pupils {

struct QuadrantSigns {
    int x;
    int y;
};

inline constexpr std::array<QuadrantSigns, 4> quadrants = {{{+1, +1}, {-1, +1}, {-1, -1}, {+1, -1}}};

// A signal's term: the sign it is added with and the quadrant whose pupil it takes.
struct SignalTerm {
    int sign;
    int quadrant;
};

enum class SignalForm : unsigned char {
    plain,       // "I1 − I2 + I4 − I3"
    grouped,     // "(q1 + q4) − (q2 + q3)": two added, two taken away
    normalised,  // "(I_a + I_b − I_c − I_d)/ΣI"
};

struct SignalRule {
    const char* name;
    SignalForm form;
    std::array<SignalTerm, 4> terms;  // in the order the simulator writes them
};

struct SimulatorConvention {
    Simulator simulator;
    const char* name;
    const char* key;
    std::array<const char*, 4> pupil_of_quadrant;  // the simulator's name for each quadrant's pupil
    const char* pupil_sum;                         // the sum of the four in a normalised signal
    int side;                                      // -1: a quadrant's light lands on the opposite side of the
                                                   // detector (point-inverted); +1: on its own side
    const char* shift_entry;                       // "" when it takes no per-pupil shift
    std::array<const char*, 4> entry_of_quadrant;  // the entry that moves each quadrant's pupil
    int entry_sign;                                // the entry's value is entry_sign times the shift
    std::array<SignalRule, 2> signals;
};

const SimulatorConvention& convention(Simulator s);

}  // namespace tolix::pupils
