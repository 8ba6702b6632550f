// The command line of tolix-preview, set up from the views' option tables: the first view's
// options at the top level, every other view a subcommand with its own.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "tools/kit/option_table.h"

namespace tolix::preview {

using namespace kit;

struct ParsedCommandLine {
    std::string view;        // the view asked for: the first one unless a subcommand names another
    GivenValues given;       // the values given, in the table's order, as text, with a design's
                             // in its place: those before it, the file's, those after it
    std::optional<int> stop; // set when the program should stop and return this (0 after --help)
    std::string design;                        // --design FILE, or ""
    std::vector<std::string> from_design;      // the options whose value is the design file's
    std::vector<std::string> defaults_taken;   // those it lacks, given nowhere: their defaults
};

// Parses the command line and reads a design file. Prints --help to stdout and any error of
// the command line's syntax, or a design file refused, as one line on stderr; the values
// themselves are read by the option table (apply_given), not here.
ParsedCommandLine parse_command_line(int argc, char** argv, const std::vector<ViewDescription>& views);

// The one line a refused value gives on stderr: "tolix-preview: --rays: must be ...", and
// for a value of the design file "(from --design 'FILE')" after it.
void report_problem(const OptionProblem& problem, const ParsedCommandLine& command_line = {});

// The report's line for a design that lacks options of the view (one an earlier version
// wrote): which options took their defaults. Nothing when it lacks none.
void print_design_note(std::FILE* out, const ParsedCommandLine& command_line);

inline constexpr int usage_error = 2;
// An output that cannot be written (its path, a full disk, a closed standard output): the
// previous file stays as it was.
inline constexpr int write_error = 2;

}  // namespace tolix::preview
