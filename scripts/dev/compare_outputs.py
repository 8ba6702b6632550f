#!/usr/bin/env python3
"""Every output of the tools, from two builds, byte for byte: what a change that should change
no output must leave as it was.

    scripts/dev/compare_outputs.py OLD NEW [--parts cli,guide,page,python] [--keep DIR]

OLD and NEW are build folders as the presets make them (build/, holding native/ and web/), or
a native build folder alone (then only the command line, the guide and Python). For each part
both builds are run on the same option sets and every answer compared as bytes:

  cli     tolix-preview and tolix-preview pupils on each option set below: standard output,
          standard error, exit code, and every file it writes (the picture, the CSV, the JSON);
          with the pupils also --json - and --csv - on standard output; and refused options.
  guide   the guide's pictures (docs/pictures.txt), drawn as the build draws them.
  page    the page's module (WEB/web/tolix_web.js and .wasm, under node, scripts/dev/
          page_replies.js): the table, the checks and the address queries, each run on a fresh
          instance with its files and the rays under points of its picture, and the CSV in pieces.
  python  tolix.pupils.run() on the pupil option sets (scripts/dev/pupil_answers.py), every
          array and float by its bits, options(), and the refusals' texts.

An output that is JSON in both builds is the same when every field of the old one is in the
new one with the same value (new fields may be added; a list holds as many items), and a text
of several lines (a CSV, a table) when the new one holds every line of the old one in order
(new lines may be added); a text inside a JSON reply (a file the page hands over) is compared
as the output it is. Where the
new build has options the old one has not that change its defaults (--layout), the new build
is run with the values that give the old answers (NEW_PUPIL_OPTIONS), on every part, and
what its answers then add is allowed: a JSON list may hold new items among the old ones in
their order, a text (the table, the CSV) new lines among the old ones in their order, a run's
options the added ones; a picture, whose heading names them, is not compared.

Exit status 0 when every output is the same, 1 when one differs (the first lines that differ
are shown), 2 when a part cannot run. --keep writes both builds' outputs under DIR.
"""
import argparse
import difflib
import json
import os
import shlex
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.normpath(os.path.join(HERE, "..", ".."))

# The beam view's option sets: the command line's options (the outputs are added).
BEAM_CASES = {
    "defaults": [],
    "mirror, round beam": ["--mirror", "--beam", "round", "--rays", "301"],
    "falling index": ["--index-before", "1.5", "--index-after", "1"],
    "opposite signs, no mirror": ["--index-after", "-1.5"],
    "crossing ridges, B2 -10": ["--angle-b2", "-10"],
    "crossing ridges, dT1 20": ["--angle-dt1", "20", "--panels", "facet-map,sag-map"],
    "tilted beam": ["--tilt-x", "3", "--tilt-y", "-2.5", "--beam", "round", "--rays", "151"],
    "one ray": ["--rays", "1"],
    "falling facets, insets": ["--angle-b3", "-5", "--angle-db1", "4", "--screen", "1000"],
    "close-up on a ridge": ["--rays", "101", "--map-zoom", "10", "--map-x", "0.42", "--map-y", "-0.42"],
    "wide panels, own title": ["--angle-db1", "8", "--angle-dt3", "4", "--screen", "35", "--panels",
                               "spot-diagram,facet-map", "--panel-width", "700", "--title", "A, b: c & <d>"],
    "total internal reflection": ["--index-before", "1.5", "--index-after", "1", "--angle-b1", "50",
                                  "--angle-b2", "50", "--beam", "round", "--rays", "121"],
    "thinned map, 401": ["--rays", "401", "--angle-dt2", "3"],
}
# The pupil view's option sets: the command line's options after "pupils".
PUPIL_CASES = {
    "defaults": [],
    "flat first, a solver": ["--preset", "flat-first", "--separation", "120", "--angle-db3", "0.25",
                             "--band", "0.55:0.85:3"],
    "two glasses, the pair solver": ["--preset", "two-glasses", "--glass-b", "N-F2", "--second-angle-b1", "-2.5",
                                     "--separation", "100", "--detector-pixels", "200x180"],
    "a mirror, the Monte Carlo": ["--mirror", "--angle-b2", "3", "--tolerance", "--draws", "40", "--seed", "7",
                                  "--sigma-focus", "2.5", "--pupil-rays", "21"],
    "a facet without light": ["--angle-b3", "-2", "--tolerance", "--draws", "20", "--wavelength", "0.7"],
    "tolerance run": ["--tolerance", "--draws", "300", "--seed", "3", "--sigma-base-angle", "60",
                      "--sigma-cross-tilt", "20"],
    "two glasses, no solver": ["--preset", "two-glasses", "--angle-b1", "2.8322", "--angle-b2", "2.8322",
                               "--angle-b3", "2.8322", "--angle-b4", "2.8322", "--second-angle-b1", "1.2939",
                               "--second-angle-b2", "1.2939", "--second-angle-b3", "1.2939",
                               "--second-angle-b4", "1.2939", "--lens-focal-length", "80"],
    "fixed index, wide band": ["--glass-index", "1.45", "--band", "0.5:1.0:10", "--detector-pixels", "400x300",
                               "--pixel", "0.015"],
    "one wavelength, SF11": ["--glass", "N-SF11", "--wavelength", "0.7", "--pupil-rays", "61"],
    "defocused detector": ["--detector-distance", "120", "--focus-offset", "0.01"],
    "modulation": ["--modulation", "5", "--modulation-points", "997", "--sweep-tips", "11"],
    "guide sensor, solver": ["--lens-focal-length", "80", "--separation", "120"],
    "crossed offsets": ["--angle-db1", "0.5", "--angle-dt2", "0.3", "--angle-dt4", "-0.2"],
}
# Values the command line must refuse, with their words.
REFUSED = {
    "beam: rays 2.5": ["--rays", "2.5"],
    "beam: hex angle": ["--angle-b1", "0x1A"],
    "beam: mirror and index after": ["--mirror", "--index-after", "2"],
    "beam: round beam of no ray": ["--beam", "round", "--rays", "2"],
    "beam: no such option": ["--angle-q1", "2"],
    "beam: value missing": ["--angle-b1", "-o", "x.svg"],
    "pupils: negative f-number": ["pupils", "--f-number", "-2"],
    "pupils: band backwards": ["pupils", "--band", "0.9:0.6:4"],
    "pupils: no such glass": ["pupils", "--glass", "XYZ"],
    "pupils: glass out of range": ["pupils", "--wavelength", "5"],
    "output in no folder": ["-o", "no/such/folder/x.svg"],
    "pupils: json in no folder": ["pupils", "--json", "no/such/folder/x.json"],
}
# The address queries the page reads (option, text), on its checker.
QUERIES = {
    "beam": [("angle-b1", "12"), ("rays", "2.5"), ("mirror", "1"), ("index-after", "2"), ("screen", "12.50"),
             ("nonsense", "1"), ("output", "x.svg")],
    "pupils": [("f-number", "-2"), ("separation", "120"), ("band", "0.6:0.9:4"), ("detector-pixels", "10x"),
               ("preset", "two-glasses"), ("glass-index", "")],
}

# Options of a newer build that changed a default, with the value that gives the old answers:
# added to the new build's pupil option sets when only the new build takes them.
NEW_PUPIL_OPTIONS = [("layout", "axes")]

FLAGS = {"mirror", "tolerance", "apply"}
WHOLE = {"pupil-rays", "modulation-points", "sweep-tips", "draws", "seed"}
TUPLES = {"band": (":", (float, float, int)), "detector-pixels": ("x", (int, int))}
WORDS = {"preset", "glass", "glass-b", "layout"}
FILES = {"output", "csv", "json"}


def given(arguments):
    """The (option, text) pairs of a command line, as the page and Python are given them."""
    pairs = []
    i = 0
    while i < len(arguments):
        name = arguments[i][2:]
        if name in FLAGS:
            pairs.append((name, "on"))
            i += 1
        else:
            pairs.append((name, arguments[i + 1]))
            i += 2
    return pairs


def keywords(arguments):
    """tolix.pupils.run's keywords for a pupil option set."""
    out = {}
    for name, text in given(arguments):
        key = name.replace("-", "_")
        if name in FLAGS:
            out[key] = True
        elif name in TUPLES:
            separator, kinds = TUPLES[name]
            out[key] = [kind(part) for kind, part in zip(kinds, text.split(separator))]
        elif name in WHOLE:
            out[key] = int(text)
        elif name in WORDS:
            out[key] = text
        else:
            out[key] = float(text)
    return out


class Build:
    def __init__(self, folder):
        folder = os.path.abspath(folder)
        native = os.path.join(folder, "native")
        self.native = native if os.path.isdir(native) else folder
        web = os.path.join(folder, "web", "web")
        self.web = web if os.path.isfile(os.path.join(web, "tolix_web.js")) else None
        self.preview = os.path.join(self.native, "tools", "preview", "tolix-preview")
        self.python = os.path.join(self.native, "python")
        self.pupil_options = []  # added to every pupil option set (NEW_PUPIL_OPTIONS)

    def takes(self, option):
        shown = subprocess.run([self.preview, "pupils", "--help"], capture_output=True, text=True).stdout
        return f"--{option} " in shown


def with_options(build, arguments):
    """A pupil option set as this build is run on it."""
    return [*arguments, *build.pupil_options]


def run_cli(build, arguments, folder):
    """One run of tolix-preview in an empty folder: its streams, exit code and files."""
    os.makedirs(folder)
    done = subprocess.run([build.preview, *arguments], cwd=folder, capture_output=True)
    out = {"stdout": done.stdout, "stderr": done.stderr, "exit": str(done.returncode).encode()}
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name), "rb") as f:
            out["file " + name] = f.read()
    return out


def cli_outputs(build, work):
    outputs = {}
    for n, (name, arguments) in enumerate(BEAM_CASES.items()):
        run = run_cli(build, [*arguments, "-o", "beam.svg", "--csv", "rays.csv"], os.path.join(work, f"beam{n}"))
        outputs.update({f"cli beam '{name}' {k}": v for k, v in run.items()})
    for n, (name, arguments) in enumerate(PUPIL_CASES.items()):
        files = ["-o", "pupils.svg", "--json", "pupils.json", "--csv", "pupils.csv"]
        for form, extra in (("files", files), ("json -", ["--json", "-"]), ("csv -", ["--csv", "-"]),
                            ("detector panel", ["--panel", "detector", "-o", "detector.svg"])):
            run = run_cli(build, ["pupils", *with_options(build, arguments), *extra],
                          os.path.join(work, f"pupils{n}-{form[:4]}"))
            outputs.update({f"cli pupils '{name}' ({form}) {k}": v for k, v in run.items()})
    for n, (name, arguments) in enumerate(REFUSED.items()):
        run = run_cli(build, arguments, os.path.join(work, f"refused{n}"))
        outputs.update({f"cli refused '{name}' {k}": v for k, v in run.items()})
    return outputs


def guide_outputs(build, work):
    """The guide's pictures as docs/draw_picture.cmake draws them: 41 rays across and panels of
    480 pixels for the beam, unless the options say otherwise."""
    outputs = {}
    with open(os.path.join(SOURCE, "docs", "pictures.txt"), encoding="utf-8") as f:
        lines = [line for line in f if line[:1].isalnum() and ":" in line]
    for n, line in enumerate(lines):
        name, options = line.split(":", 1)
        arguments = shlex.split(options)
        if arguments[:1] == ["pupils"]:
            arguments = with_options(build, arguments)
        else:
            for option, value in (("--panel-width", "480"), ("--rays", "41")):
                if option not in arguments:
                    arguments = [option, value, *arguments]
        run = run_cli(build, [*arguments, "-o", "picture.svg"], os.path.join(work, f"guide{n}"))
        outputs.update({f"guide '{name}' {k}": v for k, v in run.items()})
    return outputs


def page_requests(build):
    requests = []
    for view, cases in (("beam", BEAM_CASES), ("pupils", PUPIL_CASES)):
        for name, arguments in cases.items():
            values = {o: t for o, t in given(with_options(build, arguments) if view == "pupils" else arguments)}
            requests.append({"name": f"{view} '{name}' check", "kind": "check", "view": view, "values": values})
            run = {"name": f"{view} '{name}' run", "kind": "run", "view": view, "values": values}
            if view == "beam":
                # Points of the facet map (the picture's pixels) and grid points, off and on it.
                run["points"] = [[270, 400], [150, 250], [300, 330], [1, 1], [-5, 900]]
                run["grid"] = [[0, 0], [50, 50], [3, 7], [-1, 0], [100000, 2]]
                run["files"] = ["svg"]
            else:
                run["files"] = ["svg", "json", "csv"]
            requests.append(run)
            requests.append({"name": f"{view} '{name}' csv", "kind": "csv", "view": view, "values": values})
    for view, pairs in QUERIES.items():
        requests.append({"name": f"{view} query", "kind": "query", "view": view, "values": dict(pairs)})
        for option, text in pairs:
            requests.append({"name": f"{view} query {option}={text}", "kind": "query", "view": view,
                             "values": {option: text}})
    for view in ("beam", "pupils", "nosuch"):
        requests.append({"name": f"{view} check refused", "kind": "check", "view": view,
                         "values": {"rays" if view == "beam" else "f-number": "-3"}})
    return requests


def page_outputs(build, work):
    if build.web is None:
        raise RuntimeError("no web build (build/web/web/tolix_web.js)")
    os.makedirs(work)
    requests = os.path.join(work, "page-requests.json")
    with open(requests, "w", encoding="utf-8") as f:
        json.dump(page_requests(build), f)
    env = dict(os.environ, NODE_PATH="/usr/share/nodejs")
    done = subprocess.run(["node", os.path.join(HERE, "page_replies.js"), build.web, requests],
                          capture_output=True, env=env)
    if done.returncode != 0:
        raise RuntimeError("page_replies.js failed: " + done.stderr.decode(errors="replace")[-2000:])
    return {"page " + k: v.encode("utf-8", "surrogatepass") for k, v in json.loads(done.stdout).items()}


def python_outputs(build, work):
    cases = [{"name": name, "keywords": keywords(with_options(build, arguments))}
             for name, arguments in PUPIL_CASES.items()]
    cases += [{"name": "refused f_number", "keywords": {"f_number": -2}, "refused": True},
              {"name": "refused band", "keywords": {"band": [0.9, 0.6, 4]}, "refused": True},
              {"name": "refused keyword", "keywords": {"f_numbr": 40}, "refused": True},
              {"name": "refused type", "keywords": {"pupil_rays": 2.5}, "refused": True}]
    os.makedirs(work)
    path = os.path.join(work, "python-cases.json")
    with open(path, "w", encoding="utf-8") as f:
        json.dump(cases, f)
    env = dict(os.environ, PYTHONPATH=build.python)
    done = subprocess.run(["/usr/bin/python3", os.path.join(HERE, "pupil_answers.py"), path],
                          capture_output=True, env=env)
    if done.returncode != 0:
        raise RuntimeError("pupil_answers.py failed: " + done.stderr.decode(errors="replace")[-2000:])
    return {"python " + k: json.dumps(v, sort_keys=True).encode() for k, v in json.loads(done.stdout).items()}


PARTS = {"cli": cli_outputs, "guide": guide_outputs, "page": page_outputs, "python": python_outputs}


def as_json(data):
    try:
        return json.loads(data)
    except ValueError:
        return None


def holds_lines(old, new):
    """Whether the new text holds every line of the old one, in order, when the old one has
    several."""
    old_lines, new_lines = old.splitlines(), new.splitlines()
    if len(old_lines) < 2:
        return False
    rest = iter(new_lines)
    return all(any(line == other for other in rest) for line in old_lines)


def holds(old, new):
    """Whether every field of the old JSON value is in the new one with the same value."""
    if isinstance(old, str) and isinstance(new, str) and old != new:
        return same(old.encode("utf-8", "surrogatepass"), new.encode("utf-8", "surrogatepass"))
    if isinstance(old, dict):
        return isinstance(new, dict) and all(k in new and holds(v, new[k]) for k, v in old.items())
    if isinstance(old, list):
        return isinstance(new, list) and len(old) == len(new) and all(holds(a, b) for a, b in zip(old, new))
    return type(old) is type(new) and old == new


def lines_kept(old, new):
    """Every line of the old text in the new one, in the same order."""
    remaining = iter(new.splitlines())
    return all(any(line == n for n in remaining) for line in old.splitlines())


def keeps(old, new):
    """holds(), with what added options may add: new items of a list among the old ones, new
    lines of a text, a picture not compared, a CSV handed over in pieces grown."""
    if isinstance(old, dict) and set(old) == {"lines", "bytes"} and isinstance(new, dict):
        return all(isinstance(new.get(k), int) and new[k] >= v for k, v in old.items())
    if isinstance(old, dict):
        return isinstance(new, dict) and all(k in new and keeps(v, new[k]) for k, v in old.items())
    if isinstance(old, list):
        remaining = iter(new) if isinstance(new, list) else iter(())
        return isinstance(new, list) and all(any(keeps(a, b) for b in remaining) for a in old)
    if isinstance(old, str) and isinstance(new, str) and old != new:
        if old.startswith("<?xml") and new.startswith("<?xml"):
            return True
        if old[:1] in "{[" and isinstance(as_json(old), (dict, list)):
            return keeps(as_json(old), as_json(new))
        return "\n" in old and lines_kept(old, new)
    return type(old) is type(new) and old == new


def same(old, new, added=()):
    """Whether the new output is the old one; with options `added` to the new build's runs,
    whether it keeps the old one (keeps()), the added options' text taken out of it."""
    if old is None or new is None:
        return old == new
    if old == new:
        return True
    if added:
        if old.startswith(b"<?xml") and new.startswith(b"<?xml"):
            return True
        for text in (" " + " ".join(added), " ".join(added) + " ", " ".join(added)):
            new = new.replace(text.encode(), b"")
        old_json, new_json = as_json(old), as_json(new)
        if isinstance(old_json, (dict, list)):
            return keeps(old_json, new_json)
        return lines_kept(old.decode("utf-8", "replace"), new.decode("utf-8", "replace"))
    old_json, new_json = as_json(old), as_json(new)
    if isinstance(old_json, (dict, list)):
        return holds(old_json, new_json)
    return holds_lines(old.decode("utf-8", "replace"), new.decode("utf-8", "replace"))


def first_difference(a, b):
    """The first lines that differ, for a person to read."""
    lines_a = a.decode("utf-8", "replace").splitlines()
    lines_b = b.decode("utf-8", "replace").splitlines()
    diff = list(difflib.unified_diff(lines_a, lines_b, "old", "new", n=1, lineterm=""))
    return "\n".join(line[:300] for line in diff[:12])


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("old")
    parser.add_argument("new")
    parser.add_argument("--parts", default=",".join(PARTS))
    parser.add_argument("--keep", help="write both builds' outputs under this folder")
    args = parser.parse_args()
    builds = {"old": Build(args.old), "new": Build(args.new)}
    for option, value in NEW_PUPIL_OPTIONS:
        if builds["new"].takes(option) and not builds["old"].takes(option):
            builds["new"].pupil_options += [f"--{option}", value]
    added = builds["new"].pupil_options
    if added:
        print(f"the new build's pupil runs are given {' '.join(added)}; what its answers add is allowed")
    work = tempfile.mkdtemp(prefix="tolix-compare-")
    compared = differ = 0
    try:
        for part in args.parts.split(","):
            outputs = {}
            for side, build in builds.items():
                try:
                    outputs[side] = PARTS[part](build, os.path.join(work, side, part))
                except (RuntimeError, OSError) as e:
                    print(f"{part}: cannot run on the {side} build: {e}")
                    return 2
            old, new = outputs["old"], outputs["new"]
            for key in sorted(set(old) | set(new)):
                compared += 1
                if not same(old.get(key), new.get(key), added):
                    differ += 1
                    if key not in old or key not in new:
                        print(f"DIFFERS: {key}: only in the {'new' if key not in old else 'old'} build")
                    else:
                        print(f"DIFFERS: {key}\n{first_difference(old[key], new[key])}")
            print(f"{part}: {len(set(old) | set(new))} outputs, "
                  f"{sum(len(v) for v in new.values())} bytes in the new build")
            if args.keep:
                for side in builds:
                    for key, value in outputs[side].items():
                        safe = "".join(c if c.isalnum() or c in "-_.," else "_" for c in key)
                        path = os.path.join(args.keep, side, part, safe)
                        os.makedirs(os.path.dirname(path), exist_ok=True)
                        with open(path, "wb") as f:
                            f.write(value)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print(f"{compared} outputs compared: " + ("all the same" if differ == 0 else f"{differ} differ"))
    return 0 if differ == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
