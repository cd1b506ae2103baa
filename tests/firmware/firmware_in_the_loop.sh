#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The firmware in the loop: karu-avr-sim runs the chip's ELF under simavr with a 50 Hz sine of
# 1 V peak on CH1, the real karu under Xvfb opens its pseudo-terminal and is driven through the
# remote control by the client script given, which also reads the frames the chip sent from
# karu-avr-sim's log ($KARU_CHIP_LOG). Skipped (exit 77) when the firmware is not built.
# Usage: firmware_in_the_loop.sh path/to/karu path/to/build-firmware path/to/client.py
set -euo pipefail
karu=$1
firmware=$2
client=$3
if [ ! -x "$firmware/karu-avr-sim" ] || [ ! -f "$firmware/karu-uno.elf" ]; then
  echo "SKIP: no karu-avr-sim and karu-uno.elf in $firmware; scripts/firmware builds them"
  exit 77
fi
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

chip_log=$work/chip-frames.txt
"$firmware/karu-avr-sim" --elf "$firmware/karu-uno.elf" --ch1 sine --ch1-freq 50 --ch1-amp 1 \
  --log "$chip_log" >"$work/sim-out.log" 2>"$work/sim-err.log" &
sim_pid=$!
pids+=("$sim_pid")
wait_for test -s "$work/sim-out.log" || fail "karu-avr-sim did not tell its port"
port=$(head -n1 "$work/sim-out.log")

tcp_port=$("$python" -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
mkdir -p "$work/bin" "$work/run" "$work/home"
chmod 700 "$work/run"
cp "$karu" "$work/bin/karu"
cat >"$work/bin/karu.ini" <<INI
[CommPort]
PortNo=$port
Baud=57600
INI
HOME="$work/home" XDG_RUNTIME_DIR="$work/run" "$work/bin/karu" --remote "$tcp_port" \
  >"$work/karu.log" 2>&1 &
karu_pid=$!
pids+=("$karu_pid")

wait_for xdotool search --onlyvisible --name 'KARU Ver' || fail "no main window"
win=$(xdotool search --onlyvisible --name 'KARU Ver' | head -n1)

KARU_WINDOW=$win KARU_REMOTE_PORT=$tcp_port KARU_CHIP_LOG=$chip_log \
  "$python" "$client" >"$work/client.log" 2>&1 || fail "the client failed"
cat "$work/client.log"

kill -TERM "$karu_pid"
wait_for ended "$karu_pid" || fail "karu did not end after SIGTERM"
kill -TERM "$sim_pid"
wait_for ended "$sim_pid" || fail "karu-avr-sim did not end after SIGTERM"
status=0
wait "$sim_pid" || status=$?
[ "$status" -eq 0 ] || fail "karu-avr-sim ended with status $status"
