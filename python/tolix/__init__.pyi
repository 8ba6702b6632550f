# Type hints for tolix: the pyramid surface module on numpy arrays.
import enum
from typing import Any, ClassVar, Sequence, overload

import numpy as np
import numpy.typing as npt

from . import pupils as pupils
from ._tolix import Generator as Generator

__version__: str

_Rays = npt.ArrayLike  # (N, 3) or (3,) float64; a sequence of numbers is converted
_Angle = float

def describe() -> str: ...
def parameter_names() -> tuple[str, ...]: ...
def defaults() -> dict[str, float]: ...

class Status(enum.IntEnum):
    MISSED = 0
    HIT = 1
    TOTALLY_REFLECTED = 2

class TraceResult:
    hit: Any  # (N, 3) float64, or (3,) for one ray
    normal: Any  # (N, 3) float64, or (3,)
    path_length: Any  # (N,) float64, or a float
    direction: Any  # (N, 3) float64, or (3,)
    facet: Any  # (N,) int8, or an int 0 to 4
    status: Any  # (N,) int8 of Status values, or a Status
    result: Any  # (N,) int32, an int, or None without fail_code
    def __init__(
        self,
        hit: Any,
        normal: Any,
        path_length: Any,
        direction: Any,
        facet: Any,
        status: Any,
        result: Any = None,
    ) -> None: ...
    @classmethod
    def empty(cls, n: int, *, with_result: bool = False) -> TraceResult: ...
    def __len__(self) -> int: ...

class Pyramid:
    keywords: ClassVar[tuple[str, ...]]
    angle_b1: float
    angle_b2: float
    angle_b3: float
    angle_b4: float
    angle_db1: float
    angle_db2: float
    angle_db3: float
    angle_db4: float
    angle_dt1: float
    angle_dt2: float
    angle_dt3: float
    angle_dt4: float
    def __init__(
        self,
        *,
        angles: Sequence[float] | npt.NDArray[np.float64] | None = None,
        index_before: float = 1.0,
        index_after: float | None = None,
        mirror: bool = False,
        angle_b1: _Angle = ...,
        angle_b2: _Angle = ...,
        angle_b3: _Angle = ...,
        angle_b4: _Angle = ...,
        angle_db1: _Angle = ...,
        angle_db2: _Angle = ...,
        angle_db3: _Angle = ...,
        angle_db4: _Angle = ...,
        angle_dt1: _Angle = ...,
        angle_dt2: _Angle = ...,
        angle_dt3: _Angle = ...,
        angle_dt4: _Angle = ...,
    ) -> None: ...
    @property
    def angles(self) -> npt.NDArray[np.float64]: ...
    @property
    def index_before(self) -> float: ...
    @property
    def index_after(self) -> float: ...
    @property
    def mirror(self) -> bool: ...
    @property
    def facet_normals(self) -> npt.NDArray[np.float64]: ...
    def replace(self, **changes: Any) -> Pyramid: ...
    def trace(
        self,
        start: _Rays,
        direction: _Rays,
        *,
        flat: bool = False,
        fail_code: int | None = None,
        generator: Generator | None = None,
        out: TraceResult | None = None,
    ) -> TraceResult: ...
    @overload
    def sag(
        self, start: _Rays, direction: _Rays, *, generator: Generator | None = None, out: None = None
    ) -> npt.NDArray[np.float64] | float: ...
    @overload
    def sag(
        self,
        start: _Rays,
        direction: _Rays,
        *,
        generator: Generator | None = None,
        out: npt.NDArray[np.float64],
    ) -> npt.NDArray[np.float64]: ...
