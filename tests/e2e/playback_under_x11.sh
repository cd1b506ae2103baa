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

require_pyvisa

start_xvfb
export QT_QPA_PLATFORM=xcb

start_device "$simulator" --baud "$baud"
tcp_port=$(free_tcp_port)
install_karu "$karu"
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
  start_karu_window "karu-$mode.log" --remote "$tcp_port" "$@"
  KARU_MODE=$mode KARU_REMOTE_PORT=$tcp_port KARU_SIM_PORT=$port \
    "$python" "$client" >"$work/client-$mode.log" 2>&1 ||
    fail "the client failed ($mode): $(cat "$work/client-$mode.log") $(cat "$work/karu-$mode.log")"
  cat "$work/client-$mode.log"
  terminate_cleanly "$karu_pid" "karu ($mode)"
}

run_karu "$range_500mV" record --record "$recording"
[ -s "$recording" ] || fail "no recording was made"

run_karu "$range_1V" play --play "$recording"
grep -qxF "CH1_Range=$range_1V" "$work/bin/karu.ini" ||
  fail "the settings file took the recording's range: $(cat "$work/bin/karu.ini")"
echo "the settings file kept CH1 at 1 V"
