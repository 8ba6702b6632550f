// tolix._tolix: the module's requests on numpy arrays, for the package in tolix/, through the
// package's door to the core (python/door/).
//
// The arrays are taken as they are (never converted, so never copied behind the caller's
// back) and checked here once more, whatever the Python side checked: an array of the wrong
// type, shape or layout is a TypeError or ValueError, never a read or write out of bounds.
// The loops run with the interpreter's lock released.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdint>
#include <mutex>
#include <string>

#include "jitter/generator.h"
#include "python/door/ray_batch.h"

namespace py = pybind11;

namespace tolix::python {

namespace {

// A generator a script holds: the module's jitter generator from the fixed state each host
// thread starts with, and the number of calls it has served. Threads that share one take
// turns, batch by batch, so each batch draws an unbroken run of its sequence.
struct ScriptGenerator {
    mutable std::mutex mutex;
    jitter::Generator generator;
    std::uint64_t calls = 0;

    ScriptGenerator() = default;
    ScriptGenerator(const ScriptGenerator& other) {
        std::lock_guard lock(other.mutex);
        generator = other.generator;
        calls = other.calls;
    }
};

// The generator of the calling thread when a script names none: as the module keeps one per
// host thread, from the same fixed state at the thread's first call.
thread_local jitter::Generator thread_generator;

// Runs `work` on the script's generator, or on the thread's own when there is none, with the
// interpreter's lock released.
template <class Work>
void with_generator(ScriptGenerator* script, std::uint64_t calls, Work&& work) {
    py::gil_scoped_release unlocked;
    if (script == nullptr) {
        work(thread_generator);
        return;
    }
    std::lock_guard lock(script->mutex);
    work(script->generator);
    script->calls += calls;
}

std::string shape_of(const py::array& a) {
    std::string s = "(";
    for (py::ssize_t d = 0; d < a.ndim(); ++d) {
        s += (d > 0 ? ", " : "") + std::to_string(a.shape(d));
    }
    return s + (a.ndim() == 1 ? ",)" : ")");
}

template <class T>
void require_dtype(const py::array& a, const char* name) {
    if (!a.dtype().equal(py::dtype::of<T>())) {
        throw py::type_error(std::string(name) + ": expected an array of " +
                             py::str(py::dtype::of<T>()).cast<std::string>() + ", got " +
                             py::str(a.dtype()).cast<std::string>());
    }
}

// An input of n rows of three (or of one row for every ray), any strides.
Rows3 input_rows(const py::array& a, const char* name, py::ssize_t n) {
    require_dtype<double>(a, name);
    if (a.ndim() != 2 || a.shape(1) != 3 || (a.shape(0) != n && a.shape(0) != 1)) {
        throw py::value_error(std::string(name) + ": expected shape (" + std::to_string(n) + ", 3) or (1, 3), got " +
                              shape_of(a));
    }
    return {static_cast<const unsigned char*>(a.data()), a.shape(0) == 1 ? 0 : a.strides(0), a.strides(1)};
}

// An output the loop writes densely: n rows of `columns` (0: a vector of n), C order,
// writeable.
template <class T>
T* output(py::array& a, const char* name, py::ssize_t n, py::ssize_t columns) {
    require_dtype<T>(a, name);
    const bool shape_ok = columns == 0 ? a.ndim() == 1 && a.shape(0) == n
                                       : a.ndim() == 2 && a.shape(0) == n && a.shape(1) == columns;
    if (!shape_ok) {
        throw py::value_error(std::string(name) + ": expected shape (" + std::to_string(n) +
                              (columns == 0 ? ",)" : ", " + std::to_string(columns) + ")") + ", got " + shape_of(a));
    }
    if ((a.flags() & py::array::c_style) == 0) {
        throw py::value_error(std::string(name) + ": expected a C-contiguous array to write into");
    }
    if (!a.writeable()) {
        throw py::value_error(std::string(name) + ": expected a writeable array, got a read-only one");
    }
    return static_cast<T*>(a.mutable_data());
}

void trace(const SurfaceRecord& surface, const py::array& start, const py::array& direction, py::ssize_t n,
           bool flat, std::int32_t fail_code, ScriptGenerator* generator, py::array hit, py::array normal,
           py::array path_length, py::array new_direction, py::array facet, py::array status, py::object result) {
    if (n < 0) {
        throw py::value_error("n: expected a count of rays, got " + std::to_string(n));
    }
    const Rows3 s = input_rows(start, "start", n);
    const Rows3 d = input_rows(direction, "direction", n);
    TraceAnswers out{output<double>(hit, "hit", n, 3),
                     output<double>(normal, "normal", n, 3),
                     output<double>(path_length, "path_length", n, 0),
                     output<double>(new_direction, "direction", n, 3),
                     output<std::int8_t>(facet, "facet", n, 0),
                     output<std::int8_t>(status, "status", n, 0),
                     nullptr};
    py::array result_array;
    if (!result.is_none()) {
        if (!py::isinstance<py::array>(result)) {
            throw py::type_error("result: expected an array of int32 or None");
        }
        result_array = result.cast<py::array>();
        out.result = output<std::int32_t>(result_array, "result", n, 0);
    }
    const auto count = static_cast<std::size_t>(n);
    with_generator(generator, count, [&](jitter::Generator& g) { surface.trace(s, d, count, flat, fail_code, g, out); });
}

void sag(const SurfaceRecord& surface, const py::array& start, const py::array& direction, py::ssize_t n,
         ScriptGenerator* generator, py::array out) {
    if (n < 0) {
        throw py::value_error("n: expected a count of rays, got " + std::to_string(n));
    }
    const Rows3 s = input_rows(start, "start", n);
    const Rows3 d = input_rows(direction, "direction", n);
    double* heights = output<double>(out, "out", n, 0);
    const auto count = static_cast<std::size_t>(n);
    with_generator(generator, count, [&](jitter::Generator& g) { surface.sag(s, d, count, g, heights); });
}

}  // namespace

}  // namespace tolix::python

PYBIND11_MODULE(_tolix, m) {
    using namespace tolix::python;
    m.doc() = "The tolix surface module's requests on arrays (the compiled half of the tolix package).";
    m.attr("__version__") = TOLIX_VERSION;
    // The other modules this extension holds, which tolix/ loads from its file: the pupil bench
    // (python/pupils/), where the build has it.
#if defined(TOLIX_PYTHON_PUPIL_BENCH)
    m.attr("_modules") = py::make_tuple("_pupils");
#else
    m.attr("_modules") = py::tuple();
#endif

    py::class_<ScriptGenerator>(m, "Generator", R"doc(
The module's jitter generator, held by a script.

A new Generator is at the fixed state every host thread's generator starts from. Each
traced or sagged ray is one call of the module and advances it as that call advances a
host thread's generator (two to five draws); a ray that misses is retried from a start
moved by the jitter of its own call. Pass the same new Generator, or a copy, to the same
calls in the same order and every answer repeats, bit for bit.

Threads that share a Generator take turns, one batch at a time.)doc")
        .def(py::init<>())
        .def_property_readonly(
            "calls", [](ScriptGenerator& g) {
                std::lock_guard lock(g.mutex);
                return g.calls;
            },
            "The number of module calls (rays and advanced calls) this generator has served.")
        .def(
            "advance",
            [](ScriptGenerator& g, long long calls) {
                if (calls < 0) {
                    throw py::value_error("calls: expected a number of calls, 0 or more, got " + std::to_string(calls));
                }
                py::gil_scoped_release unlocked;
                std::lock_guard lock(g.mutex);
                advance(g.generator, static_cast<std::uint64_t>(calls));
                g.calls += static_cast<std::uint64_t>(calls);
            },
            py::arg("calls"), R"doc(
Advance the generator as `calls` calls of the module would, whatever they ask: a host
thread's generator after that many calls. Returns None.)doc")
        .def("copy", [](const ScriptGenerator& g) { return ScriptGenerator(g); },
             "An independent generator at the same position.")
        .def("__copy__", [](const ScriptGenerator& g) { return ScriptGenerator(g); })
        .def("__deepcopy__", [](const ScriptGenerator& g, py::object) { return ScriptGenerator(g); }, py::arg("memo"))
        .def("__repr__", [](ScriptGenerator& g) {
            std::lock_guard lock(g.mutex);
            return "tolix.Generator(calls=" + std::to_string(g.calls) + ")";
        });

    py::class_<SurfaceRecord>(m, "_SurfaceRecord")
        .def(py::init<const Angles&, double, double>(), py::arg("angles"), py::arg("index_before"),
             py::arg("index_after"))
        .def_property_readonly("facet_normals",
                               [](const SurfaceRecord& s) {
                                   py::array_t<double> normals({4, 3});
                                   auto v = normals.mutable_unchecked<2>();
                                   for (py::ssize_t k = 0; k < 4; ++k) {
                                       const auto n = s.pyramid().facets[k].normal;
                                       v(k, 0) = n.x;
                                       v(k, 1) = n.y;
                                       v(k, 2) = n.z;
                                   }
                                   return normals;
                               })
        .def("trace", &trace, py::arg("start").noconvert(), py::arg("direction").noconvert(), py::arg("n"),
             py::arg("flat"), py::arg("fail_code"), py::arg("generator").none(true), py::arg("hit").noconvert(),
             py::arg("normal").noconvert(), py::arg("path_length").noconvert(),
             py::arg("new_direction").noconvert(), py::arg("facet").noconvert(), py::arg("status").noconvert(),
             py::arg("result").none(true))
        .def("sag", &sag, py::arg("start").noconvert(), py::arg("direction").noconvert(), py::arg("n"),
             py::arg("generator").none(true), py::arg("out").noconvert());

    m.def("_ray_statuses", [] {
        py::list statuses;
        for (const RayStatusName& s : ray_status_names) {
            statuses.append(py::make_tuple(s.name, static_cast<int>(s.status), s.meaning));
        }
        return statuses;
    });

    m.def("_module_answers", [] {
        const ModuleAnswers a = ask_module();
        return py::make_tuple(a.description, a.names, a.defaults);
    });
}
