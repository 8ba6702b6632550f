// The text a designer pastes into each simulator's configuration, written from the
// parameters' own rows (so the snippet says what the table says): HCIPy and OOPAO a Python
// call, SPECULA a YAML block, COMPASS a parameter file's lines.
#pragma once

#include <string>

#include "tools/pupils/simulator_parameters.h"

namespace tolix::pupils {

// The value of the row of that name (NaN when there is none).
double parameter_value(const SimulatorParameters& p, const std::string& name);

// The snippet for parameters without a problem; with one, or in a layout the simulator
// cannot hold, comment lines that say why.
std::string simulator_snippet(const SimulatorParameters& p, const SimulatorInput& input);

}  // namespace tolix::pupils
