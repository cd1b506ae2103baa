# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# Shared by the scripts that drive real windows under Xvfb; sourced, not run. Sourcing it makes
# the scratch folder $work; every process whose id is added to $pids is killed, and $work removed,
# when the script exits.

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

# Reports the failure with every log the script kept in $work, and ends the script.
fail() {
  echo "FAIL: $*" >&2
  for log in "$work"/*.log; do
    [ -s "$log" ] && { echo "--- $(basename "$log")" >&2; cat "$log" >&2; }
  done
  exit 1
}

# Polls a command up to about 10 s.
wait_for() {
  for _ in $(seq 100); do
    if "$@" >/dev/null 2>&1; then return 0; fi
    sleep 0.1
  done
  return 1
}

# Starts Xvfb on a display number of its own choosing (it writes the number to fd 3) and points
# DISPLAY at it. Its screen is 1024 x 768 unless KARU_XVFB_SCREEN gives another (WxHxDEPTH).
# -noreset: a server that resets when its last client leaves makes a client that connects
# meanwhile fail, and the scripts' own short-lived clients come and go while KARU starts.
start_xvfb() {
  local display
  exec 3>"$work/display"
  Xvfb -displayfd 3 -noreset -screen 0 "${KARU_XVFB_SCREEN:-1024x768x24}" -nolisten tcp \
    >/dev/null 2>&1 &
  pids+=($!)
  wait_for test -s "$work/display" || fail "Xvfb did not start"
  display=$(head -n1 "$work/display")
  export DISPLAY=":$display"
  unset WAYLAND_DISPLAY
}
