#!/usr/bin/env bash
# Every test: runs each stage in scripts/test.d in order and stops at the first failure.
set -euo pipefail
cd "$(dirname "$0")/.."
passed=0
failed=0
for stage in scripts/test.d/*.sh; do
  echo "=== ${stage##*/}"
  if bash "$stage"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "=== ${stage##*/} FAILED" >&2
    break
  fi
done
echo "stages: ${passed} passed, ${failed} failed"
[ "$failed" -eq 0 ]
