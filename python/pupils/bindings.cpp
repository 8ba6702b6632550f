// tolix._pupils: the pupil bench (tools/pupils/) for the package's tolix.pupils, a host of the
// module like tolix-preview pupils: its options go through the pupil view's option table
// exactly as the command line's do (the values as text, read by each row's rule, then checked
// together), and its answers are the bench's own structs, handed over as dicts and numpy
// arrays. The bench runs with the interpreter's lock released; it calls the module through
// UserDefinedSurface3, which in the package's extension is its door's (python/door/), beside
// the one copy of the core. A second module of that extension, beside tolix._tolix.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "answer_objects.h"
#include "option_rows.h"
#include "tools/preview/host_session.h"
#include "tools/pupil_view/pupil_view_options.h"
#include "tools/pupils/pupil_bench.h"

namespace py = pybind11;

namespace tolix::python::pupils {

namespace {

// The module's Describe answer, asked once.
const std::string& module_description() {
    static const std::string description = preview::HostSession().describe(0);
    return description;
}

py::dict error_reply(const preview::OptionProblem& p) {
    py::dict problem;
    problem["option"] = p.option;
    problem["reason"] = p.reason;
    py::dict reply;
    reply["error"] = problem;
    return reply;
}

// {"ok": the answer} or {"error": {"option", "reason"}}: the given values, (option name, text)
// pairs as the command line takes them, applied to the view's defaults in turn and checked
// together, then the bench run on them. A KeyboardInterrupt (or another signal's exception)
// stops a Monte Carlo between its blocks of draws.
py::dict run(const std::vector<std::pair<std::string, std::string>>& values) {
    preview::GivenValues given;
    for (const auto& [option, text] : values) {
        given.push_back({option, text});
    }
    preview::PupilViewOptions options;
    std::optional<preview::OptionProblem> problem;
    std::optional<tolix::pupils::BenchAnswer> answer;
    bool interrupted = false;
    {
        py::gil_scoped_release unlocked;
        problem = preview::apply_given(preview::pupil_view(), options, given);
        if (!problem) {
            tolix::pupils::BenchProgress progress;
            progress.draws = [&interrupted](int, int) {
                py::gil_scoped_acquire locked;
                interrupted = PyErr_CheckSignals() != 0;
                return !interrupted;
            };
            try {
                answer = tolix::pupils::run_bench(options.bench, progress);
            } catch (const tolix::pupils::OptionError& e) {
                problem = preview::OptionProblem{e.problem().option, e.problem().reason};
            }
        }
        module_description();
    }
    if (interrupted) {
        throw py::error_already_set();
    }
    if (problem) {
        return error_reply(*problem);
    }
    py::dict reply;
    reply["ok"] = answer_object(module_description(), options, *answer);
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
}
