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

require_pyvisa

start_xvfb
export QT_QPA_PLATFORM=xcb

chip_log=$work/chip-frames.txt
start_device "$firmware/karu-avr-sim" --elf "$firmware/karu-uno.elf" \
  --ch1 sine --ch1-freq 50 --ch1-amp 1 --log "$chip_log"
tcp_port=$(free_tcp_port)
install_karu "$karu"
cat >"$work/bin/karu.ini" <<INI
[CommPort]
PortNo=$port
Baud=57600
INI
start_karu_window karu.log --remote "$tcp_port"

KARU_WINDOW=$win KARU_REMOTE_PORT=$tcp_port KARU_CHIP_LOG=$chip_log \
  "$python" "$client" >"$work/client.log" 2>&1 || fail "the client failed"
cat "$work/client.log"

terminate "$karu_pid" karu
terminate_cleanly "$device_pid" karu-avr-sim
