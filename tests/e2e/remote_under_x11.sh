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

require_pyvisa

start_xvfb
export QT_QPA_PLATFORM=xcb

start_device "$simulator" --baud "$baud" "${simulator_options[@]}"
tcp_port=$(free_tcp_port)
install_karu "$karu"
cat >"$work/bin/karu.ini" <<INI
[CommPort]
PortNo=$port
Baud=$baud
INI
start_karu_window karu.log --remote "$tcp_port"

KARU_WINDOW=$win KARU_SCRATCH=$work KARU_REMOTE_PORT=$tcp_port \
  "$python" "$client" >"$work/client.log" 2>&1 || fail "the client failed"
cat "$work/client.log"

terminate_cleanly "$karu_pid" karu

# Lines the client expects in the settings file saved at close, one a line.
if [ -s "$work/expected-ini" ]; then
  while IFS= read -r line; do
    grep -qxF "$line" "$work/bin/karu.ini" ||
      fail "karu.ini lacks '$line': $(cat "$work/bin/karu.ini")"
  done <"$work/expected-ini"
  echo "karu.ini holds what the client set: $(tr '\n' ' ' <"$work/expected-ini")"
fi
