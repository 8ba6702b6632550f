#include "tools/pupils/simulator_conventions.h"

namespace tolix::pupils {

namespace {

// Quadrant indices: 0 (+x,+y), 1 (-x,+y), 2 (-x,-y), 3 (+x,-y).
constexpr SimulatorConvention table[] = {
    // HCIPy models the camera's lens: each pupil point-inverted. No per-pupil shift.
    {Simulator::hcipy, "HCIPy", "hcipy", {"I_a", "I_d", "I_c", "I_b"}, "ΣI", -1, "", {"", "", "", ""}, 0,
     {{{"I_x", SignalForm::normalised, {{{+1, 0}, {+1, 3}, {-1, 2}, {-1, 1}}}},
       {"I_y", SignalForm::normalised, {{{+1, 0}, {-1, 3}, {-1, 2}, {+1, 1}}}}}}},
    // OOPAO keeps each quadrant's light on its own side; apply_shift_wfs(sx, sy) moves its
    // pupils I3, I4, I1, I2 by entries 0-3, +sx a column right, +sy a row up.
    {Simulator::oopao, "OOPAO", "oopao", {"I3", "I4", "I1", "I2"}, "", +1, "apply_shift_wfs entry ",
     {"0", "1", "2", "3"}, +1,
     {{{"Sx", SignalForm::plain, {{{+1, 2}, {-1, 3}, {+1, 1}, {-1, 0}}}},
       {"Sy", SignalForm::plain, {{{+1, 2}, {-1, 1}, {+1, 3}, {-1, 0}}}}}}},
    // SPECULA images like HCIPy; its per-face tilts and pupil shifts do not work in its code.
    {Simulator::specula, "SPECULA", "specula", {"B", "A", "D", "C"}, "", -1, "", {"", "", "", ""}, 0,
     {{{"sx", SignalForm::plain, {{{+1, 1}, {+1, 0}, {-1, 3}, {-1, 2}}}},
       {"sy", SignalForm::plain, {{{+1, 0}, {+1, 3}, {-1, 1}, {-1, 2}}}}}}},
    // COMPASS keeps each quadrant on its own side; pyr_misalignments rows A-D move the pupils
    // of the quadrants (+x,-y), (-x,-y), (+x,+y), (-x,+y), a row (mx, my) by -mx columns and
    // -my rows.
    {Simulator::compass, "COMPASS", "compass", {"q2", "q4", "q1", "q3"}, "", +1, "pyr_misalignments row ",
     {"C", "D", "B", "A"}, -1,
     {{{"Sx", SignalForm::grouped, {{{+1, 2}, {+1, 1}, {-1, 0}, {-1, 3}}}},
       {"Sy", SignalForm::grouped, {{{+1, 2}, {+1, 3}, {-1, 0}, {-1, 1}}}}}}},
};

}  // namespace

const SimulatorConvention& convention(Simulator s) { return table[static_cast<int>(s)]; }

const char* simulator_name(Simulator s) { return convention(s).name; }

const char* simulator_key(Simulator s) { return convention(s).key; }

}  // namespace tolix::pupils
