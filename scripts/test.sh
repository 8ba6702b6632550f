#!/usr/bin/env bash
# Every test: runs each stage in scripts/test.d in order and stops at the first failure.
# A stage that cannot run here (a package it needs is missing and cannot be installed)
# exits with 77 and is counted as skipped; with CI=true a stage never skips, it fails.
set -euo pipefail
cd "$(dirname "$0")/.."
passed=0
failed=0
skipped=0
for stage in scripts/test.d/*.sh; do
  echo "=== ${stage##*/}"
  rc=0
  bash "$stage" || rc=$?
  if [ "$rc" -eq 0 ]; then
    passed=$((passed + 1))
  elif [ "$rc" -eq 77 ] && [ "${CI:-}" != "true" ]; then
    skipped=$((skipped + 1))
    echo "=== ${stage##*/} skipped"
  else
    failed=$((failed + 1))
    echo "=== ${stage##*/} FAILED" >&2
    break
  fi
done
echo "stages: ${passed} passed, ${failed} failed, ${skipped} skipped"
[ "$failed" -eq 0 ]
