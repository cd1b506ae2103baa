# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by scripts/build, scripts/demo and scripts/test: a long step's output goes to a log file,
# and the terminal shows a line per stage with its progress; a failure shows what failed and where
# the whole log is. KARU_VERBOSE=1 shows everything as it comes instead.

# run_logged NAME WHAT LOG COMMAND...: says "NAME: WHAT", runs the command with its output in
# LOG, and prints the percentages that make or CTest report ("[ 42%]", "123/456 Test") at every
# tenth as "NAME: 40%".
run_logged() {
  local name=$1 what=$2 log=$3
  shift 3
  if [ -n "${KARU_VERBOSE:-}" ]; then
    "$@"
    return
  fi
  mkdir -p "$(dirname "$log")"
  echo "$name: $what"
  local status=0
  "$@" >"$log" 2>&1 &
  local pid=$!
  # The percentages as they come, a line at each new tenth.
  tail -n +1 -f --pid="$pid" "$log" 2>/dev/null | awk -v name="$name" '
    match($0, /^\[ *[0-9]+%\]/) { p = substr($0, RSTART + 1, RLENGTH - 3) + 0 }
    match($0, /^ *[0-9]+\/[0-9]+ Test/) { split(substr($0, RSTART, RLENGTH), n, "/"); p = int(100 * n[1] / n[2]) }
    p >= shown + 10 { shown = p - p % 10; printf "%s: %d%%\n", name, shown; fflush() }
  ' || true
  wait "$pid" || status=$?
  return "$status"
}

# show_failures LOG: what a failed build or test run said, without the lines of what went well.
show_failures() {
  awk '
    /tests passed|tests failed/ { tail = 1 }
    tail { print; next }
    /\*\*\*(Failed|Timeout|Exception|Not Run)|error:|Error [0-9]+|FAILED|Failure/ { keep = 200 }
    /^ *Start +[0-9]+:|^ *[0-9]+\/[0-9]+ Test .*Passed/ { keep = 0 }
    keep > 0 { print; keep-- }
  ' "$1"
}
