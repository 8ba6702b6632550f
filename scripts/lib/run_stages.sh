# Sourced by scripts/main.sh and scripts/test.sh.
#
# run_stages KIND DIR [STAGE...]: runs the stages of DIR, each DIR/NN-name.sh, in the order
# of their numbers, or only the named ones and, before each, the stages it needs; it stops at
# the first that fails. A stage names the stages whose builds it uses in a line
# "# needs: NAME..." (NAME the file's name without .sh); the runner checks that each of them
# is a stage of DIR with a smaller number, runs it first, and runs the stage only when they
# all passed. With KIND "stages" a stage that exits with 77 (something it needs is missing,
# scripts/lib/stage.sh) is counted as skipped, and so is a stage whose needed stage was
# skipped; under CI=true, and with KIND "steps", that is a failure instead.
run_stages() {
  local kind=$1 dir=$2
  shift 2
  local -a order=()
  local -A needs=() number_of=() status=() wanted=()
  local file name number need
  for file in "$dir"/*.sh; do
    name=$(basename "$file" .sh)
    number=${name%%-*}
    if [ -n "${number_of[$number]:-}" ]; then
      echo "run_stages: $dir/$name.sh and $dir/${number_of[$number]}.sh share the number $number" >&2
      return 2
    fi
    number_of[$number]=$name
    order+=("$name")
    needs[$name]=$(sed -n 's/^# needs: *//p' "$file" | head -n 1)
  done
  for name in "${order[@]}"; do
    for need in ${needs[$name]}; do
      if [ -z "${needs[$need]+set}" ] || [ "${need%%-*}" -ge "${name%%-*}" ]; then
        echo "run_stages: $name needs $need, which is no earlier stage of $dir" >&2
        return 2
      fi
    done
  done

  # The stages to run: all, or the named ones and what they need, in their order.
  mark() {
    [ -n "${needs[$1]+set}" ] || { echo "run_stages: no stage $1 in $dir" >&2; return 2; }
    [ -n "${wanted[$1]:-}" ] && return 0
    wanted[$1]=1
    local n
    for n in ${needs[$1]}; do mark "$n" || return; done
  }
  if [ $# -eq 0 ]; then
    for name in "${order[@]}"; do wanted[$name]=1; done
  else
    for name in "$@"; do mark "$name" || return; done
  fi

  local passed=0 failed=0 skipped=0 rc missing
  for name in "${order[@]}"; do
    [ -n "${wanted[$name]:-}" ] || continue
    echo "=== $name"
    missing=""
    for need in ${needs[$name]}; do
      [ "${status[$need]:-}" = passed ] || missing+=" $need"
    done
    rc=0
    if [ -n "$missing" ]; then
      echo "$name: needs${missing}, which did not pass" >&2
      rc=77
    else
      bash "$dir/$name.sh" || rc=$?
    fi
    if [ "$rc" -eq 0 ]; then
      passed=$((passed + 1))
      status[$name]=passed
    elif [ "$rc" -eq 77 ] && [ "$kind" = stages ] && [ "${CI:-}" != "true" ]; then
      skipped=$((skipped + 1))
      status[$name]=skipped
      echo "=== $name skipped"
    else
      failed=$((failed + 1))
      status[$name]=failed
      echo "=== $name FAILED" >&2
      break
    fi
  done
  echo "$kind: ${passed} passed, ${failed} failed, ${skipped} skipped"
  [ "$failed" -eq 0 ]
}
