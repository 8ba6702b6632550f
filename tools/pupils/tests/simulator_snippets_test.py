#!/usr/bin/env python3
"""The simulators' snippets as a designer pastes them: the Python ones parse, HCIPy's
refractive_index is the glass's Sellmeier fit at a wavelength in metres (written out here),
OOPAO's and COMPASS's per-pupil shifts are four entries and four rows of two, and SPECULA's
block is one mapping of numbers under its class. The standard library only.

    simulator_snippets_test.py PRINT_SIMULATOR_SNIPPETS
"""
import ast
import math
import subprocess
import sys

# N-BK7, the maker's Sellmeier coefficients (C in square micrometres).
BK7_B = (1.03961212, 0.231792344, 1.01046945)
BK7_C = (0.00600069867, 0.0200179144, 103.560653)


def sellmeier(wavelength_m):
    l2 = (wavelength_m * 1e6) ** 2
    return math.sqrt(1 + sum(b * l2 / (l2 - c) for b, c in zip(BK7_B, BK7_C)))


def snippets(program):
    out = subprocess.run([program], check=True, capture_output=True, text=True).stdout
    found = {}
    for part in out.split("=== ")[1:]:
        head, _, body = part.partition("\n")
        found[tuple(head.split())] = body
    return found


def call_arguments(tree, name):
    """The arguments of every call of NAME (a function or a method)."""
    calls = []
    for node in ast.walk(tree):
        if isinstance(node, ast.Call):
            f = node.func
            if (isinstance(f, ast.Name) and f.id == name) or (isinstance(f, ast.Attribute) and f.attr == name):
                calls.append(node)
    return calls


def check(found):
    failures = []

    def expect(condition, what):
        if not condition:
            failures.append(what)

    for design in ("sellmeier", "fixed"):
        for key in ("hcipy", "oopao", "compass"):
            try:
                ast.parse(found[(key, design)])
            except SyntaxError as e:
                failures.append(f"{key} {design}: {e}")
        hcipy = ast.parse(found[("hcipy", design)])
        function = [n for n in hcipy.body if isinstance(n, ast.FunctionDef) and n.name == "refractive_index"]
        expect(len(function) == 1, f"hcipy {design}: one refractive_index function")
        scope = {}
        exec(compile(ast.Module(body=function, type_ignores=[]), "hcipy", "exec"), scope)
        for wavelength in (0.4e-6, 0.5876e-6, 0.842e-6, 1.6e-6):
            n = scope["refractive_index"](wavelength)
            want = sellmeier(wavelength) if design == "sellmeier" else 1.45
            expect(abs(n - want) <= 1e-15 * want, f"hcipy {design}: index {n} at {wavelength} m, not {want}")
        grids = call_arguments(hcipy, "make_pupil_grid")
        expect(len(grids) == 2, f"hcipy {design}: two grids")
        dims = [ast.literal_eval(g.args[0]) for g in grids]
        expect(dims[1] == (120 if design == "sellmeier" else [128, 96]), f"hcipy {design}: output grid {dims[1]}")
        keywords = {k.arg for c in call_arguments(hcipy, "PyramidWavefrontSensorOptics") for k in c.keywords}
        expect(keywords == {"separation", "pupil_diameter", "wavelength_0", "refractive_index"},
               f"hcipy {design}: {keywords}")

        oopao = ast.parse(found[("oopao", design)])
        (shift,) = call_arguments(oopao, "apply_shift_wfs")
        sx, sy = (ast.literal_eval(a) for a in shift.args)
        expect(len(sx) == 4 and len(sy) == 4 and all(isinstance(v, (int, float)) for v in sx + sy),
               f"oopao {design}: shifts {sx} {sy}")

        compass = ast.parse(found[("compass", design)])
        (rows,) = call_arguments(compass, "set_pyr_misalignments")
        table = ast.literal_eval(rows.args[0].args[0])
        expect(len(table) == 4 and all(len(r) == 2 for r in table), f"compass {design}: rows {table}")

        lines = [l for l in found[("specula", design)].splitlines() if l and not l.startswith("#")]
        expect(lines[0] == "pyramid:", f"specula {design}: {lines[0]}")
        entries = dict(l.strip().split(": ", 1) for l in lines[1:])
        expect(all(l.startswith("  ") for l in lines[1:]), f"specula {design}: indented")
        expect(entries.pop("class") == "'ModulatedPyramid'", f"specula {design}: class")
        for name, value in entries.items():
            try:
                float(value)
            except ValueError:
                failures.append(f"specula {design}: {name}: {value}")
        expect(entries["output_resolution"] == ("120" if design == "sellmeier" else "96"),
               f"specula {design}: output_resolution {entries['output_resolution']}")
    return failures


def main():
    failures = check(snippets(sys.argv[1]))
    for f in failures:
        print("FAILED:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
