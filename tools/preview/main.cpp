// tolix-preview: a small host for the tolix surface module. It fills the two records as
// a ray tracer would, asks the module for its defaults, description and parameter names,
// and answers one of its views' questions: by default the beam through the pyramid (a table
// per facet and an SVG picture), `tolix-preview pupils` a pyramid wavefront sensor's four
// pupils on a detector (the pupil bench's tables, JSON, CSV and picture). Every view of the
// registry (tools/views/) is a subcommand, the first the default.
//
// It calls the module only through UserDefinedSurface3, so it doubles as an example of
// how a host talks to it.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "tools/kit/host_session.h"
#include "tools/kit/progress_bar.h"
#include "tools/kit/view.h"
#include "tools/preview/command_line.h"
#include "tools/views/views.h"

namespace {

using namespace tolix::kit;
using namespace tolix::preview;

// An output opened before the work starts; removed again unless it was written whole.
class OutputStream {
public:
    explicit OutputStream(const std::string& p) : path_(p), file_(std::fopen(p.c_str(), "wb")) {
        if (file_ == nullptr) {
            throw std::runtime_error("cannot write '" + path_ + "': " + std::strerror(errno));
        }
    }
    ~OutputStream() {
        if (file_ != nullptr) {  // never closed: the run stopped, so the file is incomplete
            std::fclose(file_);
            std::remove(path_.c_str());
        }
    }
    OutputStream(const OutputStream&) = delete;
    OutputStream& operator=(const OutputStream&) = delete;

    void write(std::string_view text) { std::fwrite(text.data(), 1, text.size(), file_); }
    // Flushes and closes; throws when the text did not all reach the file, which is then removed.
    void close() {
        std::FILE* f = file_;
        file_ = nullptr;
        const bool failed = std::ferror(f) != 0;
        if (std::fclose(f) != 0 || failed) {
            const std::string reason = std::strerror(errno);
            std::remove(path_.c_str());
            throw std::runtime_error("cannot write '" + path_ + "': " + reason);
        }
    }
    void write_and_close(std::string_view text) {
        write(text);
        close();
    }

private:
    std::string path_;
    std::FILE* file_;
};

// A view's run from the values given: its outputs opened first (a bad path stops the program
// before any work), the run with a progress bar, its CSV written as it goes, then its picture
// and JSON; on standard output the report and the files written, or the one output asked
// for there (and then a design's note on standard error).
int run_view(HostSession& host, const View& view, const ParsedCommandLine& command_line) {
    PreparedRun prepared = view.prepare(host, command_line.given);
    if (const OptionProblem* problem = std::get_if<OptionProblem>(&prepared)) {
        report_problem(*problem, command_line);
        return usage_error;
    }
    ViewRun& run = *std::get<std::unique_ptr<ViewRun>>(prepared);

    const std::vector<OutputFile> outputs = run.output_files();
    std::vector<std::unique_ptr<OutputStream>> files;
    const OutputFile* printed = nullptr;  // the output that goes to standard output
    for (const OutputFile& o : outputs) {
        if (o.on_standard_output) {
            printed = printed != nullptr ? printed : &o;
            files.push_back(nullptr);
        } else {
            files.push_back(std::make_unique<OutputStream>(o.path));
        }
    }

    RunRequest request;
    std::string csv_text;  // the CSV, when it goes to standard output
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        if (outputs[i].kind == OutputKind::csv) {
            OutputStream* file = files[i].get();
            request.csv = file != nullptr ? TextSink([file](std::string_view piece) { file->write(piece); })
                                          : TextSink([&csv_text](std::string_view piece) { csv_text += piece; });
        }
    }
    const std::string label = run.progress_label();
    ProgressBar bar(label.c_str(), run.progress_total());
    request.progress = [&bar](std::int64_t done, std::int64_t) {
        bar.update(done);
        return true;
    };
    run.run(host, request);
    bar.finish();

    for (std::size_t i = 0; i < outputs.size(); ++i) {
        if (files[i] == nullptr) {
            continue;
        }
        switch (outputs[i].kind) {
            case OutputKind::csv: files[i]->close(); break;
            case OutputKind::picture: files[i]->write_and_close(run.picture()); break;
            case OutputKind::json: files[i]->write_and_close(run.json()); break;
        }
    }
    if (printed != nullptr) {
        const std::string text = printed->kind == OutputKind::json ? run.json()
                                 : printed->kind == OutputKind::csv ? csv_text
                                                                               : run.picture();
        std::fputs(text.c_str(), stdout);
        print_design_note(stderr, command_line);
    } else {
        run.print_report(stdout);
        print_design_note(stdout, command_line);
        for (const OutputFile& o : outputs) {
            std::printf("%s: %s\n", o.label.c_str(), o.path.c_str());
        }
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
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
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "tolix-preview: %s\n", e.what());
        return 1;
    }
}
