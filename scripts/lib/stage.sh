# Sourced by the stages of scripts/test.d and the steps of scripts/main.d, which
# scripts/lib/run_stages.sh runs. A stage states at its top, in one line each:
#
#   # needs: STAGE...   the stages whose builds it uses (the runner runs them first and
#                       checks that they passed)
#
# and asks for what it builds with stage_needs. The stage's name is its file's, without .sh.
stage_name=$(basename "$0" .sh)

# stage_missing MESSAGE...: something the stage needs is missing. With CI=true the stage
# fails, so nothing is ever skipped there; elsewhere it is skipped with exit code 77, which
# the runner counts as skipped, never as passed.
stage_missing() {
  echo "$stage_name: $*" >&2
  if [ "${CI:-}" = "true" ]; then
    echo "$stage_name: FAILED: it cannot run without that" >&2
    exit 1
  fi
  echo "$stage_name: skipped (not CI): install it, or run the command as root" >&2
  exit 77
}

# stage_needs GROUP...: the packages of these groups of scripts/install-deps.sh, installed
# when missing (as root), or the stage is missing them.
stage_needs() {
  scripts/install-deps.sh "$@" || stage_missing "the packages of scripts/install-deps.sh $* are missing"
}

# stage_needs_commands COMMAND...: each must be on PATH.
stage_needs_commands() {
  local command
  for command in "$@"; do
    command -v "$command" >/dev/null || stage_missing "$command is not installed"
  done
}

# native_answers: the native module's answers to the conformance table, which a cross build
# (the Windows DLLs, the WebAssembly module) must reproduce, made current in the native build
# (target tolix_native_answers) that the stage's `# needs:` names.
native_answers() {
  [ -f build/native/CMakeCache.txt ] ||
    stage_missing "build/native is not configured: its stage (the native build) runs first"
  cmake --build build/native --target tolix_native_answers
}
