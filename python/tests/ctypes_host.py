"""An independent host of libtolix.so, in ctypes: the two records laid out byte for byte as a
host lays them out, filled field by field, and UserDefinedSurface3 called once per ray, on
the calling thread (whose generator in the module is that thread's own).

The package's tests compare its answers with this host's, record byte by record byte.
"""

from __future__ import annotations

import ctypes
import struct
import threading

REQUEST_SAG, REQUEST_TRACE_FLAT, REQUEST_TRACE = 3, 4, 5
FILL = 0xA5  # every byte a host has not set; the module's writes stand out against it


class RayData(ctypes.Structure):
    _fields_ = [
        ("pos_x", ctypes.c_double),
        ("pos_y", ctypes.c_double),
        ("pos_z", ctypes.c_double),
        ("dir_x", ctypes.c_double),
        ("dir_y", ctypes.c_double),
        ("dir_z", ctypes.c_double),
        ("normal_x", ctypes.c_double),
        ("normal_y", ctypes.c_double),
        ("normal_z", ctypes.c_double),
        ("path_length", ctypes.c_double),
        ("sag_primary", ctypes.c_double),
        ("sag_secondary", ctypes.c_double),
        ("refr_index", ctypes.c_double),
        ("grad_x", ctypes.c_double),
        ("grad_y", ctypes.c_double),
        ("grad_z", ctypes.c_double),
        ("unused_128", ctypes.c_ubyte * 40),
        ("text", ctypes.c_char * 64),
    ]


class SurfaceData(ctypes.Structure):
    _fields_ = [
        ("request", ctypes.c_int32),
        ("item_index", ctypes.c_int32),
        ("fail_code", ctypes.c_int32),
        ("unused_12", ctypes.c_ubyte * 428),
        ("param_last", ctypes.c_int32),
        ("extra_last", ctypes.c_int32),
        ("unused_448", ctypes.c_ubyte * 880),
        ("index_before", ctypes.c_double),
        ("index_after", ctypes.c_double),
        ("unused_1344", ctypes.c_ubyte * 32),
        ("param", ctypes.c_double * 201),
        ("extra", ctypes.c_double * 16),
    ]


# The records' binary layout, as the host's header gives it.
for record, field, offset in [
    (RayData, "dir_x", 24), (RayData, "normal_x", 48), (RayData, "path_length", 72),
    (RayData, "sag_primary", 80), (RayData, "text", 168), (SurfaceData, "fail_code", 8),
    (SurfaceData, "param_last", 440), (SurfaceData, "index_before", 1328),
    (SurfaceData, "param", 1376), (SurfaceData, "extra", 2984),
]:
    assert getattr(record, field).offset == offset, (record.__name__, field)

RAY_BYTES = ctypes.sizeof(RayData)
SURFACE_BYTES = ctypes.sizeof(SurfaceData)


def offset(record, field: str) -> int:
    return getattr(record, field).offset


def put_double(buffer: bytearray, at: int, value: float) -> None:
    struct.pack_into("<d", buffer, at, value)


def get_double(buffer: bytes, at: int) -> float:
    return struct.unpack_from("<d", buffer, at)[0]


def put_vector(buffer: bytearray, field: str, value) -> None:
    at = offset(RayData, field)
    for i, component in enumerate(value):
        put_double(buffer, at + 8 * i, float(component))


def surface_record(angles, index_before: float, index_after: float, request: int, fail_code: int = 1) -> bytearray:
    """The host's surface record: the twelve angles in param[0..3] and extra[1..8]."""
    record = bytearray([FILL]) * SURFACE_BYTES
    struct.pack_into("<iii", record, 0, request, 0, fail_code)
    put_double(record, offset(SurfaceData, "index_before"), index_before)
    put_double(record, offset(SurfaceData, "index_after"), index_after)
    for i, angle in enumerate(angles):
        entry = offset(SurfaceData, "param") + 8 * i if i < 4 else offset(SurfaceData, "extra") + 8 * (i - 3)
        put_double(record, entry, float(angle))
    return record


def ray_record(start, direction) -> bytearray:
    record = bytearray([FILL]) * RAY_BYTES
    put_vector(record, "pos_x", start)
    put_vector(record, "dir_x", direction)
    return record


class NativeModule:
    """libtolix.so through its one export."""

    def __init__(self, path: str):
        self.library = ctypes.CDLL(path)
        self.entry = self.library.UserDefinedSurface3
        self.entry.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        self.entry.restype = ctypes.c_int32

    def call(self, ray: bytearray, surface: bytearray) -> int:
        """One call on the calling thread; the records are changed in place."""
        ray_buffer = (ctypes.c_char * len(ray)).from_buffer(ray)
        surface_buffer = (ctypes.c_char * len(surface)).from_buffer(surface)
        return self.entry(ctypes.addressof(ray_buffer), ctypes.addressof(surface_buffer))

    def rays(self, surface: bytearray, starts, directions) -> list[tuple[int, bytes]]:
        """One call per ray in order, each on a fresh ray record: (result, record after)."""
        answers = []
        for start, direction in zip(starts, directions):
            ray = ray_record(start, direction)
            answers.append((self.call(ray, surface), bytes(ray)))
        return answers


def in_fresh_thread(work):
    """work() on a new thread, whose generator in the module starts from the fixed state."""
    outcome = {}

    def run():
        try:
            outcome["value"] = work()
        except BaseException as error:  # handed to the caller
            outcome["error"] = error

    thread = threading.Thread(target=run)
    thread.start()
    thread.join()
    if "error" in outcome:
        raise outcome["error"]
    return outcome["value"]


def expected_trace_record(start, direction, answer, index: int) -> bytes:
    """The ray record a host holds after the call the package answered for ray `index`, as the
    module's contract says it writes it: nothing on a miss; the path length, the hit and the
    normal on a total internal reflection; the direction too after a hit."""
    record = ray_record(start, direction)
    status = int(answer.status[index])
    if status != 0:
        put_double(record, offset(RayData, "path_length"), float(answer.path_length[index]))
        put_vector(record, "pos_x", answer.hit[index])
        put_vector(record, "normal_x", answer.normal[index])
    if status == 1:
        put_vector(record, "dir_x", answer.direction[index])
    return bytes(record)


def expected_sag_record(start, direction, sag: float) -> bytes:
    record = ray_record(start, direction)
    put_double(record, offset(RayData, "sag_primary"), sag)
    put_double(record, offset(RayData, "sag_secondary"), sag)
    return bytes(record)
