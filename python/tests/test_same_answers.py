"""The package answers as libtolix.so answers a host, byte for byte: the shared table of host
calls, and seeded random rays through seeded random pyramids (retries, misses, total internal
reflection, mirrors, NaN and infinities included)."""

from __future__ import annotations

import struct
import subprocess

import numpy as np
import pytest

import tolix
from ctypes_host import (
    REQUEST_SAG,
    REQUEST_TRACE,
    REQUEST_TRACE_FLAT,
    RayData,
    SurfaceData,
    expected_sag_record,
    expected_trace_record,
    get_double,
    in_fresh_thread,
    offset,
    surface_record,
)

INT32_MIN = -(2**31)


def read_table(build_dir, tmp_path):
    """The shared table, as the host fills the records before each call."""
    path = tmp_path / "conformance-inputs.txt"
    subprocess.run([str(build_dir / "python" / "tolix_conformance_inputs"), str(path)], check=True)
    lines = path.read_text().split("\n")
    assert lines[0] == "tolix-conformance-inputs 1"
    cases = []
    for line in filter(None, lines[1:]):
        word, name, ray, surface = line.split(" ")
        assert word == "case"
        cases.append((name, bytearray.fromhex(ray), bytearray.fromhex(surface)))
    return cases


def vector(record: bytes, field: str) -> list[float]:
    at = offset(RayData, field)
    return [get_double(record, at + 8 * i) for i in range(3)]


def table_angles(surface: bytes) -> list[float]:
    param, extra = offset(SurfaceData, "param"), offset(SurfaceData, "extra")
    return [get_double(surface, param + 8 * i) for i in range(4)] + [
        get_double(surface, extra + 8 * i) for i in range(1, 9)
    ]


def text(record: bytes) -> str:
    at = offset(RayData, "text")
    return record[at : record.index(b"\0", at)].decode()


def test_the_shared_table_of_host_calls(native, build_dir, tmp_path):
    cases = read_table(build_dir, tmp_path)

    def run_natively():
        answers = []
        for _, ray, surface in cases:
            ray, surface = bytearray(ray), bytearray(surface)
            answers.append((native.call(ray, surface), bytes(ray), bytes(surface)))
        return answers

    # Case i is call i of a fresh host thread, so its jitter is that thread's call i: the
    # package's generator serves the same calls.
    native_answers = in_fresh_thread(run_natively)
    generator = tolix.Generator()
    compared = {"trace": 0, "sag": 0, "text": 0, "defaults": 0}
    for (name, ray, surface), (result, native_ray, native_surface) in zip(cases, native_answers):
        request, item_index, fail_code = struct.unpack_from("<iii", surface, 0)
        if request not in (REQUEST_SAG, REQUEST_TRACE, REQUEST_TRACE_FLAT):
            generator.advance(1)
        start, direction = vector(ray, "pos_x"), vector(ray, "dir_x")
        pyramid = tolix.Pyramid(
            angles=table_angles(surface),
            index_before=get_double(surface, offset(SurfaceData, "index_before")),
            index_after=get_double(surface, offset(SurfaceData, "index_after")),
        )
        if request in (REQUEST_TRACE, REQUEST_TRACE_FLAT):
            answer = pyramid.trace(
                np.array([start]), np.array([direction]), flat=request == REQUEST_TRACE_FLAT,
                fail_code=fail_code, generator=generator,
            )
            assert int(answer.result[0]) == result, name
            assert expected_trace_record(start, direction, answer, 0) == native_ray, name
            compared["trace"] += 1
        elif request == REQUEST_SAG:
            sag = pyramid.sag(start, direction, generator=generator)
            assert expected_sag_record(start, direction, sag) == native_ray, name
            compared["sag"] += 1
        elif request == 0 and item_index == 0:
            assert text(native_ray) == tolix.describe(), name
            compared["text"] += 1
        elif request == 1 and 0 <= item_index <= 3:
            assert text(native_ray) == tolix.parameter_names()[item_index], name
            compared["text"] += 1
        elif request == 2 and 1 <= item_index <= 8:
            assert text(native_ray) == tolix.parameter_names()[item_index + 3], name
            compared["text"] += 1
        elif request == 7 and struct.unpack_from("<ii", surface, offset(SurfaceData, "param_last")) >= (3, 8):
            assert table_angles(native_surface) == list(tolix.defaults().values()), name
            compared["defaults"] += 1
    assert generator.calls == len(cases)
    assert compared["trace"] >= 10 and compared["sag"] >= 3 and compared["text"] >= 3, compared


def random_pyramids(rng):
    """Pyramids a designer might make, and some no designer would."""
    pyramids = [
        [10.0] * 4 + [0.0] * 8,
        [60.0] * 4 + [0.0] * 8,  # steep: total internal reflection from glass into air
        [0.0] * 12,  # every tilt at the angle floor
    ]
    for _ in range(5):
        pyramids.append(list(rng.uniform(4, 30, 4)) + list(rng.uniform(-3, 3, 8)))
    nasty = list(rng.uniform(4, 30, 4)) + list(rng.uniform(-3, 3, 8))
    nasty[1], nasty[6] = np.nan, np.inf
    pyramids.append(nasty)
    pyramids.append([-10.0, 10.0, 10.0, 10.0] + [0.0] * 8)  # crossing ridges
    return pyramids


def random_rays(rng, n):
    """Starts below the apex going up, with rays on the ridges (the retry), rays going down
    (misses), grazing rays, and NaN, infinities and signed zeros in both."""
    starts = np.column_stack([rng.uniform(-2, 2, n), rng.uniform(-2, 2, n), rng.uniform(-6, 1, n)])
    directions = rng.normal([0, 0, 1], 0.3, (n, 3))
    directions /= np.linalg.norm(directions, axis=1)[:, None]
    ridge = rng.random(n) < 0.15
    starts[ridge, 1] = starts[ridge, 0] * rng.choice([-1.0, 1.0], ridge.sum())
    directions[ridge] = [0.0, 0.0, 1.0]
    down = rng.random(n) < 0.05
    directions[down] = -directions[down]
    grazing = rng.random(n) < 0.03
    directions[grazing] = [1.0, 0.0, 0.0]
    specials = [np.nan, np.inf, -np.inf, 0.0, -0.0, 5e-324, 1e308]
    for array in (starts, directions):
        odd = rng.random(n) < 0.02
        array[odd, rng.integers(0, 3, odd.sum())] = rng.choice(specials, odd.sum())
    return starts, directions


@pytest.mark.parametrize("request_kind", [REQUEST_TRACE, REQUEST_TRACE_FLAT, REQUEST_SAG])
def test_random_rays_through_random_pyramids(native, request_kind):
    rng = np.random.default_rng(20260117 + request_kind)
    n = 1500
    indices = [(1.0, 1.5), (1.5, 1.0), (1.0, -1.0), (1.5, 1.5), (np.nan, 1.5)]
    fail_codes = [7, -3, 0, INT32_MIN, 2**31 - 1]
    checked = {0: 0, 1: 0, 2: 0}
    for number, angles in enumerate(random_pyramids(rng)):
        starts, directions = random_rays(rng, n)
        before, after = indices[number % len(indices)]
        fail_code = fail_codes[number % len(fail_codes)]
        surface = surface_record(angles, before, after, request_kind, fail_code)
        native_answers = in_fresh_thread(lambda: native.rays(surface, starts, directions))
        pyramid = tolix.Pyramid(angles=angles, index_before=before, index_after=after)
        if request_kind == REQUEST_SAG:
            sags = pyramid.sag(starts, directions, generator=tolix.Generator())
            for i, (result, record) in enumerate(native_answers):
                assert result == 0
                assert expected_sag_record(starts[i], directions[i], sags[i]) == record, (number, i)
            continue
        answer = pyramid.trace(
            starts, directions, flat=request_kind == REQUEST_TRACE_FLAT, fail_code=fail_code,
            generator=tolix.Generator(),
        )
        for i, (result, record) in enumerate(native_answers):
            assert int(answer.result[i]) == result, (number, i)
            assert expected_trace_record(starts[i], directions[i], answer, i) == record, (number, i)
            checked[int(answer.status[i])] += 1
    if request_kind != REQUEST_SAG:
        # Every outcome was met, many times over.
        assert min(checked.values()) > 100, checked
