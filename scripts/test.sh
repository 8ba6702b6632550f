#!/usr/bin/env bash
# Every test: runs the stages in scripts/test.d in order and stops at the first failure, or,
# given stage names (scripts/test.sh 70-bundles), those and the stages they need.
# A stage that cannot run here (a package it needs is missing and cannot be installed)
# exits with 77 and is counted as skipped; with CI=true a stage never skips, it fails.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/run_stages.sh
run_stages stages scripts/test.d "$@"
