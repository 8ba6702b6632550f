// tolix._pupils: the pupil bench (tools/pupils/) for the package's tolix.pupils, a host of the
// module like tolix-preview pupils: its options go through the pupil view's option table
// exactly as the command line's do (the values as text, read by each row's rule, then checked
// together), and its answers are the bench's own structs, handed over as dicts and numpy
// arrays. The bench runs with the interpreter's lock released, taking it only between blocks
// of module calls, to look for a KeyboardInterrupt and to draw its progress; it calls the
// module through UserDefinedSurface3, which in the package's extension is its door's
// (python/door/), beside the one copy of the core. A second module of that extension, beside
// tolix._tolix.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "answer_objects.h"
#include "option_rows.h"
#include "tools/kit/design.h"
#include "tools/kit/host_session.h"
#include "tools/kit/progress.h"
#include "tools/kit/progress_bar.h"
#include "tools/kit/view.h"
#include "tools/pupil_view/pupil_view.h"
#include "tools/pupils/pupil_bench.h"

namespace py = pybind11;

namespace tolix::python::pupils {

namespace {

py::dict error_reply(const kit::OptionProblem& p) {
    py::dict problem;
    problem["option"] = p.option;
    problem["reason"] = p.reason;
    py::dict reply;
    reply["error"] = problem;
    return reply;
}

// A line on sys.stderr, as the interpreter's own stream has it (a notebook's too).
void to_stderr(const std::string& text) {
    py::object err = py::module_::import("sys").attr("stderr");
    if (!err.is_none()) {
        err.attr("write")(text);
        err.attr("flush")();
    }
}

bool stderr_is_terminal() {
    py::object err = py::module_::import("sys").attr("stderr");
    return !err.is_none() && py::hasattr(err, "isatty") && err.attr("isatty")().cast<bool>();
}

// {"ok": the answer} or {"error": {"option", "reason"}}: the given values, (option name, text)
// pairs as the command line takes them, applied to the view's defaults in turn and checked
// together, then the view run on them, as every front end runs a view. A long run states its
// size on sys.stderr first and shows its progress there when it is a terminal. A
// KeyboardInterrupt (or another signal's exception) stops the run at its next block of module
// calls, in any of its stages, and is raised.
py::dict run(const std::vector<std::pair<std::string, std::string>>& values) {
    kit::GivenValues given;
    for (const auto& [option, text] : values) {
        given.push_back({option, text});
    }
    const kit::View& view = pupil_view::view();
    kit::HostSession host;
    kit::PreparedRun prepared = view.prepare(host, given);
    if (kit::OptionProblem* refused = std::get_if<kit::OptionProblem>(&prepared)) {
        return error_reply(*refused);
    }
    std::unique_ptr<kit::ViewRun> run = std::move(std::get<std::unique_ptr<kit::ViewRun>>(prepared));
    const kit::RunSize size = run->size();
    const bool stated = kit::is_long(size);
    if (stated) {
        to_stderr("tolix.pupils: " + kit::size_text(size) + "; Ctrl-C stops it (KeyboardInterrupt)\n");
    }
    const auto draw = [](std::string_view line) {
        try {
            to_stderr(std::string(line));
        } catch (const py::error_already_set&) {  // a stream that fails shows no bar
        }
    };
    kit::ProgressBar bar("tolix.pupils", size.steps, draw, stated && stderr_is_terminal());

    std::optional<kit::OptionProblem> problem;
    bool interrupted = false;
    {
        py::gil_scoped_release unlocked;
        kit::RunRequest request;
        request.progress = [&interrupted, &bar](std::int64_t done, std::int64_t) {
            py::gil_scoped_acquire locked;
            interrupted = interrupted || PyErr_CheckSignals() != 0;
            if (!interrupted) {
                bar.update(done);
            }
            return !interrupted;
        };
        try {
            run->run(host, request);
        } catch (const kit::RunStopped&) {
            // interrupted: raised below
        } catch (const tolix::pupils::OptionError& e) {
            problem = kit::OptionProblem{e.problem().option, e.problem().reason};
        }
    }
    if (interrupted) {
        py::error_already_set raised;  // fetched first: the bar's last line is Python's to write
        bar.finish();
        throw raised;
    }
    bar.finish();
    if (problem) {
        return error_reply(*problem);
    }
    const pupil_view::PupilRun& done = pupil_view::pupil_run(*run);
    py::dict reply;
    reply["ok"] = answer_object(done.description, done.options, done.answer);
    return reply;
}

// A design file, read as tolix-preview pupils --design reads it (the same limits, the same
// refusals): {"ok": {"values": [(option, text, refused)], "left_out": [option]}}, each of the
// design's options as the text a front end gives and why its value cannot be one ("" when it
// can), or {"error": {"option": "", "reason"}}. The path as the file system's bytes.
py::dict read_design(const std::string& path) {
    kit::DesignRead read;
    {
        py::gil_scoped_release unlocked;
        kit::HostSession host;
        read = kit::design_of_file(pupil_view::view().describe(host), path);
    }
    if (const kit::DesignRefused* refused = std::get_if<kit::DesignRefused>(&read)) {
        return error_reply({"", refused->reason});
    }
    const kit::Design& design = std::get<kit::Design>(read);
    py::list values;
    for (const kit::DesignValue& v : design.values) {
        values.append(py::make_tuple(v.option, v.text, v.refused));
    }
    py::dict ok;
    ok["values"] = values;
    ok["left_out"] = design.left_out;
    py::dict reply;
    reply["ok"] = ok;
    return reply;
}

}  // namespace

}  // namespace tolix::python::pupils

PYBIND11_MODULE(_pupils, m) {
    using namespace tolix::python::pupils;
    m.doc() = "The pupil bench on the pupil view's option table (the compiled half of tolix.pupils).";
    m.def("view_table", &view_table, "The pupil view's option table: its groups and rows, each with its default.");
    m.def("run", &run, py::arg("given"),
          "The bench on the given (option name, text) pairs: {'ok': answer} or {'error': {'option', 'reason'}}.");
    m.def("read_design", &read_design, py::arg("path"),
          "A design file (the bench's JSON), its options as (option name, text, refused) and those it lacks: "
          "{'ok': {'values', 'left_out'}} or {'error': {'option', 'reason'}}.");
}
