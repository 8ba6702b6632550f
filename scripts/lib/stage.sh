# Sourced by the test stages in scripts/test.d.
#
# stage_missing STAGE WHAT MESSAGE: something the stage needs is missing. With CI=true the
# stage fails, so nothing is ever skipped there; elsewhere it is skipped with exit code 77,
# which scripts/test.sh counts as skipped, never as passed.
stage_missing() {
  local stage=$1 what=$2
  shift 2
  echo "$stage: $*" >&2
  if [ "${CI:-}" = "true" ]; then
    echo "$stage: FAILED: $what cannot run without it" >&2
    exit 1
  fi
  echo "$stage: skipped (not CI): install it, or run the test command as root" >&2
  exit 77
}
