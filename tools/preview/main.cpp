// tolix-preview: a small host for the tolix surface module. It fills the two records as
// a ray tracer would, asks the module for its defaults, description and parameter names,
// and answers one of its views' questions: by default the beam through the pyramid (a table
// per facet and an SVG picture), `tolix-preview pupils` a pyramid wavefront sensor's four
// pupils on a detector (the pupil bench's tables, JSON, CSV and picture). Every view of the
// registry (tools/views/) is a subcommand, the first the default.
//
// It calls the module only through UserDefinedSurface3, so it doubles as an example of
// how a host talks to it.
#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "tools/kit/host_session.h"
#include "tools/kit/interrupts.h"
#include "tools/kit/output_file.h"
#include "tools/kit/progress.h"
#include "tools/kit/progress_bar.h"
#include "tools/kit/view.h"
#include "tools/preview/command_line.h"
#include "tools/views/views.h"

namespace {

using namespace tolix::kit;
using namespace tolix::preview;

// An output that cannot be written, named as the command line names it:
// "tolix-preview: --json pupils.json: cannot write: No space left on device".
int cannot_write(const OutputFile& o, const OutputError& e) {
    std::fprintf(stderr, "tolix-preview: --%s %s: %s\n", o.option.c_str(), o.path.c_str(), e.what());
    return write_error;
}

// Stopped by Ctrl-C (or SIGTERM, SIGHUP): every temporary removed (the writers' destructors),
// every output as it was.
int interrupted_run(ProgressBar* bar = nullptr) {
    if (bar != nullptr) {
        bar->finish();
    }
    std::fprintf(stderr, "tolix-preview: interrupted: no output was written\n");
    return interrupted_exit_status();
}

// A view's run from the values given: its outputs opened first (a bad path stops the program
// before any work, and touches no file), the size of a long run stated, the run with a
// progress bar (Ctrl-C stops it), its CSV written as it goes; then its picture and JSON, each
// output finished whole and only then put in place; on standard output the report and the
// files written, or the one output asked for there (and then a design's note on standard
// error).
int run_view(HostSession& host, const View& view, const ParsedCommandLine& command_line) {
    PreparedRun prepared = view.prepare(host, command_line.given);
    if (const OptionProblem* problem = std::get_if<OptionProblem>(&prepared)) {
        report_problem(*problem, command_line);
        return usage_error;
    }
    ViewRun& run = *std::get<std::unique_ptr<ViewRun>>(prepared);

    InterruptGuard interrupts;
    const std::vector<OutputFile> outputs = run.output_files();
    std::vector<std::unique_ptr<OutputWriter>> writers(outputs.size());
    const OutputFile* printed = nullptr;  // the output that goes to standard output
    std::size_t at = 0;                   // the output being opened or written
    try {
        for (at = 0; at < outputs.size(); ++at) {
            const OutputFile& o = outputs[at];
            if (o.on_standard_output) {
                printed = printed != nullptr ? printed : &o;
                continue;
            }
            writers[at] = std::make_unique<OutputWriter>(o.path);
            for (std::size_t j = 0; j < at; ++j) {
                const OutputWriter* other = writers[j].get();
                if (other != nullptr && other->kind() == OutputWriter::Kind::replaced &&
                    writers[at]->kind() == OutputWriter::Kind::replaced && other->target() == writers[at]->target()) {
                    throw OutputError(o.path, "--" + outputs[j].option + " writes the same file");
                }
            }
        }
    } catch (const OutputError& e) {
        return cannot_write(outputs[at], e);
    } catch (const RunStopped&) {
        return interrupted_run();
    }

    const RunSize size = run.size();
    const std::string label = run.progress_label();
    if (is_long(size)) {
        std::fprintf(stderr, "tolix-preview: %s: %s; Ctrl-C stops it\n", label.c_str(), size_text(size).c_str());
    }

    RunRequest request;
    std::string csv_text;  // the CSV, when it goes to standard output
    std::size_t csv_at = outputs.size();
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        if (outputs[i].kind == OutputKind::csv) {
            csv_at = i;
            OutputWriter* file = writers[i].get();
            request.csv = file != nullptr ? TextSink([file](std::string_view piece) { file->write(piece); })
                                          : TextSink([&csv_text](std::string_view piece) { csv_text += piece; });
        }
    }
    ProgressBar bar(label, size.steps);
    request.progress = [&bar](std::int64_t done, std::int64_t) {
        bar.update(done);
        return !interrupted();
    };
    try {
        run.run(host, request);
    } catch (const RunStopped&) {
        return interrupted_run(&bar);
    } catch (const OutputError& e) {
        bar.finish();
        return cannot_write(outputs[csv_at], e);
    }
    bar.finish();
    if (interrupted()) {  // the Monte Carlo ended early, or the run had no check left
        return interrupted_run();
    }

    try {
        // Every file whole on the disk first, then each one put in place: a failure leaves
        // every earlier file as it was.
        for (at = 0; at < outputs.size(); ++at) {
            if (writers[at] == nullptr) {
                continue;
            }
            switch (outputs[at].kind) {
                case OutputKind::csv: break;  // written as the run went
                case OutputKind::picture: writers[at]->write(run.picture()); break;
                case OutputKind::json: writers[at]->write(run.json()); break;
            }
            writers[at]->finish();
        }
        if (interrupted()) {
            return interrupted_run();
        }
        for (at = 0; at < outputs.size(); ++at) {
            if (writers[at] != nullptr) {
                writers[at]->commit();
            }
        }
        if (printed != nullptr) {
            at = static_cast<std::size_t>(printed - outputs.data());
            OutputWriter out;
            out.write(printed->kind == OutputKind::json  ? run.json()
                      : printed->kind == OutputKind::csv ? csv_text
                                                         : run.picture());
            out.finish();
            print_design_note(stderr, command_line);
            return 0;
        }
    } catch (const OutputError& e) {
        return cannot_write(outputs[at], e);
    } catch (const RunStopped&) {
        return interrupted_run();
    }
    run.print_report(stdout);
    print_design_note(stdout, command_line);
    for (const OutputFile& o : outputs) {
        std::printf("%s: %s\n", o.label.c_str(), o.path.c_str());
    }
    return 0;  // standard output is closed, and checked, by main
}

int run(int argc, char** argv) {
    HostSession host;
    // The views, the first one the default; each other one a subcommand named after it. The
    // beam's defaults are the module's Defaults answer: asked first, as a host asks it.
    std::vector<ViewDescription> views;
    for (const View* view : tolix::views::every_view()) {
        views.push_back(view->describe(host));
    }
    const ParsedCommandLine command_line = parse_command_line(argc, argv, views);
    if (command_line.stop) {
        return *command_line.stop;
    }
    return run_view(host, *tolix::views::find_view(command_line.view), command_line);
}

}  // namespace

int main(int argc, char** argv) {
    // What the program prints (the report, --help) stays in stdio's buffer until the end, so
    // that a failure to write it is seen there, with its reason.
    static char printed[std::size_t{1} << 20];  // stdio takes a size only with its buffer
    std::setvbuf(stdout, printed, _IOFBF, sizeof printed);
    try {
        const int status = run(argc, argv);
        // What was printed (the report, --help) must reach standard output too; after a
        // failure, which has been reported, only what can.
        if (status != 0) {
            std::fflush(stdout);
            return status;
        }
        close_standard_output();
        return status;
    } catch (const OutputError& e) {
        std::fprintf(stderr, "tolix-preview: standard output: %s\n", e.what());
        return write_error;
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "tolix-preview: %s\n", e.what());
        return 1;
    }
}
