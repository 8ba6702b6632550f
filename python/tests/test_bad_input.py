"""Every bad input gets a TypeError or ValueError that names the argument and what was
expected; none crashes, none is copied or converted into something else behind the
script's back, and a refused call writes nothing."""

from __future__ import annotations

import numpy as np
import pytest

import tolix
from tolix import _tolix

P = tolix.Pyramid()
RAYS = np.array([[0.5, 0.1, -5.0], [-0.5, 0.2, -5.0]])
UP = np.array([0.0, 0.0, 1.0])


def read_only(array):
    array = array.copy()
    array.flags.writeable = False
    return array


def out_with(**arrays):
    out = tolix.TraceResult.empty(2)
    for name, array in arrays.items():
        setattr(out, name, array)
    return out


def overlapping_out():
    """Hits written one row behind the starts they come from."""
    block = np.zeros((3, 3))
    return P.trace(block[:2], UP, out=out_with(hit=block[1:]))


CASES = [
    # (what, call, exception, words the message must hold)
    ("start of 2 columns", lambda: P.trace(np.zeros((4, 2)), UP), ValueError, ["start", "(N, 3) or (3,)", "(4, 2)"]),
    ("start of 3 dimensions", lambda: P.trace(np.zeros((2, 2, 3)), UP), ValueError, ["start", "(2, 2, 3)"]),
    ("a scalar direction", lambda: P.trace(RAYS, 1.0), ValueError, ["direction", "()"]),
    ("float32 start", lambda: P.trace(RAYS.astype(np.float32), UP), TypeError, ["start", "expected an array of float64", "float32"]),
    ("integer array", lambda: P.trace(RAYS, np.array([0, 0, 1])), TypeError, ["direction", "float64", "int"]),
    ("big-endian start", lambda: P.trace(RAYS.astype(">f8"), UP), TypeError, ["start", "float64", "other byte order", ">f8"]),
    ("complex start", lambda: P.trace(RAYS.astype(complex), UP), TypeError, ["start", "float64", "complex"]),
    ("strings", lambda: P.trace([["a", "b", "c"]], UP), TypeError, ["start", "expected numbers", "text"]),
    ("an integer beyond doubles", lambda: P.trace([[2**53 + 1, 0, 0]], UP), ValueError, ["start", "exact double"]),
    ("a masked array", lambda: P.trace(np.ma.masked_array(RAYS), UP), TypeError, ["start", "mask"]),
    ("3 starts, 2 directions", lambda: P.trace(np.zeros((3, 3)), np.zeros((2, 3))), ValueError,
     ["start and direction", "3 starts", "2 directions"]),
    ("unknown trace keyword", lambda: P.trace(RAYS, UP, flta=True), TypeError, ["flta"]),
    ("flat not a bool", lambda: P.trace(RAYS, UP, flat=1), TypeError, ["flat", "True or False"]),
    ("fail_code beyond 32 bits", lambda: P.trace(RAYS, UP, fail_code=2**31), ValueError, ["fail_code", "32-bit"]),
    ("fail_code a float", lambda: P.trace(RAYS, UP, fail_code=1.5), TypeError, ["fail_code", "integer"]),
    ("fail_code a bool", lambda: P.trace(RAYS, UP, fail_code=True), TypeError, ["fail_code", "integer"]),
    ("generator a seed", lambda: P.trace(RAYS, UP, generator=42), TypeError, ["generator", "tolix.Generator"]),
    ("out not a TraceResult", lambda: P.trace(RAYS, UP, out=np.zeros((2, 3))), TypeError, ["out", "TraceResult"]),
    ("out for 3 rays", lambda: P.trace(RAYS, UP, out=tolix.TraceResult.empty(3)), ValueError, ["out.hit", "(2, 3)", "(3, 3)"]),
    ("out.hit read-only", lambda: P.trace(RAYS, UP, out=out_with(hit=read_only(np.zeros((2, 3))))), ValueError,
     ["out.hit", "writeable", "read-only"]),
    ("out.normal not contiguous", lambda: P.trace(RAYS, UP, out=out_with(normal=np.zeros((2, 6))[:, ::2])), ValueError,
     ["out.normal", "C-contiguous"]),
    ("out.direction in Fortran order", lambda: P.trace(RAYS, UP, out=out_with(direction=np.asfortranarray(np.zeros((2, 3))))),
     ValueError, ["out.direction", "C-contiguous"]),
    ("out.facet of int64", lambda: P.trace(RAYS, UP, out=out_with(facet=np.zeros(2, dtype=np.int64))), TypeError,
     ["out.facet", "expected an array of int8", "int64"]),
    ("out.path_length a list", lambda: P.trace(RAYS, UP, out=out_with(path_length=[0.0, 0.0])), TypeError,
     ["out.path_length", "numpy array"]),
    ("out without result, with fail_code", lambda: P.trace(RAYS, UP, fail_code=1, out=tolix.TraceResult.empty(2)),
     ValueError, ["out.result", "with_result=True"]),
    ("out with result, without fail_code", lambda: P.trace(RAYS, UP, out=tolix.TraceResult.empty(2, with_result=True)),
     ValueError, ["out.result", "fail_code"]),
    ("out.hit overlapping start", lambda: overlapping_out(), ValueError, ["out.hit", "overlaps start"]),
    ("two answers in one array", lambda: (lambda a: P.trace(RAYS, UP, out=out_with(hit=a, normal=a)))(np.zeros((2, 3))),
     ValueError, ["out.hit and out.normal", "share memory"]),
    ("sag out read-only", lambda: P.sag(RAYS, UP, out=read_only(np.zeros(2))), ValueError, ["out", "read-only"]),
    ("sag out of 3", lambda: P.sag(RAYS, UP, out=np.zeros(3)), ValueError, ["out", "(2,)", "(3,)"]),
    ("unknown angle", lambda: tolix.Pyramid(angle_b5=1.0), TypeError, ["angle_b5", "did you mean", "angle_b1"]),
    ("misspelt index", lambda: tolix.Pyramid(index_afterr=1.5), TypeError, ["index_afterr", "index_after"]),
    ("an angle as text", lambda: tolix.Pyramid(angle_b1="10"), TypeError, ["angle_b1", "real number", "str"]),
    ("an angle as a bool", lambda: tolix.Pyramid(angle_dt2=True), TypeError, ["angle_dt2", "real number"]),
    ("11 angles", lambda: tolix.Pyramid(angles=[10.0] * 11), ValueError, ["angles", "12 angles", "(11,)"]),
    ("angles two ways", lambda: tolix.Pyramid(angles=[10.0] * 12, angle_b1=3.0), ValueError, ["angles and angle_b1"]),
    ("mirror and index_after", lambda: tolix.Pyramid(mirror=True, index_after=1.5), ValueError, ["index_after and mirror"]),
    ("mirror as text", lambda: tolix.Pyramid(mirror="yes"), TypeError, ["mirror", "True or False"]),
    ("an index as None", lambda: tolix.Pyramid(index_before=None), TypeError, ["index_before", "real number"]),
    ("replace an unknown", lambda: P.replace(angle_x=1.0), TypeError, ["angle_x"]),
    ("a Pyramid changed", lambda: setattr(P, "angle_b1", 3.0), AttributeError, ["replace(angle_b1="]),
    ("advance backwards", lambda: tolix.Generator().advance(-1), ValueError, ["calls", "0 or more", "-1"]),
    ("empty(-1)", lambda: tolix.TraceResult.empty(-1), ValueError, ["n", "0 or more"]),
]


@pytest.mark.parametrize("what, call, error, words", CASES, ids=[c[0] for c in CASES])
def test_each_bad_input_names_what_is_wrong(what, call, error, words):
    with pytest.raises(error) as raised:
        call()
    assert raised.type is error  # not a subclass standing in for another kind of fault
    message = str(raised.value)
    for word in words:
        assert word in message, f"{what}: {word!r} not in {message!r}"


def test_a_refused_call_writes_nothing_and_draws_no_jitter():
    generator = tolix.Generator()
    out = tolix.TraceResult.empty(2)
    out.hit[:] = 7.0
    out.normal = read_only(np.zeros((2, 3)))
    with pytest.raises(ValueError):
        P.trace(RAYS, UP, generator=generator, out=out)
    assert (out.hit == 7.0).all() and generator.calls == 0


def test_nan_and_infinities_pass_through():
    starts = np.array([[np.nan, 0.0, -5.0], [np.inf, 0.0, -5.0], [1.0, 0.0, -5.0]])
    directions = np.array([[0.0, 0.0, 1.0], [0.0, 0.0, 1.0], [0.0, np.nan, 1.0]])
    r = tolix.Pyramid(angle_b2=np.inf).trace(starts, directions, fail_code=5)
    assert r.status.dtype == np.int8 and r.result.dtype == np.int32  # answers, not an exception
    nan_pyramid = tolix.Pyramid(angles=[np.nan] * 12)
    assert np.isnan(nan_pyramid.facet_normals).all()
    nan_pyramid.trace(starts, directions)


def test_the_compiled_half_checks_for_itself():
    """Called directly, past the package's checks: still errors, never a write out of bounds."""
    record = P._record
    good = dict(start=RAYS, direction=RAYS, n=2, flat=False, fail_code=0, generator=None,
                hit=np.zeros((2, 3)), normal=np.zeros((2, 3)), path_length=np.zeros(2),
                new_direction=np.zeros((2, 3)), facet=np.zeros(2, np.int8), status=np.zeros(2, np.int8), result=None)
    record.trace(**good)
    bad = [
        (dict(start=RAYS.tolist()), TypeError),  # never converted
        (dict(start=RAYS.astype(np.float32)), TypeError),
        (dict(n=5), ValueError),
        (dict(n=-1), ValueError),
        (dict(hit=np.zeros((1, 3))), ValueError),
        (dict(facet=np.zeros(2, np.int32)), TypeError),
        (dict(status=read_only(np.zeros(2, np.int8))), ValueError),
        (dict(path_length=np.zeros(4)[::2]), ValueError),
        (dict(result=np.zeros(2)), TypeError),
        (dict(result=[0, 0]), TypeError),
    ]
    for change, error in bad:
        with pytest.raises(error):
            record.trace(**{**good, **change})
    with pytest.raises(ValueError):
        record.sag(RAYS, UP[np.newaxis, :], 2, None, np.zeros(1))
    with pytest.raises(TypeError):
        _tolix._SurfaceRecord([1.0] * 11, 1.0, 1.5)
