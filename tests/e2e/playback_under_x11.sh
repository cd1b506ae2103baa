#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A recording played in the real karu under Xvfb. First karu records karu-sim's 2 Vpp sine with
# CH1 at 500 mV (--record); then a second karu, whose settings file has CH1 at 1 V, plays that
# file (--play) and the client in Python checks through the remote control that the readings and
# the range are the recording's, that no port is open, and that pause, step and seek land on the
# frames they name. Closed on SIGTERM, the second karu must have saved CH1 at 1 V, its own.
# Usage: playback_under_x11.sh path/to/karu path/to/karu-sim path/to/playback_client.py
set -euo pipefail
karu=$1
simulator=$2
client=$3
baud=57600
range_500mV=4
range_1V=5
python=${KARU_PYTHON:-/usr/bin/python3}
# shellcheck source=SCRIPTDIR/../support/x11_session.sh
source "$(dirname "$0")/../support/x11_session.sh"

"$python" -c 'import pyvisa, pyvisa_py' 2>/dev/null ||
  fail "PyVISA with its Python backend is missing (scripts/deps --dev installs it)"

ended() {
  local state
  state=$(ps -o stat= -p "$1") || return 0
  [[ $state == Z* ]]
}

start_xvfb
export QT_QPA_PLATFORM=xcb

"$simulator" --baud "$baud" >"$work/sim-out.log" 2>"$work/sim-err.log" &
pids+=($!)
wait_for test -s "$work/sim-out.log" || fail "karu-sim did not tell its port"
port=$(head -n1 "$work/sim-out.log")
tcp_port=$("$python" -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

mkdir -p "$work/bin" "$work/run" "$work/home"
chmod 700 "$work/run"
cp "$karu" "$work/bin/karu"
recording="$work/sine-at-500mV.krec"

# One karu run with CH1 at the range given and the options after it; the client in the mode
# given talks to it, then SIGTERM ends it, which must exit with 0.
run_karu() {
  local range=$1 mode=$2
  shift 2
  cat >"$work/bin/karu.ini" <<INI
[CommPort]
PortNo=$port
Baud=$baud
[Panel_Setting]
TM_Div=2
CH1_Range=$range
INI
  HOME="$work/home" XDG_RUNTIME_DIR="$work/run" "$work/bin/karu" --remote "$tcp_port" "$@" \
    >"$work/karu-$mode.log" 2>&1 &
  local karu_pid=$!
  pids+=("$karu_pid")
  wait_for xdotool search --onlyvisible --name 'KARU Ver' || fail "no main window ($mode)"
  KARU_MODE=$mode KARU_REMOTE_PORT=$tcp_port KARU_SIM_PORT=$port \
    "$python" "$client" >"$work/client-$mode.log" 2>&1 ||
    fail "the client failed ($mode): $(cat "$work/client-$mode.log") $(cat "$work/karu-$mode.log")"
  cat "$work/client-$mode.log"
  kill -TERM "$karu_pid"
  wait_for ended "$karu_pid" || fail "karu did not end after SIGTERM ($mode)"
  local status=0
  wait "$karu_pid" || status=$?
  [ "$status" -eq 0 ] || fail "karu ended with status $status ($mode)"
}

run_karu "$range_500mV" record --record "$recording"
[ -s "$recording" ] || fail "no recording was made"

run_karu "$range_1V" play --play "$recording"
grep -qxF "CH1_Range=$range_1V" "$work/bin/karu.ini" ||
  fail "the settings file took the recording's range: $(cat "$work/bin/karu.ini")"
echo "the settings file kept CH1 at 1 V"
