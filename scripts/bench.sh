#!/usr/bin/env bash
# Builds the native tree and runs every benchmark, then prints the ratios: Trace over the
# arithmetic floor, intersect_pyramid over Embree's single-ray query, calls per second by
# thread count. Not part of the tests.
# Usage: scripts/bench.sh [Google Benchmark options], e.g. --benchmark_filter=entry/Trace
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh build bench
cmake --preset native
cmake --build --preset native --target tolix_bench
# Many short repetitions, interleaved: the summary takes their medians.
exec build/native/bench/tolix_bench --benchmark_repetitions=10 --benchmark_min_time=0.2 \
  --benchmark_enable_random_interleaving=true "$@"
