"""tolix.pupils: the pupil bench from Python gives the answers `tolix-preview pupils --json`
writes for the same options, number by number as doubles; it takes its keywords from the
pupil view's option table and refuses what the command line refuses, with the table's
reason; and it runs with the interpreter's lock released."""

from __future__ import annotations

import ast
import inspect
import json
import math
import os
import pydoc
import signal
import struct
import subprocess
import sys
import threading
import time
import warnings
from pathlib import Path

import numpy as np
import pytest

import tolix

# Options as a script gives them, beside the same options as a designer types them.
CASES = {
    "defaults": ({}, []),
    "flat first, a solver": (
        {"preset": "flat-first", "separation": 120, "angle_db3": 0.25, "band": (0.55, 0.85, 3)},
        ["--preset", "flat-first", "--separation", "120", "--angle-db3", "0.25", "--band", "0.55:0.85:3"],
    ),
    "two glasses, the pair solver": (
        {"preset": "two-glasses", "glass_b": "N-F2", "second_angle_b1": -2.5, "separation": 100,
         "detector_pixels": (200, 180)},
        ["--preset", "two-glasses", "--glass-b", "N-F2", "--second-angle-b1", "-2.5", "--separation", "100",
         "--detector-pixels", "200x180"],
    ),
    "a mirror, the Monte Carlo": (
        {"mirror": True, "angle_b2": 3.0, "tolerance": True, "draws": 40, "seed": 7, "sigma_focus": 2.5,
         "pupil_rays": 21},
        ["--mirror", "--angle-b2", "3", "--tolerance", "--draws", "40", "--seed", "7", "--sigma-focus", "2.5",
         "--pupil-rays", "21"],
    ),
    "a pupil's size and a gap, applied": (
        {"pupil_pixels": 56, "gap": 4, "detector_pixels": (200, 200), "apply": True, "pupil_rays": 21},
        ["--pupil-pixels", "56", "--gap", "4", "--detector-pixels", "200x200", "--apply", "--pupil-rays", "21"],
    ),
    "turned by 30 degrees on the axes' signals, a glass by its own fit": (
        {"layout": "axes", "turn": 30, "glass_sellmeier": (1.3434087, 0.241417935, 0.952896897, 0.00675074317,
                                                           0.0219910513, 103.551457), "glass_range": (0.31, 2.5)},
        ["--layout", "axes", "--turn", "30", "--glass-sellmeier",
         "1.3434087,0.241417935,0.952896897,0.00675074317,0.0219910513,103.551457", "--glass-range", "0.31:2.5"],
    ),
    "a facet without light (NaN where the JSON has null)": (
        {"angle_b3": -2.0, "tolerance": True, "draws": 20, "wavelength": 0.7},
        ["--angle-b3", "-2", "--tolerance", "--draws", "20", "--wavelength", "0.7"],
    ),
    "flat first, the pupil at a distance": (
        {"preset": "flat-first", "pupil_distance": 500.0, "telescope_diameter": 39.0},
        ["--preset", "flat-first", "--pupil-distance", "500", "--telescope-diameter", "39"],
    ),
    "a telecentric beam (inf where the JSON has \"inf\", infinities where it has null)": (
        {"pupil_distance": math.inf, "wavelength": 0.7},
        ["--pupil-distance", "inf", "--wavelength", "0.7"],
    ),
}


def preview_json(build_dir, tmp_path, arguments: list[str]) -> dict:
    preview = build_dir / "tools" / "preview" / "tolix-preview"
    if not preview.exists():
        pytest.fail(f"{preview} is not built (cmake --build --preset native --target tolix-preview)")
    run = subprocess.run([str(preview), "pupils", "--json", "-", "--output", str(tmp_path / "pupils.svg"), *arguments],
                         check=True, capture_output=True, text=True)
    return json.loads(run.stdout)


# -- the package's answer in the JSON's shape: arrays indexed by wavelength and facet turned
#    into the JSON's list of records, one per wavelength and facet (or pair) -------------


def records(fields: dict, count: int) -> list[dict]:
    """The list of records that a dict of arrays, each with `count` leading rows, holds."""
    def row(value, i):
        if isinstance(value, dict):
            return {k: row(v, i) for k, v in value.items()}
        return value[i]
    return [{k: row(v, i) for k, v in fields.items()} for i in range(count)]


def flattened(fields: dict, leading: int) -> dict:
    """Each array with its first two axes (wavelength, facet) made one."""
    def flat(value):
        if isinstance(value, dict):
            return {k: flat(v) for k, v in value.items()}
        if isinstance(value, list):  # outline_mm: W lists of 4
            return [item for inner in value for item in inner]
        return value.reshape((leading,) + value.shape[2:])
    return {k: flat(v) for k, v in fields.items()}


def json_shape(answer: dict) -> dict:
    # The JSON leaves out the parts not asked for, which the package gives as None.
    shaped = {k: v for k, v in answer.items() if not (k in ("solver", "tolerance") and v is None)}
    shaped["options"] = {k.replace("_", "-"): v for k, v in answer["options"].items()}
    w = len(answer["wavelengths_um"])
    shaped["pupils"] = records(flattened(answer["pupils"], w * 4), w * 4)
    shaped["separations"] = records(flattened(answer["separations"], w * 6), w * 6)
    shaped["sensor_layout"] = dict(answer["sensor_layout"], pupils=records(answer["sensor_layout"]["pupils"], 4))
    if shaped.get("tolerance") is not None:
        t = dict(answer["tolerance"])
        t["pupils"] = records(t["pupils"], 4)
        t["separations"] = records(t["separations"], len(t["separations"]["mean_px"]))
        shaped["tolerance"] = t
    return shaped


def bits(x: float) -> bytes:
    return struct.pack("<d", x)


def compare(ours, theirs, path: str = "") -> None:
    """Every number of the JSON equal to the package's, as doubles; null where it has NaN."""
    if isinstance(theirs, dict):
        assert isinstance(ours, dict) and set(ours) == set(theirs), path
        for key in theirs:
            compare(ours[key], theirs[key], f"{path}.{key}")
        return
    ours, theirs = (v.tolist() if isinstance(v, (np.ndarray, np.generic)) else v for v in (ours, theirs))
    if isinstance(theirs, (list, tuple)):
        assert isinstance(ours, (list, tuple)) and len(ours) == len(theirs), path
        for i, (a, b) in enumerate(zip(ours, theirs)):
            compare(a, b, f"{path}[{i}]")
        return
    if theirs is None:
        assert ours is None or (isinstance(ours, float) and not math.isfinite(ours)), f"{path}: {ours!r} for null"
    elif theirs == "inf" and isinstance(ours, float):  # an option's infinity, as the JSON writes it
        assert ours == math.inf, f"{path}: {ours!r} for inf"
    elif isinstance(theirs, bool) or isinstance(theirs, str):
        assert type(ours) is type(theirs) and ours == theirs, f"{path}: {ours!r} != {theirs!r}"
    else:
        assert not isinstance(ours, (bool, str)) and ours is not None, f"{path}: {ours!r} for {theirs!r}"
        assert bits(float(ours)) == bits(float(theirs)), f"{path}: {float(ours)!r} != {float(theirs)!r}"


@pytest.mark.parametrize("case", CASES)
def test_the_bench_answers_as_the_command_line_does(case, build_dir, tmp_path):
    keywords, arguments = CASES[case]
    answer = tolix.pupils.run(**keywords)
    compare(json_shape(answer), preview_json(build_dir, tmp_path, arguments))
    # The functions that give one part of it give that part of the same answer.
    compare(tolix.pupils.separations(**keywords), answer["separations"])
    compare(tolix.pupils.pupil_images(**keywords), answer["pupils"])
    compare(tolix.pupils.modulation_response(**keywords), answer["modulation"])
    band = tolix.pupils.band(**keywords)
    compare(band["centre_px"], answer["pupils"]["centre_px"])
    compare(band["band_motion_px"], answer["band_motion_px"])
    if answer["solver"] is not None:
        compare(tolix.pupils.solve(**keywords), answer["solver"])
    if keywords.get("tolerance"):
        rest = {k: v for k, v in keywords.items() if k != "tolerance"}
        compare(tolix.pupils.monte_carlo(**rest), answer["tolerance"])
    # What the run used runs it again: with a solved design applied, the solved design (its
    # solvers then run on it, and apply no more).
    again = tolix.pupils.run(**answer["options"])
    if keywords.get("apply"):
        assert answer["solver"]["applied"] and not again["solver"]["applied"]
        again["solver"], answer["solver"] = None, None
    compare(again, answer)


def test_the_answers_mean_what_they_say():
    a = tolix.pupils.run(separation=120, tolerance=True, draws=30)
    w = len(a["wavelengths_um"])
    assert a["pupils"]["centre_px"].shape == (w, 4, 2) and a["separations"]["gap_px"].shape == (w, 6)
    # Opposite pupils (1-3, 2-4) on the axes, as far apart as the simulator's number says.
    centre = a["pupils"]["centre_px"][list(a["wavelengths_um"]).index(a["centre_wavelength_um"])]
    assert np.hypot(*(centre[0] - centre[2])) == pytest.approx(a["simulator"]["separation_px"], rel=1e-12)
    assert a["solver"]["base_angle"]["solved"] and abs(a["solver"]["base_angle"]["separation_px"] - 120) < 1e-3
    assert a["tolerance"]["offsets_px"].shape == (4, 30, 2) and a["tolerance"]["draws_done"] == 30
    # Each facet takes a quarter of the modulation circle of a perfect pyramid.
    assert a["modulation"]["shares"] == pytest.approx([0.25] * 4)


FACES = ["angle_b", "angle_db", "angle_dt", "second_angle_b", "second_angle_db", "second_angle_dt"]


def test_keywords_defaults_and_help_come_from_the_table():
    options = tolix.pupils.options()
    assert options["f_number"]["default"] == 40 and options["band"]["default"] == (0.6, 0.9, 4)
    assert options["detector_pixels"]["default"] == (240, 240) and options["glass_index"]["default"] is None
    assert "output" not in options and "json" not in options  # the command line's files, not the bench's
    signature = inspect.signature(tolix.pupils.run)
    # The table's options, and before the four facets of each face the face's own keyword.
    expected = []
    for k in options:
        if k.endswith("1") and k[:-1] in FACES:
            expected.append(k[:-1])
        expected.append(k)
    assert list(signature.parameters) == ["design"] + expected  # a design first, the keywords over it
    assert all(p.default == options[k]["default"] for k, p in signature.parameters.items() if k in options)
    assert all(signature.parameters[k].default is None for k in FACES)
    assert "angle_db = None" in tolix.pupils.run.__doc__
    assert "all four of angle_db1 to angle_db4 at once" in tolix.pupils.run.__doc__
    assert list(inspect.signature(tolix.pupils.solve).parameters)[0] == "separation"
    assert "tolerance" not in inspect.signature(tolix.pupils.monte_carlo).parameters
    assert "second_angle_b1 = 2.0" in tolix.pupils.run.__doc__ and "f_number = 40" in tolix.pupils.run.__doc__
    shown = pydoc.render_doc(tolix.pupils, renderer=pydoc.plaintext)
    # Python 3.13 puts a long signature one parameter to a line: compare with the spaces folded.
    folded = " ".join(shown.split())
    assert "monte_carlo( *, design: str | os.PathLike | collections.abc.Mapping | None = None, preset" in \
        folded.replace("(*", "( *")
    assert "band: tuple[float, float, int] = (0.6, 0.9, 4)" in folded


def test_the_type_hints_have_every_function_with_its_keywords():
    stub = ast.parse((Path(tolix.pupils.__file__).with_suffix(".pyi")).read_text())
    hinted = {f.name: f for f in stub.body if isinstance(f, ast.FunctionDef)}
    assert set(hinted) == set(tolix.pupils.__all__)
    for name, f in hinted.items():
        signature = inspect.signature(getattr(tolix.pupils, name))
        assert [a.arg for a in f.args.args + f.args.kwonlyargs] == list(signature.parameters), name
        for a, default in zip(f.args.kwonlyargs, f.args.kw_defaults):
            assert ast.literal_eval(default) == signature.parameters[a.arg].default, (name, a.arg)
    assert ast.unparse(hinted["run"].args.kwonlyargs[0].annotation) == "str | os.PathLike[str] | Mapping[str, Any] | None"
    assert ast.unparse(hinted["run"].args.kwonlyargs[1].annotation) == "Literal['apex-first', 'flat-first', 'two-glasses']"
    face = next(a for a in hinted["run"].args.kwonlyargs if a.arg == "second_angle_dt")
    assert ast.unparse(face.annotation) == "float | tuple[float, float, float, float] | None"


def test_only_the_api_shows():
    assert dir(tolix.pupils) == sorted(tolix.pupils.__all__)
    for name in ("np", "difflib", "typing", "inspect", "annotations"):
        assert not hasattr(tolix.pupils, name), name


# A face's keyword beside its four facets' keywords: the same options, so the same answers.
FACE_CASES = {
    "one base angle for the four facets": ({"angle_b": 3.25}, {f"angle_b{k}": 3.25 for k in range(1, 5)}),
    "four offsets, facets 1 to 4": (
        {"angle_db": (0.01, -0.02, 0.0, 0.03), "angle_dt": -0.5},
        {"angle_db1": 0.01, "angle_db2": -0.02, "angle_db3": 0.0, "angle_db4": 0.03,
         **{f"angle_dt{k}": -0.5 for k in range(1, 5)}},
    ),
    "the second face, from numpy": (
        {"preset": "two-glasses", "second_angle_b": np.float64(-1.75), "second_angle_db": np.array([0.0, 0.1, 0.0, -0.1]),
         "second_angle_dt": np.array(0.25), "angle_b1": 2.5},
        {"preset": "two-glasses", "angle_b1": 2.5,
         **{f"second_angle_b{k}": -1.75 for k in range(1, 5)},
         "second_angle_db1": 0.0, "second_angle_db2": 0.1, "second_angle_db3": 0.0, "second_angle_db4": -0.1,
         **{f"second_angle_dt{k}": 0.25 for k in range(1, 5)}},
    ),
}


@pytest.mark.parametrize("case", FACE_CASES)
def test_a_faces_keyword_answers_as_its_four_facets_do(case):
    by_face, by_facet = FACE_CASES[case]
    answer = tolix.pupils.run(**by_face)
    compare(answer, tolix.pupils.run(**by_facet))
    assert {k: answer["options"][k] for k in by_facet} == by_facet
    # And not as the defaults would.
    assert answer["pupils"]["centre_px"].tobytes() != tolix.pupils.run()["pupils"]["centre_px"].tobytes()


def test_numpy_scalars_and_arrays_are_taken_as_the_numbers_they_hold():
    from_numpy = dict(band=np.array([0.55, 0.85, 3]), detector_pixels=np.array([200.0, 180.0]), f_number=np.float32(30),
                      pupil_rays=np.int64(21), pupil_diameter=np.array(6.5), mirror=np.bool_(False),
                      glass=np.str_("N-F2"), tolerance=np.array(True), draws=np.float64(25.0), seed=np.uint8(4))
    plain = dict(band=(0.55, 0.85, 3), detector_pixels=(200, 180), f_number=30.0, pupil_rays=21, pupil_diameter=6.5,
                 mirror=False, glass="N-F2", tolerance=True, draws=25, seed=4)
    answer = tolix.pupils.run(**from_numpy)
    compare(answer, tolix.pupils.run(**plain))
    assert answer["options"]["band"] == (0.55, 0.85, 3) and answer["tolerance"]["draws_done"] == 25
    compare(tolix.pupils.solve(np.array(120.0), pupil_rays=np.int32(21)), tolix.pupils.solve(120, pupil_rays=21))


BAD = [
    # keyword, value, error, what the message says (all of it, with a final $)
    ("f_numbr", 40.0, TypeError, "unexpected keyword argument 'f_numbr'; did you mean 'f_number'?"),
    ("output", "x.svg", TypeError, "unexpected keyword argument 'output'"),
    ("f_number", -2, ValueError, "f_number: must be a positive number, not -2$"),
    ("f_number", -2.5, ValueError, "f_number: must be a positive number, not -2.5$"),
    ("f_number", float("nan"), ValueError, "f_number: "),
    ("f_number", "40", TypeError, "f_number: expected a real number"),
    ("f_number", None, TypeError, "f_number: expected a real number"),
    ("f_number", True, TypeError, "f_number: expected a real number"),
    ("pupil_rays", 2.5, TypeError, "pupil_rays: expected a whole number, got float 2.5$"),
    ("draws", float("inf"), TypeError, "draws: expected a whole number, got float inf$"),
    ("draws", np.float64(0.0), ValueError, "draws: must be a whole number from 1 to 100000, not 0$"),
    ("pupil_rays", 0, ValueError, "pupil_rays: must be a whole number from 1 to 1001, not 0"),
    ("draws", 10**6, ValueError, "draws: must be a whole number from 1 to 100000"),
    ("mirror", 1, TypeError, "mirror: expected True or False"),
    ("preset", "pointy", ValueError, "preset: "),
    ("glass", "N-BK8", ValueError, "glass: "),
    ("glass", "N-BK7\ud800", ValueError, "glass: 'N-BK7\\ud800' is not text that UTF-8 can hold$"),
    ("band", (0.6, 0.9), ValueError, "band: expected (MIN, MAX, STEPS), 3 values, got 2"),
    ("band", "0.6:0.9:4", TypeError, "band: expected a tuple (MIN, MAX, STEPS)"),
    ("band", (0.6, 0.9, 4.5), TypeError, "band STEPS: expected a whole number, got float 4.5$"),
    ("band", np.array([0.6, 0.9, 4.5]), TypeError, "band STEPS: expected a whole number, got float64 "),
    ("band", ("0.6", 0.9, 4), TypeError, "band MIN: expected a real number, got str '0.6'$"),
    ("band", np.zeros((2, 3)), TypeError, "band: expected a tuple (MIN, MAX, STEPS) of 3 numbers, got an array of shape (2, 3)$"),
    ("f_number", np.array([40.0]), TypeError, "f_number: expected a real number, got an array of shape (1,)$"),
    ("angle_b", "3", TypeError, "angle_b: expected a real number, got str '3'$"),
    ("angle_b", float("nan"), ValueError, "angle_b: must be a finite number of degrees, not nan$"),
    ("angle_db", (0.0, 0.0, float("inf"), 0.0), ValueError, "angle_db (facet 3): must be a finite number of degrees, not inf$"),
    ("angle_dt", (1.0, 2.0, 3.0), ValueError, "angle_dt: expected one number for all four facets, or 4 (facets 1 to 4), got 3$"),
    ("angle_b", np.ones((2, 2)), TypeError, "angle_b: expected a real number or a tuple of 4, got an array of shape (2, 2)$"),
    ("angle_bb", 3.0, TypeError, "unexpected keyword argument 'angle_bb'; did you mean 'angle_b'?$"),
    ("band", (0.9, 0.6, 4), ValueError, "band: the band's end 0.6 lies below its start 0.9"),
    ("detector_pixels", (240, 0), ValueError, "detector_pixels: "),
    ("separation", -5.0, ValueError, "separation: "),
    ("modulation", 0, ValueError, "modulation: must be a positive number of λ/D, not 0$"),
    ("seed", -1, ValueError, "seed: "),
    ("pupil_distance", 0, ValueError, "pupil_distance: must be a positive number of millimetres, or inf, not 0$"),
    ("pupil_distance", -math.inf, ValueError, "pupil_distance: must be a positive number of millimetres, or inf, not -inf$"),
    ("telescope_diameter", 0.0, ValueError, "telescope_diameter: must be a positive number of metres, not 0.0$"),
]


@pytest.mark.parametrize("keyword, value, error, message", BAD,
                         ids=[f"{b[0]}={b[1].tolist() if isinstance(b[1], np.ndarray) else b[1]!r}" for b in BAD])
def test_a_bad_keyword_or_value_names_it_and_the_reason(keyword, value, error, message):
    with pytest.raises(error) as raised:
        tolix.pupils.run(**{keyword: value})
    if message.endswith("$"):
        assert str(raised.value).endswith(message[:-1])
    else:
        assert message in str(raised.value)


def test_values_refused_together_or_by_the_bench_name_the_keyword():
    with pytest.raises(ValueError, match="^mirror: a mirror pyramid sends the light back"):
        tolix.pupils.run(preset="two-glasses", mirror=True)
    with pytest.raises(ValueError, match="^band: 0.1 µm lies outside the range of N-BK7"):
        tolix.pupils.run(band=(0.1, 0.9, 4))
    # The pupil's distance makes its diameter: both given, unless as the run used them.
    with pytest.raises(ValueError, match="^pupil_distance: not together with pupil-diameter, which it sets itself$"):
        tolix.pupils.run(pupil_distance=300.0, pupil_diameter=8.0)
    assert tolix.pupils.run(pupil_distance=300.0, pupil_diameter=7.5, wavelength=0.7)["options"]["pupil_diameter"] == 7.5
    with pytest.raises(ValueError, match="^pupil_distance: the exit pupil 2 mm before the beam's focus in air"):
        tolix.pupils.run(preset="flat-first", pupil_distance=2.0)
    with pytest.raises(TypeError, match="solve\\(\\) needs what to solve for: pupil_pixels, separation"):
        tolix.pupils.solve(None)
    with pytest.raises(ValueError, match="^gap: separation and gap both fix the distance between the pupils"):
        tolix.pupils.solve(120, gap=4)
    with pytest.raises(ValueError, match="^apply: nothing to apply"):
        tolix.pupils.run(apply=True)
    with pytest.raises(TypeError, match="leave out tolerance"):
        tolix.pupils.monte_carlo(tolerance=False)
    with pytest.raises(TypeError, match="unexpected keyword argument"):
        tolix.pupils.separations(angle_b9=1.0)
    # A face's keyword with one of its facets' own: which is meant is not clear, so neither.
    with pytest.raises(TypeError, match="^angle_b and angle_b2, angle_b4 given together: give all four facets as "
                                        "angle_b, or each as angle_b1 to angle_b4$"):
        tolix.pupils.run(angle_b=3.0, angle_b2=1.0, angle_b4=1.0)
    with pytest.raises(TypeError, match="^second_angle_dt and second_angle_dt1 given together"):
        tolix.pupils.monte_carlo(second_angle_dt=np.zeros(4), second_angle_dt1=0.0)
    assert tolix.pupils.run(angle_b=None, angle_b2=1.0)["options"]["angle_b2"] == 1.0  # None: not given


# -- a design: the options of a JSON the bench wrote, or of an answer ----------------------

DESIGN_CASES = ["two glasses, the pair solver", "a mirror, the Monte Carlo", "a facet without light (NaN where the JSON has null)"]


@pytest.mark.parametrize("case", DESIGN_CASES)
def test_a_design_gives_the_answers_of_its_options_bit_for_bit(case, build_dir, tmp_path):
    keywords, arguments = CASES[case]
    written = tmp_path / "design.json"
    subprocess.run([str(build_dir / "tools" / "preview" / "tolix-preview"), "pupils", *arguments, "--json", str(written),
                    "-o", os.devnull], check=True, capture_output=True)
    answer = tolix.pupils.run(**keywords)
    for design in (written, str(written), json.loads(written.read_text(encoding="utf-8")), answer, answer["options"]):
        compare(tolix.pupils.run(design=design), answer)
    compare(tolix.pupils.separations(design=written), answer["separations"])
    if keywords.get("tolerance"):
        compare(tolix.pupils.monte_carlo(design=written), answer["tolerance"])
    # The keywords given win over the design's options.
    over = tolix.pupils.run(design=written, f_number=30, angle_b=2.5)
    compare(over, tolix.pupils.run(**{**keywords, "f_number": 30, "angle_b1": 2.5, "angle_b2": 2.5, "angle_b3": 2.5,
                                      "angle_b4": 2.5}))


def test_a_design_without_the_newer_options_keeps_their_defaults_and_says_so(tmp_path):
    design = json.loads(json.dumps({"options": {"f-number": 30, "band": [0.7, 0.8, 2], "seed": 100000}}))
    path = tmp_path / "old.json"
    path.write_text(json.dumps(design), encoding="utf-8")
    with pytest.warns(UserWarning, match=r"^design: '.*old\.json': holds no preset, mirror, layout, turn, glass, .* and \d+ more "
                                         r"options: they keep their defaults$"):
        answer = tolix.pupils.run(design=path)
    compare(answer, tolix.pupils.run(f_number=30, band=(0.7, 0.8, 2), seed=100000))
    full = {k: v for k, v in answer["options"].items() if k != "pupil_rays"}
    with pytest.warns(UserWarning, match="^design: holds no pupil_rays: it keeps its default$"):
        tolix.pupils.run(design=full)
    with warnings.catch_warnings():
        warnings.simplefilter("error")  # given as a keyword, nothing is left to its default
        assert tolix.pupils.run(design=full, pupil_rays=21)["options"]["pupil_rays"] == 21


BAD_DESIGN_FILES = [
    # (the file's text, or None for no file; the error; what it says after "design: 'PATH': ")
    (None, ValueError, "cannot read it: No such file or directory"),
    ('{"options": {"f-number": 30,\n "band": [0.6 0.9, 4]}}', ValueError,
     "not JSON: line 2, column 15: ',' or ']' expected, found '0'"),
    ("[]", ValueError, 'not a design: the JSON is an array, not an object with the options in "options"'),
    ('{"pupils": []}', ValueError, 'not a design: no "options" object (the pupils view\'s JSON holds one)'),
    ('{"options": {"f-numbr": 30}}', ValueError,
     'the design names "f-numbr" (line 1), which is no option of the pupils view: did you mean "f-number"?'),
    ('{"options": {"f-number": -1}}', ValueError, "f_number: must be a positive number, not -1"),
    ('{"options": {"band": [0.6, 0.9]}}', ValueError,
     "band: must be an array of 3 numbers [MIN, MAX, STEPS], not an array of 2"),
]


@pytest.mark.filterwarnings("ignore:design. .* holds no")
@pytest.mark.parametrize("text, error, message", BAD_DESIGN_FILES, ids=[m for _, _, m in BAD_DESIGN_FILES])
def test_a_bad_design_file_is_refused_naming_design(text, error, message, tmp_path):
    path = tmp_path / "design.json"
    if text is not None:
        path.write_text(text, encoding="utf-8")
    with pytest.raises(error) as raised:
        tolix.pupils.run(design=path)
    assert str(raised.value) == f"design: {str(path)!r}: {message}"


@pytest.mark.filterwarnings("ignore:design. holds no")
def test_a_bad_design_mapping_is_refused_naming_design():
    cases = [
        ({"f_numbr": 30}, ValueError, "design: names 'f_numbr', which is no option of the bench; did you mean 'f_number'?"),
        ({"f-number": 30, "f_number": 31}, ValueError, "design: names f_number twice"),
        ({"band": "0.6:0.9:4"}, TypeError, "design: band: expected a tuple (MIN, MAX, STEPS) of 3 numbers, got str '0.6:0.9:4'"),
        ({"options": {"f_number": 0}}, ValueError, "design: f_number: must be a positive number, not 0"),
        ({"angle_b": 3, "angle_b2": 1}, TypeError, "design: angle_b and angle_b2 given together"),
        ({1: 2}, TypeError, "design: option names are str, got int 1"),
    ]
    for design, error, message in cases:
        with pytest.raises(error) as raised:
            tolix.pupils.run(design=design)
        assert str(raised.value).startswith(message), design
    for design in (3, b"design.json", ["f_number", 30]):
        with pytest.raises(TypeError, match="^design: expected a path .* or a mapping"):
            tolix.pupils.run(design=design)
    # A value the design holds that a keyword gives anew is not the design's to answer for.
    assert tolix.pupils.run(design={"f_number": 0, "band": "x"}, f_number=20, band=(0.6, 0.9, 2))["options"]["f_number"] == 20


def test_two_threads_get_each_its_own_answers():
    works = [dict(tolerance=True, draws=300, seed=3), dict(preset="two-glasses", separation=110, pupil_rays=61)]
    alone = [tolix.pupils.run(**w) for w in works]
    for _ in range(2):
        together = [None, None]
        barrier = threading.Barrier(2)

        def run(i):
            barrier.wait()
            together[i] = tolix.pupils.run(**works[i])

        threads = [threading.Thread(target=run, args=(i,)) for i in range(2)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        for ours, theirs in zip(together, alone):
            compare(ours, theirs)


def test_the_bench_runs_with_the_interpreters_lock_released():
    """While a long Monte Carlo runs on one thread, this one keeps running Python: the longest
    pause between its steps is a small part of the run (with the lock held it would be all of
    it)."""
    done = threading.Event()
    worker = threading.Thread(target=lambda: (tolix.pupils.monte_carlo(draws=20000), done.set()))
    start = time.perf_counter()
    worker.start()
    last, longest = start, 0.0
    while not done.is_set():
        now = time.perf_counter()
        longest, last = max(longest, now - last), now
    worker.join()
    took = time.perf_counter() - start
    assert took > 0.2, "the Monte Carlo was too short to tell"
    assert longest < took / 2


INTERRUPTED = r"""
import signal, sys, time
signal.signal(signal.SIGINT, signal.default_int_handler)  # even where the tests run with it ignored
import tolix
print("ready", flush=True)
began = time.perf_counter()
try:
    tolix.pupils.%s
    print("finished")
except KeyboardInterrupt:
    print(f"interrupted {time.perf_counter() - began:.3f}")
"""


@pytest.mark.parametrize("call", [
    "pupil_images(pupil_rays=1001, band=(0.6, 0.9, 100))",  # the pupils: some minutes
    "modulation_response(modulation_points=100000, sweep_tips=1001)",  # the response: some 30 s
    "monte_carlo(draws=100000)",  # the Monte Carlo: some 15 s
])
def test_a_keyboard_interrupt_stops_a_long_bench_call_that_stated_its_size(call):
    environment = {**os.environ, "PYTHONPATH": str(Path(tolix.__file__).parents[1])}
    child = subprocess.Popen([sys.executable, "-c", INTERRUPTED % call], stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, text=True, env=environment)
    assert child.stdout.readline() == "ready\n"
    time.sleep(0.5)
    child.send_signal(signal.SIGINT)
    out, err = child.communicate(timeout=120)
    said = out.split()
    # Stopped at its next block of module calls, well before it would end.
    assert said[0] == "interrupted" and float(said[1]) < 5.0, out
    assert err.startswith("tolix.pupils: about ") and "Ctrl-C stops it" in err, err
