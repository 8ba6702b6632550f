#!/usr/bin/env bash
# The main job: runs each step in scripts/main.d in order.
set -euo pipefail
cd "$(dirname "$0")/.."
for step in scripts/main.d/*.sh; do
  bash "$step"
done
