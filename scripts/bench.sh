#!/usr/bin/env bash
# Builds the native tree and runs every benchmark: first the module through its export
# (Trace over the arithmetic floor, the host orders beside the library of 1.0.0, calls per
# second by thread count), then the core alone (its operations, a Trace over the kernel
# alone, intersect_with_retry over Embree's single-ray query), then the pupil bench (the
# page's default update, the default Monte Carlo, the solvers), then the Python package
# beside the same loops in C++ (python/bench/trace_bench.py: the traces, the pupil bench's
# default run and default Monte Carlo). Not part of the tests.
#
# The host orders are measured in the same run on the library of 1.0.0 as well, built once
# from its commit into build/baseline-1.0.0 (TOLIX_BASELINE_COMMIT names another commit,
# TOLIX_BASELINE_LIBRARY another library; TOLIX_BASELINE_LIBRARY=none leaves it out).
# Usage: scripts/bench.sh [Google Benchmark options], e.g. --benchmark_filter=order/
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh build bench python
cmake --preset native -DTOLIX_PYTHON_PACKAGE=ON
cmake --build --preset native --target tolix_bench tolix_core_bench tolix_pupils_bench tolix_python tolix_python_core_loop tolix_python_pupils_loop

# 1.0.0's libtolix.so, from its sources at the commit, built alone.
baseline_commit=${TOLIX_BASELINE_COMMIT:-4b99f65}
baseline_library=${TOLIX_BASELINE_LIBRARY:-}
if [ -z "$baseline_library" ]; then
  baseline=build/baseline-$baseline_commit
  baseline_library=$baseline/build/libtolix.so.1
  if [ ! -e "$baseline_library" ]; then
    if git cat-file -e "$baseline_commit^{commit}" 2>/dev/null; then
      rm -rf "$baseline.partial"
      mkdir -p "$baseline.partial/source"
      git archive "$baseline_commit" | tar -x -C "$baseline.partial/source"
      cmake -S "$baseline.partial/source" -B "$baseline.partial/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$baseline.partial/configure.log"
      cmake --build "$baseline.partial/build" --target tolix >"$baseline.partial/build.log"
      rm -rf "$baseline"
      mv "$baseline.partial" "$baseline"
    else
      echo "bench.sh: commit $baseline_commit is not in this clone: the host orders run without a baseline" >&2
      baseline_library=none
    fi
  fi
fi
baseline_option=()
if [ "$baseline_library" != none ]; then
  baseline_option=("--tolix_baseline=$baseline_library")
fi

# Many short repetitions, interleaved: the summaries take their medians.
for program in bench/tolix_bench bench/tolix_core_bench tools/pupils/tolix_pupils_bench; do
  options=()
  if [ "$program" = bench/tolix_bench ]; then
    options=("${baseline_option[@]}")
  fi
  build/native/$program "${options[@]}" --benchmark_repetitions=10 --benchmark_min_time=0.2 \
    --benchmark_enable_random_interleaving=true "$@"
done
/usr/bin/python3 python/bench/trace_bench.py --build build/native
