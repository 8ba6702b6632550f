#!/usr/bin/env bash
# Builds the native tree and runs every benchmark: first the module through its export
# (Trace over the arithmetic floor, calls per second by thread count), then the core alone
# (its operations, intersect_with_retry over Embree's single-ray query), then the pupil
# bench (the page's default update, the default Monte Carlo, the solvers), then the Python
# package beside the same loops in C++ (python/bench/trace_bench.py: the traces, the pupil
# bench's default run and default Monte Carlo). Not part of the tests.
# Usage: scripts/bench.sh [Google Benchmark options], e.g. --benchmark_filter=entry/Trace
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh build bench python
cmake --preset native -DTOLIX_PYTHON_PACKAGE=ON
cmake --build --preset native --target tolix_bench tolix_core_bench tolix_pupils_bench tolix_python tolix_python_core_loop tolix_python_pupils_loop
# Many short repetitions, interleaved: the summaries take their medians.
for program in bench/tolix_bench bench/tolix_core_bench tools/pupils/tolix_pupils_bench; do
  build/native/$program --benchmark_repetitions=10 --benchmark_min_time=0.2 \
    --benchmark_enable_random_interleaving=true "$@"
done
/usr/bin/python3 python/bench/trace_bench.py --build build/native
