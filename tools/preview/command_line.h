// The command line of tolix-preview, set up from the views' option tables: the first view's
// options at the top level, every other view a subcommand with its own.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/kit/option_table.h"

namespace tolix::preview {

using namespace kit;

struct ParsedCommandLine {
    std::string view;        // the view asked for: the first one unless a subcommand names another
    GivenValues given;       // the values given, in the table's order, as text
    std::optional<int> stop; // set when the program should stop and return this (0 after --help)
};

// Parses the command line. Prints --help to stdout and any error of the command line's
// syntax as one line on stderr; the values themselves are read by the option table
// (apply_given), not here.
ParsedCommandLine parse_command_line(int argc, char** argv, const std::vector<ViewDescription>& views);

// The one line a refused value gives on stderr: "tolix-preview: --rays: must be ...".
void report_problem(const OptionProblem& problem);

inline constexpr int usage_error = 2;
// An output that cannot be written (its path, a full disk, a closed standard output): the
// previous file stays as it was.
inline constexpr int write_error = 2;

}  // namespace tolix::preview
