"""What the package is made of: one extension, which holds the module's core once for the
traces and the pupil bench and shows nothing of it outside; the bench a host of its own,
whose calls move no generator of the package; the statuses and their hints as the compiled
half hands them over."""

from __future__ import annotations

import ast
import subprocess
from pathlib import Path

import numpy as np

import tolix
from ctypes_host import in_fresh_thread

EXTENSION = Path(tolix._tolix.__file__)


def test_the_extension_exports_its_two_modules_alone_and_loads_no_module_library():
    symbols = subprocess.run(["nm", "-D", "--defined-only", str(EXTENSION)], check=True, capture_output=True,
                             text=True).stdout
    defined = {line.split()[-1] for line in symbols.splitlines() if line.strip()}
    assert {"PyInit__tolix", "PyInit__pupils"} <= defined
    # Neither the door's entry point nor anything of the core (whose C++ names hold "tolix"):
    # nothing outside can call them or take their place.
    assert [s for s in defined - {"PyInit__tolix", "PyInit__pupils"} if "tolix" in s or "UserDefinedSurface3" in s] == []
    dynamic = subprocess.run(["readelf", "-d", str(EXTENSION)], check=True, capture_output=True, text=True).stdout
    assert "libtolix" not in dynamic and "PATH" not in dynamic  # no NEEDED libtolix.so.1, no run path
    assert tolix._tolix._modules == ("_pupils",)
    assert Path(tolix.pupils._pupils.__file__) == EXTENSION


def test_the_benchs_calls_move_no_generator_of_the_package():
    """A script's traces on a thread give what they give without a bench run before them: the
    bench draws from thread states of its own, as a host's calls would."""
    # Rays on the diagonal ridges meet no facet at first and hit from the retry.
    starts = np.array([[t, t, -5.0] for t in np.linspace(0.1, 1.0, 40)] + [[-t, t, -5.0] for t in np.linspace(0.1, 1.0, 40)])
    pyramid = tolix.Pyramid()

    def traces() -> bytes:
        first = pyramid.trace(starts, [0.0, 0.0, 1.0])
        second = pyramid.sag(starts, [0.0, 0.0, 1.0])
        return first.hit.tobytes() + first.direction.tobytes() + second.tobytes()

    def traces_after_a_bench_run() -> bytes:
        tolix.pupils.run()
        return traces()

    alone = in_fresh_thread(traces)
    assert in_fresh_thread(traces_after_a_bench_run) == alone
    # The rays do depend on the thread's draws: after other calls the retries land elsewhere.
    moved = tolix.Generator()
    moved.advance(1)
    assert pyramid.trace(starts, [0.0, 0.0, 1.0], generator=moved).hit.tobytes() != alone[: starts.nbytes]


def test_the_statuses_and_their_hints_are_the_compiled_halfs():
    handed_over = tolix._tolix._ray_statuses()
    assert [(s.name, s.value) for s in tolix.Status] == [(name, value) for name, value, _ in handed_over]
    assert [s.value for s in tolix.Status] == list(range(len(handed_over)))
    for name, _, meaning in handed_over:
        assert meaning in tolix.Status.__doc__, name
    stub = ast.parse((Path(tolix.__file__).with_suffix(".pyi")).read_text())
    (hinted,) = [c for c in stub.body if isinstance(c, ast.ClassDef) and c.name == "Status"]
    members = {a.targets[0].id: ast.literal_eval(a.value) for a in hinted.body if isinstance(a, ast.Assign)}
    assert members == {s.name: s.value for s in tolix.Status}
