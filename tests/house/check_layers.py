#!/usr/bin/env python3
"""The house drawn from the includes: which layer reaches which, checked against what each
layer may use.

For every source file the build compiles (compile_commands.json) it reads two things: the
build's include paths for that file (each -I directory, with the folders of links that
cmake/include_dirs.cmake makes followed to the source folders they show), and the #include
lines of the file and of every header of the source tree it reaches. Each file belongs to the
layer of its folder; a layer may reach only the layers listed for it below. It fails when an
include line, or an include path, reaches a layer it may not, and prints the house: each
layer and the layers its include lines reach.

    check_layers.py SOURCE_DIR BUILD_DIR     check one build
    check_layers.py --self-test              the checker against a small tree with faults
"""
import json
import os
import re
import shlex
import sys
import tempfile

# The core's own layers, and the headers inside optics/ that nothing outside it includes.
CORE = ["optics", "jitter"]
OPTICS_INTERNAL = {"optics/facet_kernel.h", "optics/lanes.h"}
PUBLIC = ["include/tolix"]
# The core's value types and its generator, which the host-side support predicts with.
CORE_VALUE_TYPES = {"optics/vector3.h", "optics/facet_model.h", "optics/intersect.h",
                    "optics/prepared_pyramid.h", "jitter/jitter.h", "jitter/generator.h",
                    "jitter/random_int.h"}
HOSTSIDE = ["hostside"]
RECORDS = ["hostside/records"]

# Layer name -> (the folders it holds, the layers it may reach besides itself). The first
# layer whose folder holds a file is the file's layer. A reach of "value types" allows the
# core's value-type headers alone.
LAYERS = [
    ("public headers", ["include/tolix"], []),
    ("core", CORE, []),
    ("requests", ["surface"], ["public headers", "core"]),
    # The floating-point state of a call: the guard every front end of the core holds.
    ("floating-point state", ["fp_state"], []),
    ("export", ["export"], ["public headers", "core", "requests", "floating-point state"]),
    ("host records", RECORDS, ["public headers"]),
    ("host-side support", HOSTSIDE, ["public headers", "host records", "value types"]),
    # tolix-preview, the program: the command line over both views.
    ("preview command line", ["tools/preview/main.cpp", "tools/preview/command_line.cpp",
                              "tools/preview/command_line.h", "tools/preview/progress_bar.cpp",
                              "tools/preview/progress_bar.h", "tools/preview/tests/command_line_test.cpp"],
     ["public headers", "host records", "preview", "pupil bench", "pupil view"]),
    # The preview's second view, the pupil bench on the preview's table, numbers and picture.
    ("pupil view", ["tools/pupil_view"], ["public headers", "host records", "preview", "pupil bench"]),
    ("preview", ["tools/preview"], ["public headers", "host records"]),
    ("pupil bench", ["tools/pupils"], ["public headers", "host records", "preview"]),
    # The page's module, and beside it the host-side program that runs the conformance table
    # in WebAssembly.
    ("web conformance", ["web/conformance_ulps.cpp"],
     ["public headers", "host records", "host-side support", "value types"]),
    ("web page", ["web"], ["public headers", "host records", "preview", "pupil bench", "pupil view"]),
    # The Python package's door, the one part of its extension that reaches the core: a front
    # end of the core beside the export, which runs the core's request handler with
    # generators of its own (docs/python.md) and holds the entry point its pupil bench calls.
    ("python door", ["python/door"], ["public headers", "core", "requests", "floating-point state"]),
    ("python conformance", ["python/tests"],
     ["public headers", "host records", "host-side support", "value types"]),
    # Its pupil bench, tolix._pupils, is a front end of the bench like the command line: the
    # module only through its entry point, the options through the pupil view's table.
    ("python pupil bench", ["python/pupils", "python/bench/pupils_loop.cpp"],
     ["public headers", "host records", "preview", "pupil bench", "pupil view"]),
    # The benchmark's C++ loop over the core, the package's measure.
    ("python benchmark", ["python/bench"], ["public headers", "core", "requests", "floating-point state"]),
    # The rest of the package's compiled half: the core only through its door (and the value
    # types the door's batch speaks in).
    ("python package", ["python"], ["public headers", "python door", "value types"]),
    # Programs that measure, fuzz and test the module: everything but optics/'s internals.
    ("benchmarks", ["bench"], ["public headers", "core", "requests", "floating-point state", "export",
                               "host records", "host-side support"]),
    ("fuzzer", ["fuzz"], ["public headers", "host records", "host-side support", "value types"]),
    ("tests", ["tests"], ["public headers", "core", "requests", "floating-point state", "export",
                          "host records", "host-side support"]),
    ("examples", ["examples"], ["public headers"]),
]
# The layers that see the module only through its public headers and the host records: the
# tools. Their include paths must not reach the core, the requests or the export either.
TOOLS = {"preview command line", "preview", "pupil view", "pupil bench", "web page", "python pupil bench"}
SOURCE_SUFFIXES = (".h", ".hpp", ".c", ".cc", ".cpp", ".S")
INCLUDE_LINE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)


def layer_of(rel):
    for name, folders, _ in LAYERS:
        for folder in folders:
            if rel == folder or rel.startswith(folder + "/"):
                return name
    return None


def may_reach(layer, target_rel):
    """Whether a file of `layer` may include the source file `target_rel`."""
    target = layer_of(target_rel)
    if target_rel in OPTICS_INTERNAL and layer != "core":
        return False
    if target == layer:
        return True
    reach = next(r for n, _, r in LAYERS if n == layer)
    if target in reach:
        return True
    return "value types" in reach and target_rel in CORE_VALUE_TYPES


class Tree:
    def __init__(self, source, build):
        self.source = os.path.realpath(source)
        self.build = os.path.realpath(build)
        self.reach_cache = {}

    def rel(self, path):
        """The path relative to the source tree, or None when it lies outside it or in a build."""
        real = os.path.realpath(path)
        if not real.startswith(self.source + os.sep):
            return None
        rel = os.path.relpath(real, self.source)
        if rel.split(os.sep)[0] in ("build", ".git") or real.startswith(self.build + os.sep):
            return None
        return rel.replace(os.sep, "/")

    def folders_reached(self, include_dir):
        """The source folders whose files an -I directory shows, links followed."""
        if include_dir in self.reach_cache:
            return self.reach_cache[include_dir]
        folders = set()
        real = os.path.realpath(include_dir)
        if os.path.isdir(real) and (real == self.source or real.startswith(self.source + os.sep)):
            # Never from the source root into its build trees or the repository's own files.
            pruned = {os.path.join(self.source, "build"), os.path.join(self.source, ".git")}
            for root, dirs, files in os.walk(include_dir, followlinks=True):
                dirs[:] = [d for d in dirs if os.path.realpath(os.path.join(root, d)) not in pruned
                           and os.path.realpath(os.path.join(root, d)).startswith(self.source + os.sep)]
                for f in files:
                    if f.endswith(SOURCE_SUFFIXES):
                        rel = self.rel(os.path.join(root, f))
                        if rel is not None:
                            folders.add(os.path.dirname(rel))
        self.reach_cache[include_dir] = folders
        return folders


def compile_entries(build):
    """(source file, its include directories, the files it is made to include) of each command."""
    with open(os.path.join(build, "compile_commands.json")) as f:
        entries = json.load(f)
    separate = {"-I": "dir", "-isystem": "dir", "-iquote": "dir", "-idirafter": "dir", "-include": "forced"}
    for e in entries:
        args = e.get("arguments") or shlex.split(e["command"])
        directory = e.get("directory", build)
        dirs, forced, expect = [], [], None
        for a in args:
            if expect:
                (dirs if expect == "dir" else forced).append(a)
                expect = None
            elif a in separate:
                expect = separate[a]
            else:
                for flag in ("-isystem", "-iquote", "-idirafter", "-I"):
                    if a.startswith(flag):
                        dirs.append(a[len(flag):])
                        break
        dirs = [d if os.path.isabs(d) else os.path.join(directory, d) for d in dirs]
        file = e["file"] if os.path.isabs(e["file"]) else os.path.join(directory, e["file"])
        yield file, dirs, forced


def resolve(name, quote, includer, dirs):
    candidates = ([os.path.dirname(includer)] if quote == '"' else []) + dirs
    for d in candidates:
        path = os.path.join(d, name)
        if os.path.isfile(path):
            return path
    return None


def check(source, build, out=sys.stdout):
    tree = Tree(source, build)
    faults = []
    arrows = {}
    checked = set()
    for file, dirs, forced in compile_entries(build):
        rel = tree.rel(file)
        if rel is None:
            continue
        layer = layer_of(rel)
        if layer is None:
            faults.append(f"{rel}: in no layer of tests/house/check_layers.py")
            continue
        # The include paths of a tool reach no layer it may not use.
        for d in dirs:
            for folder in sorted(tree.folders_reached(d)):
                target = layer_of(folder)
                if layer in TOOLS and target != layer and target not in \
                        next(r for n, _, r in LAYERS if n == layer):
                    faults.append(f"{rel} ({layer}) is compiled with the include path {d}, "
                                  f"which reaches {folder}/ ({target})")
        # Its include lines, and those of every header of the tree it reaches.
        todo = [file] + [f for f in forced if os.path.isfile(f)]
        while todo:
            path = todo.pop()
            prel = tree.rel(path)
            if prel is None or (prel, tuple(dirs)) in checked:
                continue
            checked.add((prel, tuple(dirs)))
            player = layer_of(prel)
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
            for quote, name in INCLUDE_LINE.findall(text):
                target = resolve(name, quote, path, dirs)
                trel = tree.rel(target) if target else None
                if trel is None:
                    continue  # the system's, or a file the build writes
                tlayer = layer_of(trel)
                arrows.setdefault(player, set()).add(tlayer)
                if player is not None and not may_reach(player, trel):
                    faults.append(f"{prel} ({player}) includes {trel} ({tlayer})")
                todo.append(target)
    print("The house, drawn from the include lines (layer -> the layers it includes):", file=out)
    for name, _, _ in LAYERS:
        if name in arrows:
            others = sorted(a for a in arrows[name] if a != name and a is not None)
            print(f"  {name} -> {', '.join(others) if others else '(itself only)'}", file=out)
    for fault in sorted(set(faults)):
        print(f"FAULT: {fault}", file=out)
    print(f"{len(set(faults))} faults", file=out)
    return not faults


def self_test():
    """A small tree with one fault of each kind: the checker must find all three."""
    with tempfile.TemporaryDirectory() as root:
        src = os.path.join(root, "src")
        build = os.path.join(src, "build", "t")

        def write(rel, text):
            path = os.path.join(src, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)

        write("optics/vector3.h", "#pragma once\n")
        write("optics/facet_kernel.h", '#include "optics/vector3.h"\n')
        write("include/tolix/host_records.h", "#pragma once\n")
        write("tools/preview/beam.cpp", '#include <tolix/host_records.h>\n#include "optics/vector3.h"\n')
        write("tests/core/kernel_test.cpp", '#include "optics/facet_kernel.h"\n')
        core_links = os.path.join(build, "include", "core")
        os.makedirs(core_links)
        os.symlink(os.path.join(src, "optics"), os.path.join(core_links, "optics"))
        commands = [
            {"directory": build, "file": os.path.join(src, "tools/preview/beam.cpp"),
             "command": f"c++ -I{os.path.join(src, 'include')} -I {core_links} -c beam.cpp"},
            {"directory": build, "file": os.path.join(src, "tests/core/kernel_test.cpp"),
             "command": f"c++ -I{core_links} -c kernel_test.cpp"},
        ]
        with open(os.path.join(build, "compile_commands.json"), "w") as f:
            json.dump(commands, f)
        report = []

        class Lines:
            def write(self, s):
                report.append(s)

        ok = check(src, build, out=Lines())
        text = "".join(report)
        expected = [
            "tools/preview/beam.cpp (preview) includes optics/vector3.h (core)",
            f"tools/preview/beam.cpp (preview) is compiled with the include path {core_links}, "
            "which reaches optics/ (core)",
            "tests/core/kernel_test.cpp (tests) includes optics/facet_kernel.h (core)",
        ]
        missing = [e for e in expected if e not in text]
        if ok or missing:
            print(text)
            print("the checker missed: " + "; ".join(missing) if missing else "the checker passed a faulty tree")
            return False
        print("the checker finds an include line into the core, an include path into it, and "
              "optics/'s internals included from outside")
        return True


if __name__ == "__main__":
    if sys.argv[1:] == ["--self-test"]:
        sys.exit(0 if self_test() else 1)
    if len(sys.argv) != 3:
        print(__doc__)
        sys.exit(2)
    sys.exit(0 if check(sys.argv[1], sys.argv[2]) else 1)
