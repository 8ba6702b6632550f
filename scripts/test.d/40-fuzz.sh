#!/usr/bin/env bash
# A bounded fuzz run on the entry point, from the seed corpus and with a fixed seed, under
# AddressSanitizer and UBSan: a crash, a sanitizer report or a write violation fails it.
# TOLIX_FUZZ_SECONDS sets the length of the run (30 by default).
set -euo pipefail
source scripts/lib/stage.sh
stage_needs build clang fuzz

# Without clang's fuzzer runtime there is no fuzzing: fail, never skip.
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' >"$probe/probe.cpp"
if ! clang++ -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" 2>"$probe/log"; then
  cat "$probe/log" >&2
  echo "40-fuzz: clang++ cannot link a fuzzer: clang's fuzzer runtime (libclang-rt-<version>-dev, scripts/install-deps.sh fuzz) is missing" >&2
  exit 1
fi

cmake --preset fuzz
cmake --build --preset fuzz

run=build/fuzz/run
rm -rf "$run"
mkdir -p "$run/corpus" "$run/artifacts"
# The longest seed is a whole sequence of the most steps: the longest input that means anything.
max_len=$(wc -c <fuzz/corpus/sequence-longest)
if ! build/fuzz/fuzz/tolix_surface_fuzzer -seed=1 -max_total_time="${TOLIX_FUZZ_SECONDS:-30}" \
    -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$run/artifacts/" "$run/corpus" fuzz/corpus >"$run/log" 2>&1; then
  tail -n 80 "$run/log" >&2
  for input in "$run"/artifacts/*; do
    [ -e "$input" ] || continue
    echo "40-fuzz: failing input $input:" >&2
    od -An -tx1 -v "$input" >&2
  done
  echo "40-fuzz: the fuzzer found a fault (full log: $run/log)" >&2
  exit 1
fi
grep -E '^(Done|stat::(number_of_executed_units|new_units_added|peak_rss_mb))' "$run/log"
