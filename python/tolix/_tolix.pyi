# The compiled half of tolix; scripts use the package, tolix.
from typing import Sequence

import numpy as np
import numpy.typing as npt

__version__: str
_modules: tuple[str, ...]

class Generator:
    """The module's jitter generator, held by a script: see tolix.Generator."""
    def __init__(self) -> None: ...
    @property
    def calls(self) -> int: ...
    def advance(self, calls: int) -> None: ...
    def copy(self) -> Generator: ...
    def __copy__(self) -> Generator: ...
    def __deepcopy__(self, memo: object) -> Generator: ...

class _SurfaceRecord:
    def __init__(self, angles: Sequence[float], index_before: float, index_after: float) -> None: ...
    @property
    def facet_normals(self) -> npt.NDArray[np.float64]: ...
    def trace(
        self,
        start: npt.NDArray[np.float64],
        direction: npt.NDArray[np.float64],
        n: int,
        flat: bool,
        fail_code: int,
        generator: Generator | None,
        hit: npt.NDArray[np.float64],
        normal: npt.NDArray[np.float64],
        path_length: npt.NDArray[np.float64],
        new_direction: npt.NDArray[np.float64],
        facet: npt.NDArray[np.int8],
        status: npt.NDArray[np.int8],
        result: npt.NDArray[np.int32] | None,
    ) -> None: ...
    def sag(
        self,
        start: npt.NDArray[np.float64],
        direction: npt.NDArray[np.float64],
        n: int,
        generator: Generator | None,
        out: npt.NDArray[np.float64],
    ) -> None: ...

def _ray_statuses() -> list[tuple[str, int, str]]: ...
def _module_answers() -> tuple[str, list[str], list[float]]: ...
