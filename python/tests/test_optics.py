"""What the package's answers mean, against plain geometry and Snell's law worked by hand:
which array holds what, for one ray and for beams, flat traces, mirrors, total internal
reflection, misses, the module's results, the names and defaults."""

from __future__ import annotations

import math
import pickle

import numpy as np
import pytest

import tolix



def rad(degrees):
    """Degrees to radians as the module converts them: divided by 180, then times 3.141592654."""
    return degrees / 180.0 * 3.141592654


TAN10, SIN10, COS10 = math.tan(rad(10)), math.sin(rad(10)), math.cos(rad(10))


def snell(direction, normal, n1, n2):
    """The vector law, with `normal` facing the incoming ray."""
    d, n = np.asarray(direction, float), np.asarray(normal, float)
    cos_in = -np.dot(n, d)
    ratio = n1 / n2
    return ratio * d + (ratio * cos_in - math.sqrt(1 - ratio**2 * (1 - cos_in**2))) * n


def test_one_ray_onto_facet_1():
    r = tolix.Pyramid(index_before=1.0, index_after=1.5).trace([1.0, 0.0, -5.0], [0.0, 0.0, 1.0], fail_code=7)
    normal = [SIN10, 0.0, -COS10]
    assert (r.status, r.facet, r.result) == (tolix.Status.HIT, 1, 0)
    np.testing.assert_allclose(r.hit, [1.0, 0.0, TAN10], rtol=0, atol=1e-15)
    np.testing.assert_allclose(r.normal, normal, rtol=0, atol=1e-15)
    assert r.path_length == pytest.approx(5.0 + TAN10, abs=1e-14)
    np.testing.assert_allclose(r.direction, snell([0, 0, 1], normal, 1.0, 1.5), rtol=0, atol=1e-15)
    assert isinstance(r.path_length, float) and r.hit.shape == (3,)


def test_a_collimated_beam_onto_the_four_facets():
    starts = np.array([[1.0, 0.0, -5.0], [0.0, 1.0, -5.0], [-1.0, 0.0, -5.0], [0.0, -1.0, -5.0]])
    r = tolix.Pyramid().trace(starts, [0.0, 0.0, 1.0])
    assert r.facet.tolist() == [1, 2, 3, 4]
    assert r.status.tolist() == [tolix.Status.HIT] * 4
    assert r.result is None
    np.testing.assert_allclose(r.hit[:, 2], TAN10, rtol=1e-15)
    # Each normal leans away from its facet's side; each ray is bent towards the axis.
    outward = starts[:, :2]
    np.testing.assert_allclose(r.normal[:, :2], outward * SIN10, atol=1e-15)
    assert np.all(np.sum(r.direction[:, :2] * outward, axis=1) < 0)
    np.testing.assert_allclose(np.linalg.norm(r.direction, axis=1), 1.0, rtol=1e-15)


def test_flat_trace_puts_the_hit_on_z_0_and_keeps_the_path():
    full = tolix.Pyramid().trace([0.3, 0.1, -2.0], [0.0, 0.0, 1.0])
    flat = tolix.Pyramid().trace([0.3, 0.1, -2.0], [0.0, 0.0, 1.0], flat=True)
    assert flat.hit.tolist() == [full.hit[0], full.hit[1], 0.0]
    assert flat.path_length == full.path_length == pytest.approx(2.0 + 0.3 * TAN10, abs=1e-14)


def test_a_mirror_gives_the_mirror_image_with_its_sign_reversed():
    p = tolix.Pyramid(index_before=1.0, mirror=True)
    assert (p.index_after, p.mirror) == (-1.0, True)
    r = p.trace([1.0, 0.0, -5.0], [0.0, 0.0, 1.0])
    n = np.array([SIN10, 0.0, -COS10])
    d = np.array([0.0, 0.0, 1.0])
    np.testing.assert_allclose(r.direction, -(d - 2 * np.dot(d, n) * n), atol=1e-15)


@pytest.mark.parametrize("flat", [False, True])
def test_total_internal_reflection(flat):
    # Base angles of 60: the ray meets the facet at 60 degrees, beyond glass-to-air's 41.8.
    p = tolix.Pyramid(angle_b1=60, angle_b2=60, angle_b3=60, angle_b4=60, index_before=1.5, index_after=1.0)
    r = p.trace([1.0, 0.0, -5.0], [0.0, 0.0, 1.0], flat=flat, fail_code=7)
    assert (r.status, r.facet, r.result) == (tolix.Status.TOTALLY_REFLECTED, 1, -7)
    np.testing.assert_allclose(r.hit, [1.0, 0.0, math.tan(rad(60))], rtol=1e-15)  # z stays, flat or not
    assert r.direction.tolist() == [0.0, 0.0, 1.0]


@pytest.mark.parametrize("fail_code, miss, reflected", [(7, 7, -7), (-3, -3, 3), (0, 0, 0), (-(2**31), -(2**31), -(2**31))])
def test_the_entry_points_results_for_a_fail_code(fail_code, miss, reflected):
    p = tolix.Pyramid(angle_b1=60, index_before=1.5, index_after=1.0)
    starts = [[1.0, 0.0, -5.0], [0.0, 1.0, -5.0], [0.0, 1.0, 5.0]]
    directions = [[0.0, 0.0, 1.0], [0.0, 0.0, 1.0], [0.0, 0.0, -1.0]]
    r = p.trace(starts, directions, fail_code=fail_code)
    assert r.status.tolist() == [tolix.Status.TOTALLY_REFLECTED, tolix.Status.HIT, tolix.Status.MISSED]
    assert r.result.dtype == np.int32 and r.result.tolist() == [reflected, 0, miss]


def test_a_miss_has_no_hit_and_keeps_its_direction():
    r = tolix.Pyramid().trace([[0.5, 0.5, 1.0]], [[0.0, 0.6, -0.8]])
    assert (r.status[0], r.facet[0]) == (tolix.Status.MISSED, 0)
    assert np.isnan(r.hit).all() and np.isnan(r.normal).all() and np.isnan(r.path_length).all()
    assert r.direction.tolist() == [[0.0, 0.6, -0.8]]


def test_sag_is_the_facet_height_under_the_ray():
    p = tolix.Pyramid(angle_b2=20.0)
    starts = np.array([[1.0, 0.0, -5.0], [0.0, 2.0, 0.0], [-1.5, 0.1, 5.0]])
    sags = p.sag(starts, [0.0, 0.0, 1.0])
    np.testing.assert_allclose(sags, [TAN10, 2 * math.tan(rad(20)), 1.5 * TAN10], rtol=1e-14)
    assert p.sag([1.0, 0.0, 3.0], [0.0, 0.0, 1.0]) == pytest.approx(sags[0], rel=1e-14)  # from above too


def test_facet_normals_follow_the_angles():
    p = tolix.Pyramid(angle_b1=20.0, angle_db1=5.0, angle_dt1=3.0)
    tilt, cross = rad(20) + rad(5), rad(3)
    n1 = [-math.cos(cross) * math.sin(tilt), math.sin(cross), math.cos(tilt) * math.cos(cross)]
    np.testing.assert_allclose(p.facet_normals[0], n1, atol=1e-15)
    np.testing.assert_allclose(p.facet_normals[1], [0.0, -SIN10, COS10], atol=1e-15)
    r = p.trace([1.0, 0.0, -5.0], [0.0, 0.0, 1.0])
    assert r.normal.tolist() == (-p.facet_normals[0]).tolist()


def test_names_defaults_and_the_twelve_angles():
    names = tolix.parameter_names()
    assert names[:2] == ("Angle B1", "Angle B2") and names[4] == "Angle dB1" and names[-1] == "Angle dT4"
    assert tolix.defaults() == {name: (10.0 if " B" in name else 0.0) for name in names}
    assert tolix.describe() == "tolix_v1.0"
    assert tolix.Pyramid.keywords[4] == "angle_db1" and len(tolix.Pyramid.keywords) == 12
    p = tolix.Pyramid(angle_b3=12.5, angle_dt2=-1.0, index_before=1.2, index_after=1.6)
    assert p.angle_b3 == 12.5 and p.angle_dt2 == -1.0 and p.angle_b1 == 10.0
    assert p.angles.tolist() == [10, 10, 12.5, 10, 0, 0, 0, 0, 0, -1.0, 0, 0]
    assert tolix.Pyramid(angles=p.angles).angles.tolist() == p.angles.tolist()
    q = p.replace(angle_b1=11.0)
    assert (q.angle_b1, q.angle_b3, q.index_after, p.angle_b1) == (11.0, 12.5, 1.6, 10.0)
    assert p.replace(mirror=True).index_after == -1.2
    assert tolix.Pyramid(mirror=True).replace(index_before=1.3).index_after == -1.3
    again = pickle.loads(pickle.dumps(p))
    assert repr(again) == repr(p) == "tolix.Pyramid(angle_b3=12.5, angle_dt2=-1.0, index_before=1.2, index_after=1.6)"


def test_out_is_written_in_place_and_inputs_need_not_be_contiguous():
    rng = np.random.default_rng(3)
    block = rng.uniform(-1, 1, (200, 6))
    block[:, 2] = -4.0
    block[:, 3:] = [0.05, -0.02, 1.0]
    starts, directions = block[:, :3], block[:, 3:]  # rows 48 bytes apart: views, not copies
    p = tolix.Pyramid()
    fresh = p.trace(starts.copy(), directions.copy(), generator=tolix.Generator())
    out = tolix.TraceResult.empty(200)
    same = p.trace(starts, directions, generator=tolix.Generator(), out=out)
    assert same is out
    for name in ("hit", "normal", "path_length", "direction", "facet", "status"):
        assert getattr(fresh, name).tobytes() == getattr(out, name).tobytes(), name
    # Traced in place: the starts become the hits, the directions the new directions.
    in_place = tolix.TraceResult.empty(200)
    in_place.hit, in_place.direction = starts.copy(), directions.copy()
    p.trace(in_place.hit, in_place.direction, generator=tolix.Generator(), out=in_place)
    assert in_place.hit.tobytes() == fresh.hit.tobytes()
    assert in_place.direction.tobytes() == fresh.direction.tobytes()


def test_reversed_and_strided_views_read_the_right_rays():
    starts = np.array([[x, 0.2, -3.0] for x in np.linspace(-1, 1, 9)])
    p = tolix.Pyramid()
    forward = p.trace(starts, [0.0, 0.0, 1.0])
    backward = p.trace(starts[::-1], [0.0, 0.0, 1.0])
    assert backward.hit[::-1].tobytes() == forward.hit.tobytes()
    every_other = p.trace(starts[::2], np.array([[0.0, 0.0, 1.0]] * 9)[::2])
    assert every_other.hit.tobytes() == forward.hit[::2].tobytes()
    columns = np.asfortranarray(starts)
    assert p.trace(columns, [0.0, 0.0, 1.0]).hit.tobytes() == forward.hit.tobytes()


def test_repeating_a_run_exactly():
    # Rays on the diagonal ridges meet no facet at first and hit from the retry.
    starts = np.array([[t, t, -5.0] for t in np.linspace(0.1, 1.0, 50)] + [[-t, t, -5.0] for t in np.linspace(0.1, 1.0, 50)])
    p = tolix.Pyramid()
    first = p.trace(starts, [0.0, 0.0, 1.0], generator=tolix.Generator())
    again = p.trace(starts, [0.0, 0.0, 1.0], generator=tolix.Generator())
    assert first.hit.tobytes() == again.hit.tobytes()
    moved = np.abs(first.hit[:, :2] - starts[:, :2])[first.status == tolix.Status.HIT]
    assert np.count_nonzero(moved.max(axis=1) > 0) > 10  # the retries moved those rays
    assert moved.max() <= 10 * 1e-4 + 1e-12
    generator = tolix.Generator()
    generator.advance(7)
    assert generator.calls == 7
    later = p.trace(starts, [0.0, 0.0, 1.0], generator=generator)
    assert generator.calls == 107 and later.hit.tobytes() != first.hit.tobytes()
    copy = tolix.Generator()
    copy.advance(7)
    assert p.trace(starts, [0.0, 0.0, 1.0], generator=copy.copy()).hit.tobytes() == later.hit.tobytes()
