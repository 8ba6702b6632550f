"""tolix: the pyramid surface module, ray by ray on numpy arrays.

A ``Pyramid`` holds the module's twelve angles and the two refractive indices a host would
put into its tables; ``Pyramid.trace`` and ``Pyramid.sag`` put whole arrays of rays through
the module, one module call per ray, and give its answers back as arrays. The compiled half
(``tolix._tolix``) calls the module's own request handler, built from the same sources with
the same options as ``libtolix.so``, in the module's floating-point state: every answer is
the one a host gets from ``UserDefinedSurface3``, bit for bit.

    >>> import tolix
    >>> p = tolix.Pyramid(index_before=1.0, index_after=1.5)
    >>> r = p.trace([1.0, 0.0, -5.0], [0.0, 0.0, 1.0])
    >>> r.facet, r.hit
    (1, array([1.        , 0.        , 0.17632698]))

Rays that meet no facet are retried as the module retries them, from a start moved by the
jitter of their own call; the jitter comes from the calling thread's generator (each
Python thread has its own, as each host thread has in the module) or from the
``Generator`` passed with ``generator=``. See ``Generator`` for repeating a run exactly.

``tolix.pupils`` is the pupil bench of ``tolix-preview pupils``: where a pyramid wavefront
sensor's four pupils land on the detector, their separations and movement across the band,
the modulated response, the base angles for a separation and a Monte Carlo of polishing
errors, as numpy arrays and dicts.
"""

from __future__ import annotations

import difflib
import enum
import importlib.machinery
import importlib.util
import numbers
import sys

import numpy as np

from . import _tolix
from ._tolix import Generator

__version__: str = _tolix.__version__
Generator.__module__ = __name__  # shown as tolix.Generator, where scripts find it

__all__ = [
    "Generator",
    "Pyramid",
    "Status",
    "TraceResult",
    "__version__",
    "defaults",
    "describe",
    "parameter_names",
    "pupils",
]

# What the module answers about itself (Describe, NameParameter, NameExtra, Defaults),
# asked once.
_DESCRIPTION, _NAMES, _DEFAULTS = _tolix._module_answers()
_NAMES = tuple(_NAMES)
_DEFAULTS = tuple(_DEFAULTS)


def _keyword_of(name: str) -> str:
    """The keyword argument for a parameter name: "Angle dB1" is ``angle_db1``."""
    return name.lower().replace(" ", "_")


_KEYWORDS = tuple(_keyword_of(name) for name in _NAMES)
_INT32_MIN, _INT32_MAX = -(2**31), 2**31 - 1


def describe() -> str:
    """The module's description, as it answers the host's Describe request ("tolix_v1.0")."""
    return _DESCRIPTION


def parameter_names() -> tuple[str, ...]:
    """The names of the twelve angles, as the module gives them to a host, in table order.

    "Angle B1" to "Angle B4" (the base angles, the host's param[0] to param[3]), "Angle dB1"
    to "Angle dB4" (the base-angle offsets) and "Angle dT1" to "Angle dT4" (the cross tilts),
    extra[1] to extra[8]. ``Pyramid`` takes each as a keyword in lower case with an
    underscore: ``angle_b1`` ... ``angle_dt4``.
    """
    return _NAMES


def defaults() -> dict[str, float]:
    """The twelve angles' defaults in degrees, by name, as the module's Defaults request sets
    them: every base angle 10, every offset and cross tilt 0."""
    return dict(zip(_NAMES, _DEFAULTS))


def _status_enum() -> type[enum.IntEnum]:
    """tolix.Status, from the statuses the compiled half hands over: their names, values and
    meanings are written there alone."""
    statuses = _tolix._ray_statuses()
    status = enum.IntEnum("Status", [(name, value) for name, value, _ in statuses], module=__name__,
                          qualname="Status")
    status.__doc__ = "What became of a traced ray (the values of ``TraceResult.status``):\n\n" + "\n".join(
        f"- ``{name}`` ({value}): {meaning}" for name, value, meaning in statuses)
    return status


Status = _status_enum()


# -- checking what a script hands in ------------------------------------------------------


def _real(value, name: str) -> float:
    if isinstance(value, (bool, np.bool_)) or not isinstance(value, numbers.Real):
        raise TypeError(f"{name}: expected a real number, got {type(value).__name__} {value!r}")
    if isinstance(value, numbers.Integral):
        try:
            as_float = float(value)
        except OverflowError:
            raise ValueError(f"{name}: {value} is beyond the range of a double") from None
        if int(as_float) != int(value):
            raise ValueError(f"{name}: {value} has no exact double; pass a float")
        return as_float
    return float(value)


def _flag(value, name: str) -> bool:
    if not isinstance(value, (bool, np.bool_)):
        raise TypeError(f"{name}: expected True or False, got {type(value).__name__} {value!r}")
    return bool(value)


def _fail_code(value) -> int:
    if isinstance(value, (bool, np.bool_)) or not isinstance(value, numbers.Integral):
        raise TypeError(f"fail_code: expected an integer, got {type(value).__name__} {value!r}")
    code = int(value)
    if not _INT32_MIN <= code <= _INT32_MAX:
        raise ValueError(f"fail_code: expected a 32-bit signed integer (-2**31 to 2**31 - 1), got {code}")
    return code


def _generator(value):
    if value is not None and not isinstance(value, Generator):
        raise TypeError(f"generator: expected a tolix.Generator or None, got {type(value).__name__}")
    return value


def _dtype_text(dtype: np.dtype) -> str:
    if dtype.isnative or dtype.byteorder == "|":
        return str(dtype)
    return f"{dtype.newbyteorder('=')} in the other byte order ({dtype.str})"


def _float64_array(value, name: str) -> np.ndarray:
    """``value`` as an array of float64: an ndarray as it is (never copied), a sequence of
    numbers converted, where every number has an exact double."""
    if isinstance(value, np.ma.MaskedArray):
        raise TypeError(f"{name}: a masked array's mask would be ignored; pass .filled(...) instead")
    if isinstance(value, np.ndarray):
        if value.dtype != np.dtype(np.float64) or not value.dtype.isnative:
            raise TypeError(
                f"{name}: expected an array of float64, got {_dtype_text(value.dtype)};"
                " convert it with .astype(float) if that is what you mean"
            )
        return value
    try:
        array = np.asarray(value)
    except (TypeError, ValueError) as error:
        raise TypeError(f"{name}: expected an array of numbers, got {type(value).__name__} ({error})") from None
    if array.dtype.kind == "f":
        return array.astype(np.float64)
    if array.dtype.kind in "iu":
        converted = array.astype(np.float64)
        if not np.array_equal(converted.astype(array.dtype), array):
            raise ValueError(f"{name}: an integer in it has no exact double; pass floats")
        return converted
    kinds = {"b": "booleans", "c": "complex numbers", "U": "text", "S": "bytes", "O": "objects"}
    raise TypeError(f"{name}: expected numbers, got {type(value).__name__} of {kinds.get(array.dtype.kind, array.dtype)}")


def _rays(value, name: str) -> tuple[np.ndarray, bool]:
    """An (N, 3) or (3,) input as a 2-D view (never a copy) and whether it was one ray."""
    array = _float64_array(value, name)
    if array.ndim == 1 and array.shape[0] == 3:
        return array[np.newaxis, :], True
    if array.ndim == 2 and array.shape[1] == 3:
        return array, False
    raise ValueError(f"{name}: expected shape (N, 3) or (3,), got {array.shape}")


def _ray_count(start: np.ndarray, direction: np.ndarray) -> int:
    rows_start, rows_direction = start.shape[0], direction.shape[0]
    if rows_start == rows_direction or rows_direction == 1:
        return rows_start
    if rows_start == 1:
        return rows_direction
    raise ValueError(
        f"start and direction: {rows_start} starts and {rows_direction} directions; give as many"
        " of each, or one of either for all the rays"
    )


def _check_output(array, name: str, shape: tuple[int, ...], dtype) -> None:
    if not isinstance(array, np.ndarray):
        raise TypeError(f"{name}: expected a numpy array to write into, got {type(array).__name__}")
    if array.dtype != np.dtype(dtype) or not array.dtype.isnative:
        raise TypeError(f"{name}: expected an array of {np.dtype(dtype)}, got {_dtype_text(array.dtype)}")
    if array.shape != shape:
        raise ValueError(f"{name}: expected shape {shape}, got {array.shape}")
    if not array.flags.c_contiguous:
        raise ValueError(f"{name}: expected a C-contiguous array to write into (a copy would not be written back)")
    if not array.flags.writeable:
        raise ValueError(f"{name}: expected a writeable array, got a read-only one")


def _same_layout(a: np.ndarray, b: np.ndarray) -> bool:
    return (
        a.__array_interface__["data"][0] == b.__array_interface__["data"][0]
        and a.shape == b.shape
        and a.strides == b.strides
    )


def _check_overlaps(outputs: dict[str, np.ndarray], inputs: dict[str, np.ndarray]) -> None:
    """No output may share memory with another, nor with an input, except that an output may
    be exactly an input (the same rows in the same place): each ray is read before it is
    written."""
    names = list(outputs)
    for i, name in enumerate(names):
        for other in names[i + 1 :]:
            if np.may_share_memory(outputs[name], outputs[other]):
                raise ValueError(f"{name} and {other}: two answers cannot share memory")
        for input_name, array in inputs.items():
            if np.may_share_memory(outputs[name], array) and not _same_layout(outputs[name], array):
                raise ValueError(
                    f"{name}: overlaps {input_name} without being the same array;"
                    " answers would overwrite rays not yet traced"
                )


# -- answers ------------------------------------------------------------------------------


class TraceResult:
    """The answers of ``Pyramid.trace``: one row (or entry) per ray, in the rays' order.

    Attributes:
        hit: (N, 3) float64, the hit point; for a flat trace that hits, z is 0.0. NaN when missed.
        normal: (N, 3) float64, minus the unit normal of the facet hit, as the module reports
            it to a host. NaN when missed.
        path_length: (N,) float64, the distance from the start given to the hit, also when the
            hit came from the retry. NaN when missed.
        direction: (N, 3) float64, the new direction: refracted, or mirrored; the direction
            given when the ray missed or was totally internally reflected.
        facet: (N,) int8, the facet hit, 1 to 4, or 0 when missed.
        status: (N,) int8, a ``Status``: MISSED, HIT or TOTALLY_REFLECTED.
        result: (N,) int32, what ``UserDefinedSurface3`` returns for the ``fail_code`` given
            (0, fail_code or -fail_code), or None when no fail_code was given.

    For a single ray (both start and direction of shape (3,)) each array loses its first
    dimension: ``hit`` is (3,), ``path_length`` a number.

    ``TraceResult.empty(n)`` makes one to pass as ``out=`` to ``Pyramid.trace``, which then
    writes into its arrays instead of making new ones.
    """

    __slots__ = ("hit", "normal", "path_length", "direction", "facet", "status", "result")

    def __init__(self, hit, normal, path_length, direction, facet, status, result=None):
        self.hit = hit
        self.normal = normal
        self.path_length = path_length
        self.direction = direction
        self.facet = facet
        self.status = status
        self.result = result

    @classmethod
    def empty(cls, n: int, *, with_result: bool = False) -> "TraceResult":
        """Arrays for ``n`` rays, not yet written; ``with_result`` for a trace with a fail_code."""
        if isinstance(n, (bool, np.bool_)) or not isinstance(n, numbers.Integral):
            raise TypeError(f"n: expected a number of rays, got {type(n).__name__}")
        if n < 0:
            raise ValueError(f"n: expected a number of rays, 0 or more, got {n}")
        with_result = _flag(with_result, "with_result")
        n = int(n)
        return cls(
            np.empty((n, 3)),
            np.empty((n, 3)),
            np.empty(n),
            np.empty((n, 3)),
            np.empty(n, dtype=np.int8),
            np.empty(n, dtype=np.int8),
            np.empty(n, dtype=np.int32) if with_result else None,
        )

    def _arrays(self) -> dict[str, np.ndarray]:
        arrays = {name: getattr(self, name) for name in self.__slots__}
        if arrays["result"] is None:
            del arrays["result"]
        return arrays

    def _first(self) -> "TraceResult":
        """The answers of a single ray: each array without its first dimension."""
        first = {name: (array[0] if array is not None else None) for name, array in
                 ((name, getattr(self, name)) for name in self.__slots__)}
        if first["result"] is not None:
            first["result"] = int(first["result"])
        first["facet"] = int(first["facet"])
        first["status"] = Status(int(first["status"]))
        first["path_length"] = float(first["path_length"])
        return TraceResult(**first)

    def __len__(self) -> int:
        return len(self.status)

    def __repr__(self) -> str:
        status = np.asarray(self.status)
        if status.ndim == 0:
            return (
                f"TraceResult(status={Status(int(status)).name}, facet={self.facet}, hit={self.hit!r},"
                f" direction={self.direction!r}, path_length={self.path_length!r})"
            )
        counts = ", ".join(f"{s.name.lower()}={int(np.count_nonzero(status == s))}" for s in Status)
        return f"TraceResult({len(status)} rays: {counts})"


# -- the pyramid --------------------------------------------------------------------------


class Pyramid:
    """The module's surface: twelve angles in degrees and the two refractive indices.

    Pyramid(*, angles=None, index_before=1.0, index_after=1.5, mirror=False, **angle_keywords)

    The angles go by their keywords, ``angle_b1`` to ``angle_b4`` (base angles, default 10),
    ``angle_db1`` to ``angle_db4`` (base-angle offsets, default 0) and ``angle_dt1`` to
    ``angle_dt4`` (cross tilts, default 0): the module's names "Angle B1" ... "Angle dT4" in
    lower case, "-" in tolix-preview's options being "_" here. Or all twelve at once, in that
    order, as ``angles`` (a sequence or an array of 12 numbers). Any angle the module would
    take may be given, NaN and infinities included; the module answers them as it does for
    a host.

    ``index_before`` and ``index_after`` are the indices on the incoming and the outgoing
    side, as the host passes them. ``mirror=True`` makes the facets mirrors: the outgoing
    index is the incoming one negated, the host's way of asking for a reflection.

    A Pyramid does not change; ``replace`` makes a new one with some values changed. Its
    angles read as attributes (``p.angle_b1``) and as ``p.angles`` (a 12-vector in table
    order).
    """

    __slots__ = ("_angles", "_index_before", "_index_after", "_mirror", "_record")

    keywords: tuple[str, ...] = _KEYWORDS
    """The twelve angle keywords in table order, ``angle_b1`` ... ``angle_dt4``."""

    def __init__(self, *, angles=None, index_before=1.0, index_after=None, mirror=False, **angle_keywords):
        unknown = [k for k in angle_keywords if k not in _KEYWORDS]
        if unknown:
            raise TypeError(_unknown_keyword_message(unknown[0]))
        if angles is not None and angle_keywords:
            raise ValueError(
                f"angles and {next(iter(angle_keywords))}: give the angles either all at once"
                " (angles=) or by name, not both"
            )
        if angles is not None:
            vector = _float64_array(angles, "angles")
            if vector.shape != (12,):
                raise ValueError(f"angles: expected 12 angles {_KEYWORDS[0]} ... {_KEYWORDS[-1]}, got shape {vector.shape}")
            values = tuple(float(a) for a in vector)
        else:
            values = tuple(
                _real(angle_keywords[k], k) if k in angle_keywords else default for k, default in zip(_KEYWORDS, _DEFAULTS)
            )
        before = _real(index_before, "index_before")
        mirror = _flag(mirror, "mirror")
        if mirror:
            if index_after is not None:
                raise ValueError("index_after and mirror: a mirror's outgoing index is -index_before; give one of them")
            after = -before
        else:
            after = 1.5 if index_after is None else _real(index_after, "index_after")
        object.__setattr__(self, "_angles", values)
        object.__setattr__(self, "_index_before", before)
        object.__setattr__(self, "_index_after", after)
        object.__setattr__(self, "_mirror", mirror)
        object.__setattr__(self, "_record", _tolix._SurfaceRecord(values, before, after))

    def __getattr__(self, name: str) -> float:
        if name in _KEYWORDS:
            return self._angles[_KEYWORDS.index(name)]
        raise AttributeError(f"'Pyramid' object has no attribute '{name}'")

    def __setattr__(self, name: str, value) -> None:
        raise AttributeError(f"a Pyramid does not change: use p.replace({name}=...) for a new one")

    def __dir__(self):
        return sorted(set(super().__dir__()) | set(_KEYWORDS))

    @property
    def angles(self) -> np.ndarray:
        """The twelve angles in table order (B1-B4, dB1-dB4, dT1-dT4), as a new read-only array."""
        vector = np.array(self._angles)
        vector.flags.writeable = False
        return vector

    @property
    def index_before(self) -> float:
        """The refractive index on the incoming side."""
        return self._index_before

    @property
    def index_after(self) -> float:
        """The refractive index on the outgoing side (-index_before for a mirror)."""
        return self._index_after

    @property
    def mirror(self) -> bool:
        """Whether the facets are mirrors (made with mirror=True)."""
        return self._mirror

    @property
    def facet_normals(self) -> np.ndarray:
        """(4, 3): the unit normals of facets 1 to 4 as the module builds them from the angles,
        pointing towards +z for angles inside +-90 degrees. A trace reports the hit facet's
        normal negated."""
        return self._record.facet_normals

    def replace(self, **changes) -> "Pyramid":
        """A new Pyramid with the values given changed, the same keywords as the constructor's.

        ``p.replace(angle_b1=12.0)``. A mirror stays a mirror (of the new index_before)
        unless ``index_after`` is given; ``mirror=True`` makes one.
        """
        allowed = set(_KEYWORDS) | {"angles", "index_before", "index_after", "mirror"}
        unknown = [k for k in changes if k not in allowed]
        if unknown:
            raise TypeError(_unknown_keyword_message(unknown[0]))
        arguments = {"index_before": self._index_before}
        if self._mirror:
            arguments["mirror"] = True
        else:
            arguments["index_after"] = self._index_after
        if "index_after" in changes:
            arguments.pop("mirror", None)
        mirror = changes.get("mirror")
        if isinstance(mirror, (bool, np.bool_)) and mirror:
            arguments.pop("index_after", None)
        if "angles" not in changes:
            arguments.update(zip(_KEYWORDS, self._angles))
        arguments.update(changes)
        return Pyramid(**arguments)

    def __reduce__(self):
        after = None if self._mirror else self._index_after
        return (_pyramid_from, (self._angles, self._index_before, after, self._mirror))

    def __repr__(self) -> str:
        changed = [f"{k}={v!r}" for k, v, d in zip(_KEYWORDS, self._angles, _DEFAULTS) if repr(v) != repr(d)]
        indices = (
            [f"index_before={self._index_before!r}", "mirror=True"]
            if self._mirror
            else [f"index_before={self._index_before!r}", f"index_after={self._index_after!r}"]
        )
        return f"tolix.Pyramid({', '.join(changed + indices)})"

    def trace(self, start, direction, *, flat=False, fail_code=None, generator=None, out=None):
        """Trace rays through the pyramid: one Trace request of the module per ray, in order.

        Args:
            start: (N, 3) or (3,) float64, the rays' starts in the surface's coordinates
                (the apex at the origin), in the host's length unit.
            direction: (N, 3) or (3,) float64, the rays' unit directions. One start or one
                direction of shape (3,) (or (1, 3)) serves every ray: a collimated beam is
                ``p.trace(starts, [0, 0, 1])``.
            flat: True for the module's flat trace (TraceFlat): the same answers, but the
                hit's z is 0.0 after a hit that is not totally reflected.
            fail_code: the host's failure code; when given, ``result`` holds what the entry
                point returns for each ray: 0, fail_code on a miss, -fail_code (its 32-bit
                negation) on total internal reflection.
            generator: the ``Generator`` the retries' jitter comes from; None for the calling
                thread's own. Each ray advances it as one module call.
            out: a ``TraceResult`` (from ``TraceResult.empty(N)`` or an earlier trace of N
                rays) to write the answers into instead of new arrays; its arrays must be
                C-contiguous, writeable and not overlap the inputs, unless one is exactly
                an input (then it is traced in place).

        Returns:
            a ``TraceResult``: hit, normal, path_length, direction, facet, status and result.
            For one ray (start and direction both (3,)) each array loses its first dimension.

        Raises:
            TypeError: an argument of the wrong type, or an array of another dtype than
                float64 (convert with ``.astype(float)``); an unknown keyword.
            ValueError: an array of the wrong shape, counts of starts and directions that do
                not match, an ``out`` that cannot be written into, a fail_code beyond 32 bits.

        NaN and infinities in the rays pass through as the module passes them. A ray that
        meets no facet is retried once from a start moved by its call's jitter (a few
        1e-4 in x and y), as the module retries it; its hit then lies on the moved ray, and
        path_length is still measured from the start given.
        """
        s, single_start = _rays(start, "start")
        d, single_direction = _rays(direction, "direction")
        n = _ray_count(s, d)
        flat = _flag(flat, "flat")
        code = 0 if fail_code is None else _fail_code(fail_code)
        generator = _generator(generator)
        with_result = fail_code is not None
        if out is None:
            out = TraceResult.empty(n, with_result=with_result)
        else:
            _check_trace_out(out, n, with_result, {"start": s, "direction": d})
        self._record.trace(
            s, d, n, flat, code, generator,
            out.hit, out.normal, out.path_length, out.direction, out.facet, out.status, out.result,
        )
        return out._first() if single_start and single_direction else out

    def sag(self, start, direction, *, generator=None, out=None):
        """The module's sag for each ray: one Sag request per ray, in order.

        The z where the ray (as a whole line, by its start and its direction) meets the plane
        of the facet it hits; for a ray that meets no facet, also from the retry, the z the
        module gives for a miss.

        Args:
            start, direction: as for ``trace``: (N, 3) or (3,) float64, one of either for all.
            generator: as for ``trace``; each ray advances it as one module call.
            out: an (N,) float64 array, C-contiguous and writeable, to write the sags into.

        Returns:
            an (N,) float64 array, or a float for one ray.
        """
        s, single_start = _rays(start, "start")
        d, single_direction = _rays(direction, "direction")
        n = _ray_count(s, d)
        generator = _generator(generator)
        if out is None:
            out = np.empty(n)
        else:
            _check_output(out, "out", (n,), np.float64)
            _check_overlaps({"out": out}, {"start": s, "direction": d})
        self._record.sag(s, d, n, generator, out)
        return float(out[0]) if single_start and single_direction else out


def _check_trace_out(out, n: int, with_result: bool, inputs: dict[str, np.ndarray]) -> None:
    if not isinstance(out, TraceResult):
        raise TypeError(f"out: expected a tolix.TraceResult (TraceResult.empty(n)), got {type(out).__name__}")
    if with_result and out.result is None:
        raise ValueError("out.result: a trace with a fail_code needs a result array (TraceResult.empty(n, with_result=True))")
    if not with_result and out.result is not None:
        raise ValueError("out.result: would be left as it was; give a fail_code, or an out without result")
    shapes = {
        "hit": ((n, 3), np.float64),
        "normal": ((n, 3), np.float64),
        "path_length": ((n,), np.float64),
        "direction": ((n, 3), np.float64),
        "facet": ((n,), np.int8),
        "status": ((n,), np.int8),
        "result": ((n,), np.int32),
    }
    arrays = out._arrays()
    for name, array in arrays.items():
        shape, dtype = shapes[name]
        _check_output(array, f"out.{name}", shape, dtype)
    _check_overlaps({f"out.{k}": v for k, v in arrays.items()}, inputs)


def _pyramid_from(angles, index_before, index_after, mirror) -> Pyramid:
    """A Pyramid again from what pickling kept of it."""
    return Pyramid(angles=angles, index_before=index_before, index_after=index_after, mirror=mirror)


def _unknown_keyword_message(keyword: str) -> str:
    known = list(_KEYWORDS) + ["angles", "index_before", "index_after", "mirror"]
    close = difflib.get_close_matches(keyword, known, n=1)
    hint = f"; did you mean {close[0]!r}?" if close else ""
    return f"Pyramid: unknown keyword {keyword!r}{hint} (the angles are {', '.join(_KEYWORDS)})"


def _load_module_of_extension(name: str) -> None:
    """tolix.<name>, another module of the one extension _tolix, loaded from its file (its init
    function PyInit_<name>): the process holds the module's core once, whichever modules of
    the package it imports."""
    full_name = f"{__name__}.{name}"
    loader = importlib.machinery.ExtensionFileLoader(full_name, _tolix.__file__)
    spec = importlib.util.spec_from_file_location(full_name, _tolix.__file__, loader=loader)
    module = importlib.util.module_from_spec(spec)
    sys.modules[full_name] = module
    loader.exec_module(module)


# The pupil bench, tolix.pupils: last, for it takes the checks above. A build without the
# pupil bench (TOLIX_PREVIEW=OFF) has no tolix._pupils in its extension, and so no
# tolix.pupils.
if "_pupils" in _tolix._modules:
    _load_module_of_extension("_pupils")
    from . import pupils  # noqa: E402
else:
    __all__.remove("pupils")
