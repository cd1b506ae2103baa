#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# KARU starts on an X server that resets when its last client leaves (Xvfb's default): STARTS
# starts (100 unless given), each against a fresh server, each shows the main window and ends
# with 0 on SIGTERM. A check of the display that let go of its connection before Qt made its own
# would let the server reset under Qt now and then, and Qt aborts then.
# The test's own client (xdotool) connects only once KARU holds both its connections (the display
# check's and Qt's, as the server's audit log tells), so that it never keeps the server from
# resetting while KARU starts.
# Usage: start_on_resetting_x11.sh path/to/karu path/to/karu-sim [STARTS]
set -euo pipefail
karu=$1
simulator=$2
starts=${3:-100}
baud=57600
# shellcheck source=SCRIPTDIR/../support/x11_session.sh
source "$(dirname "$0")/../support/x11_session.sh"

# Whether a child has ended (it stays a zombie until it is waited for).
ended() {
  local state
  state=$(ps -o stat= -p "$1") || return 0
  [[ $state == Z* ]]
}

# Waits up to about 10 s for a child to end; its exit status, or 124 if it did not end.
wait_exit() {
  local pid=$1 status=0
  wait_for ended "$pid" || return 124
  wait "$pid" || status=$?
  return "$status"
}

# The simulator tells its port name ("pts/3") on its first line; one serves every start.
"$simulator" --baud "$baud" >"$work/sim-out.log" 2>"$work/sim-err.log" &
sim_pid=$!
pids+=("$sim_pid")
wait_for test -s "$work/sim-out.log" || fail "karu-sim did not tell its port"
port=$(head -n1 "$work/sim-out.log")
[[ $port == pts/* ]] || fail "unexpected port name '$port'"

mkdir -p "$work/run"
chmod 700 "$work/run"
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY

# Connections KARU has made to the server so far, as its audit log lists them.
karu_connections() { grep -c "connected from .* pid=$karu_pid )" "$work/xvfb.log" || true; }
connected_or_ended() { [ "$(karu_connections)" -ge 2 ] || ended "$karu_pid"; }

for run in $(seq "$starts"); do
  rm -f "$work/display"
  # No -noreset: the server resets whenever its last client leaves.
  exec 3>"$work/display"
  Xvfb -displayfd 3 -audit 4 -screen 0 1024x768x24 -nolisten tcp 2>"$work/xvfb.log" &
  xvfb_pid=$!
  exec 3>&-
  pids=("$sim_pid" "$xvfb_pid")
  wait_for test -s "$work/display" || fail "Xvfb did not start (start $run)"
  DISPLAY=":$(head -n1 "$work/display")"
  export DISPLAY

  XDG_RUNTIME_DIR="$work/run" "$karu" --settings "$work/karu.ini" --port "$port" --baud "$baud" \
    >"$work/karu.log" 2>&1 &
  karu_pid=$!
  pids+=("$karu_pid")
  wait_for connected_or_ended || fail "start $run: karu did not connect"
  if ended "$karu_pid"; then
    status=0
    wait "$karu_pid" || status=$?
    fail "start $run: karu ended with status $status before its window came"
  fi
  wait_for xdotool search --onlyvisible --name 'KARU Ver' || {
    xdotool search --name '^Karu$' >/dev/null 2>&1 && fail "start $run: a box came up instead"
    fail "start $run: no main window"
  }
  kill -TERM "$karu_pid"
  status=0
  wait_exit "$karu_pid" || status=$?
  [ "$status" -eq 0 ] || fail "start $run: karu ended with status $status after SIGTERM"

  kill -TERM "$xvfb_pid"
  wait "$xvfb_pid" 2>/dev/null || true
done
echo "$starts starts on a resetting X server: $starts windows, each closed with 0"
