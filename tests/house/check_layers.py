"""The house drawn from the includes: which layer reaches which, checked against what each
layer may use.

The layers are written once, in cmake/house.json: each with its folders and the layers it may
reach besides itself. For every source file the build compiles (compile_commands.json) it
reads two things: the build's include paths for that file (each -I directory, with the folders
of links that cmake/include_dirs.cmake makes followed to the source folders they show), and the
#include lines of the file and of every header of the source tree it reaches. Each file belongs
to the layer of the longest folder that holds it. It fails when an include line, or an include
path of a layer that sees the module only as a host does, reaches a layer it may not, and
prints the house: each layer and the layers its include lines reach.

    check_layers.py SOURCE_DIR BUILD_DIR     check one build
    check_layers.py --table [SOURCE_DIR]     the table of the house, as docs/building.md holds it
    check_layers.py --doc SOURCE_DIR         check that docs/building.md holds that table
    check_layers.py --self-test              the checker against a small tree with faults
"""
import json
import os
import re
import shlex
import sys
import tempfile

HOUSE_FILE = os.path.join("cmake", "house.json")
DOC_FILE = os.path.join("docs", "building.md")
SOURCE_SUFFIXES = (".h", ".hpp", ".c", ".cc", ".cpp", ".S")
INCLUDE_LINE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)


class House:
    """The layers of cmake/house.json: a file's layer, and whether it may include another file."""

    def __init__(self, house):
        self.layers = house["layers"]
        self.by_name = {layer["name"]: layer for layer in self.layers}
        self.value_types = set(house["value_types"]["files"])
        self.value_types_title = house["value_types"]["title"]
        self.internal = set(house["internal"]["files"])
        self.internal_layer = house["internal"]["layer"]
        self.folders = sorted(((folder, layer["name"]) for layer in self.layers for folder in layer["folders"]),
                              key=lambda f: -len(f[0]))
        for layer in self.layers:
            for reached in layer["reaches"]:
                if reached not in self.by_name and reached != "value types":
                    raise ValueError(f"{HOUSE_FILE}: layer '{layer['name']}' reaches '{reached}', which is no layer")

    @staticmethod
    def read(source):
        with open(os.path.join(source, HOUSE_FILE), encoding="utf-8") as f:
            return House(json.load(f))

    def layer_of(self, rel):
        for folder, name in self.folders:
            if rel == folder or rel.startswith(folder + "/"):
                return name
        return None

    def reaches(self, layer):
        return self.by_name[layer]["reaches"]

    def host_view(self, layer):
        return self.by_name[layer].get("host_view", False)

    def may_reach(self, layer, target_rel):
        """Whether a file of `layer` may include the source file `target_rel`."""
        target = self.layer_of(target_rel)
        if target_rel in self.internal and layer != self.internal_layer:
            return False
        if target == layer:
            return True
        reach = self.reaches(layer)
        if target in reach:
            return True
        return "value types" in reach and target_rel in self.value_types

    def table(self):
        """The table of the house in docs/building.md: a row per layer."""
        def title(name):
            return self.value_types_title if name == "value types" else self.by_name[name]["title"]

        def code(folder):
            return f"`{folder}/`" if "." not in os.path.basename(folder) else f"`{folder}`"

        rows = ["| Layer | Folder | May include | Library |", "|---|---|---|---|"]
        for layer in self.layers:
            reach = ", ".join(title(r) for r in layer["reaches"]) or "itself alone"
            rows.append(f"| {layer['title']} | {', '.join(code(f) for f in layer['folders'])} | {reach} | "
                        f"{layer.get('libraries', '')} |")
        return "\n".join(rows) + "\n"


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


def check(source, build, out=sys.stdout, house=None):
    house = house or House.read(source)
    tree = Tree(source, build)
    faults = []
    arrows = {}
    checked = set()
    for file, dirs, forced in compile_entries(build):
        rel = tree.rel(file)
        if rel is None:
            continue
        layer = house.layer_of(rel)
        if layer is None:
            faults.append(f"{rel}: in no layer of {HOUSE_FILE}")
            continue
        # The include paths of a tool reach no layer it may not use.
        for d in dirs:
            for folder in sorted(tree.folders_reached(d)):
                target = house.layer_of(folder)
                if house.host_view(layer) and target != layer and target not in house.reaches(layer):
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
            player = house.layer_of(prel)
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
            for quote, name in INCLUDE_LINE.findall(text):
                target = resolve(name, quote, path, dirs)
                trel = tree.rel(target) if target else None
                if trel is None:
                    continue  # the system's, or a file the build writes
                tlayer = house.layer_of(trel)
                arrows.setdefault(player, set()).add(tlayer)
                if player is not None and not house.may_reach(player, trel):
                    faults.append(f"{prel} ({player}) includes {trel} ({tlayer})")
                todo.append(target)
    print("The house, drawn from the include lines (layer -> the layers it includes):", file=out)
    for name in (layer["name"] for layer in house.layers):
        if name in arrows:
            others = sorted(a for a in arrows[name] if a != name and a is not None)
            print(f"  {name} -> {', '.join(others) if others else '(itself only)'}", file=out)
    for fault in sorted(set(faults)):
        print(f"FAULT: {fault}", file=out)
    print(f"{len(set(faults))} faults", file=out)
    return not faults


def doc_table(doc_text):
    """The table of the house as a doc holds it: from its header line to the first line that
    is no row."""
    lines = doc_text.splitlines()
    header = "| Layer | Folder | May include | Library |"
    if header not in lines:
        return None
    start = lines.index(header)
    end = start
    while end < len(lines) and lines[end].startswith("|"):
        end += 1
    return "\n".join(lines[start:end]) + "\n"


def check_doc(source, out=sys.stdout, house=None):
    """Whether docs/building.md holds the table of the house as cmake/house.json writes it."""
    house = house or House.read(source)
    with open(os.path.join(source, DOC_FILE), encoding="utf-8") as f:
        held = doc_table(f.read())
    wanted = house.table()
    if held == wanted:
        print(f"{DOC_FILE} holds the table of the house ({len(house.layers)} layers)", file=out)
        return True
    print(f"{DOC_FILE}: its table of the house is not the one {HOUSE_FILE} writes; it should be "
          f"(check_layers.py --table):\n{wanted}", file=out)
    if held is not None:
        for line in sorted(set(held.splitlines()) ^ set(wanted.splitlines())):
            print(("  held:   " if line in held.splitlines() else "  wanted: ") + line, file=out)
    return False


def self_test():
    """A small tree with one fault of each kind, on the house of this repository: the checker
    must find every one, and a doc whose table differs from the house."""
    house = House.read(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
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
        write("tools/kit/host_session.cpp", '#include <tolix/host_records.h>\n#include "optics/vector3.h"\n')
        write("tools/kit/option_table.cpp", '#include "tools/beam_view/preview_options.h"\n')
        write("tools/beam_view/preview_options.h", '#pragma once\n#include "tools/pupil_view/pupil_run.h"\n')
        write("tools/pupil_view/pupil_run.h", "#pragma once\n")
        write("tests/core/kernel_test.cpp", '#include "optics/facet_kernel.h"\n')
        write("stray/odd.cpp", "int odd;\n")
        core_links = os.path.join(build, "include", "core")
        os.makedirs(core_links)
        os.symlink(os.path.join(src, "optics"), os.path.join(core_links, "optics"))

        def command(rel, flags):
            return {"directory": build, "file": os.path.join(src, rel), "command": f"c++ {flags} -c {rel}"}

        commands = [
            command("tools/kit/host_session.cpp", f"-I{os.path.join(src, 'include')} -I {core_links}"),
            command("tools/kit/option_table.cpp", f"-I{src}"),
            command("tests/core/kernel_test.cpp", f"-I{core_links}"),
            command("stray/odd.cpp", ""),
        ]
        with open(os.path.join(build, "compile_commands.json"), "w") as f:
            json.dump(commands, f)
        report = []

        class Lines:
            def write(self, s):
                report.append(s)

        ok = check(src, build, out=Lines(), house=house)
        text = "".join(report)
        expected = [
            "tools/kit/host_session.cpp (tool kit) includes optics/vector3.h (core)",
            f"tools/kit/host_session.cpp (tool kit) is compiled with the include path {core_links}, "
            "which reaches optics/ (core)",
            "tools/kit/option_table.cpp (tool kit) includes tools/beam_view/preview_options.h (beam view)",
            "tools/beam_view/preview_options.h (beam view) includes tools/pupil_view/pupil_run.h (pupil view)",
            "tests/core/kernel_test.cpp (tests) includes optics/facet_kernel.h (core)",
            f"stray/odd.cpp: in no layer of {HOUSE_FILE}",
        ]
        missing = [e for e in expected if e not in text]
        if ok or missing:
            print(text)
            print("the checker missed: " + "; ".join(missing) if missing else "the checker passed a faulty tree")
            return False

        # A doc whose table has lost a row, and one that has it all.
        table = house.table()
        os.makedirs(os.path.join(src, "docs"))
        with open(os.path.join(src, DOC_FILE), "w") as f:
            f.write("# Building\n\n" + "\n".join(table.splitlines()[:-1]) + "\n\nMore.\n")
        short = check_doc(src, out=Lines(), house=house)
        with open(os.path.join(src, DOC_FILE), "w") as f:
            f.write("# Building\n\n" + table + "\nMore.\n")
        whole = check_doc(src, out=Lines(), house=house)
        if short or not whole:
            print("the doc check " + ("passed a table short of a row" if short else "refused the house's own table"))
            return False
        print("the checker finds an include line into the core, an include path into it, a floor that "
              "reaches one above it, a view that reaches another, optics/'s internals included from "
              "outside, a file in no layer, and a doc whose table is not the house's")
        return True


if __name__ == "__main__":
    if sys.argv[1:] == ["--self-test"]:
        sys.exit(0 if self_test() else 1)
    if sys.argv[1:2] == ["--table"] and len(sys.argv) <= 3:
        sys.stdout.write(House.read(sys.argv[2] if len(sys.argv) == 3 else
                                    os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")).table())
        sys.exit(0)
    if sys.argv[1:2] == ["--doc"] and len(sys.argv) == 3:
        sys.exit(0 if check_doc(sys.argv[2]) else 1)
    if len(sys.argv) != 3:
        print(__doc__)
        sys.exit(2)
    sys.exit(0 if check(sys.argv[1], sys.argv[2]) else 1)
