"""Python threads trace at once, the interpreter's lock released: each gets the answers of
one thread alone, as each host thread of the module does, and threads that share a Generator
take turns batch by batch."""

from __future__ import annotations

import threading

import numpy as np

import tolix
from ctypes_host import in_fresh_thread

P = tolix.Pyramid(angle_b1=12.0, angle_dt3=1.5)


def beam(seed: int, n: int = 60_000):
    """A beam with a quarter of its rays on the diagonal ridges, where the retry decides."""
    rng = np.random.default_rng(seed)
    starts = np.column_stack([rng.uniform(-1, 1, n), rng.uniform(-1, 1, n), np.full(n, -4.0)])
    ridge = rng.random(n) < 0.25
    starts[ridge, 1] = starts[ridge, 0] * rng.choice([-1.0, 1.0], ridge.sum())
    return starts


def answers(result) -> bytes:
    return b"".join(getattr(result, name).tobytes() for name in ("hit", "normal", "path_length", "direction", "facet", "status"))


def run_together(works):
    """Each work on its own thread, all started at once; their results in order."""
    barrier = threading.Barrier(len(works))
    results = [None] * len(works)

    def run(i):
        barrier.wait()
        results[i] = works[i]()

    threads = [threading.Thread(target=run, args=(i,)) for i in range(len(works))]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    return results


def test_two_threads_get_the_answers_of_one_thread_each():
    beams = [[beam(10 * t + k) for k in range(4)] for t in range(2)]

    def trace_all(starts_list):
        # The calling thread's own generator, as a host thread's in the module.
        return [answers(P.trace(starts, [0.0, 0.0, 1.0], fail_code=3)) for starts in starts_list]

    alone = [in_fresh_thread(lambda b=b: trace_all(b)) for b in beams]
    together = run_together([lambda b=b: trace_all(b) for b in beams])
    assert together == alone
    assert alone[0] != alone[1]


def test_threads_sharing_a_generator_take_turns():
    a, b = beam(1), beam(2)
    shared = tolix.Generator()
    got_a, got_b = run_together(
        [lambda: answers(P.trace(a, [0.0, 0.0, 1.0], generator=shared)),
         lambda: answers(P.trace(b, [0.0, 0.0, 1.0], generator=shared))]
    )
    assert shared.calls == len(a) + len(b)

    def after(calls, starts):
        generator = tolix.Generator()
        generator.advance(calls)
        return answers(P.trace(starts, [0.0, 0.0, 1.0], generator=generator))

    a_first = (got_a, got_b) == (after(0, a), after(len(a), b))
    b_first = (got_a, got_b) == (after(len(b), a), after(0, b))
    assert a_first or b_first
