#!/usr/bin/env bash
# The main job: runs each step in scripts/main.d in order, or, given step names, those and
# the steps they need; every step must pass.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/run_stages.sh
run_stages steps scripts/main.d "$@"
