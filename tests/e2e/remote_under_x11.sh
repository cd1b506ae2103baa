#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The remote control under a client in Python: the real karu under Xvfb on karu-sim's
# pseudo-terminal, started with --remote, and the client script given. Afterwards karu must close
# on SIGTERM with 0, and the settings file it saved then must hold every line the client wrote
# into $KARU_SCRATCH/expected-ini.
# Usage: remote_under_x11.sh path/to/karu path/to/karu-sim path/to/client.py [karu-sim options]
set -euo pipefail
karu=$1
simulator=$2
client=$3
shift 3
simulator_options=("$@")
baud=57600
# Debian's Python, which the packages python3-pyvisa and python3-pyvisa-py install into.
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

"$simulator" --baud "$baud" "${simulator_options[@]}" >"$work/sim-out.log" 2>"$work/sim-err.log" &
pids+=($!)
wait_for test -s "$work/sim-out.log" || fail "karu-sim did not tell its port"
port=$(head -n1 "$work/sim-out.log")

# A TCP port that nothing listens on now.
tcp_port=$("$python" -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

mkdir -p "$work/bin" "$work/run" "$work/home"
chmod 700 "$work/run"
cp "$karu" "$work/bin/karu"
cat >"$work/bin/karu.ini" <<INI
[CommPort]
PortNo=$port
Baud=$baud
INI
HOME="$work/home" XDG_RUNTIME_DIR="$work/run" "$work/bin/karu" --remote "$tcp_port" \
  >"$work/karu.log" 2>&1 &
karu_pid=$!
pids+=("$karu_pid")

wait_for xdotool search --onlyvisible --name 'KARU Ver' || fail "no main window"
win=$(xdotool search --onlyvisible --name 'KARU Ver' | head -n1)

KARU_WINDOW=$win KARU_SCRATCH=$work KARU_REMOTE_PORT=$tcp_port \
  "$python" "$client" >"$work/client.log" 2>&1 || fail "the client failed"
cat "$work/client.log"

kill -TERM "$karu_pid"
wait_for ended "$karu_pid" || fail "karu did not end after SIGTERM"
status=0
wait "$karu_pid" || status=$?
[ "$status" -eq 0 ] || fail "karu ended with status $status"

# Lines the client expects in the settings file saved at close, one a line.
if [ -s "$work/expected-ini" ]; then
  while IFS= read -r line; do
    grep -qxF "$line" "$work/bin/karu.ini" ||
      fail "karu.ini lacks '$line': $(cat "$work/bin/karu.ini")"
  done <"$work/expected-ini"
  echo "karu.ini holds what the client set: $(tr '\n' ' ' <"$work/expected-ini")"
fi
