// The pupil view's option table handed to Python: every row as the command line and the page
// know it (its name, rule, unit, help and default), and the values a run used, each as the
// Python object its rule's kind reads as. tolix.pupils takes its keywords, their defaults and
// their kinds from here, never from a list of its own.
#pragma once

#include <pybind11/pybind11.h>

#include "tools/pupil_view/pupil_view_options.h"

namespace tolix::python::pupils {

// {"name", "title", "summary", "groups": [{"name", "title"}], "options": [{"name", "group",
// "label", "summary", "help", "unit", "symbol", "kind", "rule", "choices", "optional",
// "parts", "part_names", "separator", "default", "default_text", "host_entry", "in_page",
// "sets"}], "takes_design"}, the rows in the table's order.
pybind11::dict view_table();

// A value as its rule reads it: None for an optional number left out, a float, an int, a
// bool, a str, or a tuple of floats and ints.
pybind11::object option_object(const kit::ValueRule& rule, const kit::OptionValue& value);

// The page's options (the bench's own, not the output files) as the run used them, by name.
pybind11::dict used_options(const pupil_view::PupilViewOptions& options);

}  // namespace tolix::python::pupils
