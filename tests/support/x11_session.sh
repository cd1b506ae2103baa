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

# The Python clients import tests/e2e/karu_remote.py: its byte code stays out of the source tree.
export PYTHONDONTWRITEBYTECODE=1

# Whether a child has ended (it stays a zombie until it is waited for).
ended() {
  local state
  state=$(ps -o stat= -p "$1") || return 0
  [[ $state == Z* ]]
}

# Sends SIGTERM to a child and fails, naming it by the second argument, unless it ends.
terminate() {
  kill -TERM "$1"
  wait_for ended "$1" || fail "$2 did not end after SIGTERM"
}

# The same, and fails unless it exited with 0.
terminate_cleanly() {
  terminate "$1" "$2"
  local status=0
  wait "$1" || status=$?
  [ "$status" -eq 0 ] || fail "$2 ended with status $status"
}

# Fails unless $python, which the script sets before sourcing this, has PyVISA with its Python
# backend.
# shellcheck disable=SC2154
require_pyvisa() {
  "$python" -c 'import pyvisa, pyvisa_py' 2>/dev/null ||
    fail "PyVISA with its Python backend is missing (scripts/deps --dev installs it)"
}

# A TCP port on 127.0.0.1 that nothing listens on now.
free_tcp_port() {
  "$python" -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# Runs a simulated device (karu-sim, karu-avr-sim: the command and its options), its output in
# $work/sim-out.log and sim-err.log; once it tells its pseudo-terminal on its first line, that is
# $port, and the device's process is $device_pid.
# shellcheck disable=SC2034
start_device() {
  "$@" >"$work/sim-out.log" 2>"$work/sim-err.log" &
  device_pid=$!
  pids+=("$device_pid")
  wait_for test -s "$work/sim-out.log" || fail "$(basename "$1") did not tell its port"
  port=$(head -n1 "$work/sim-out.log")
}

# Copies the karu given into $work/bin, where it keeps its settings file karu.ini, and makes the
# home and runtime folders start_karu_window gives it.
install_karu() {
  mkdir -p "$work/bin" "$work/run" "$work/home"
  chmod 700 "$work/run"
  cp "$1" "$work/bin/karu"
}

# Starts that copy with the options after the log's name, in its own home and runtime folders,
# its output in $work/LOG; returns once its main window shows, which is then $win, with the
# process $karu_pid.
# shellcheck disable=SC2034
start_karu_window() {
  local log=$1
  shift
  HOME="$work/home" XDG_RUNTIME_DIR="$work/run" "$work/bin/karu" "$@" >"$work/$log" 2>&1 &
  karu_pid=$!
  pids+=("$karu_pid")
  wait_for xdotool search --onlyvisible --name 'KARU Ver' || fail "no main window ($log)"
  win=$(xdotool search --onlyvisible --name 'KARU Ver' | head -n1)
}
