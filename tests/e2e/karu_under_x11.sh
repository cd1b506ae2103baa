#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# KARU as a user runs it: the real binary under Xvfb on karu-sim's pseudo-terminal. It starts
# without a port report, shows both traces live on its screen, closes on SIGTERM with exit status 0,
# and leaves its settings file naming the port and speed it used.
# On a scaled display (QT_SCALE_FACTOR or QT_FONT_DPI in the environment, SCALE the factor they
# give) it does the same, and at a whole factor the screen shows each pixel as a SCALE x SCALE block
# straight from the X server (the screen and the lamp have windows of their own), while any other
# factor leaves the screen to Qt.
# Usage: karu_under_x11.sh path/to/karu path/to/karu-sim [SCALE]
set -euo pipefail
karu=$1
simulator=$2
scale=${3:-1}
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

start_xvfb
export QT_QPA_PLATFORM=xcb

# The simulator tells its port name ("pts/3") on its first line.
"$simulator" --baud "$baud" >"$work/sim-out.log" 2>"$work/sim-err.log" &
sim_pid=$!
pids+=("$sim_pid")
wait_for test -s "$work/sim-out.log" || fail "karu-sim did not tell its port"
port=$(head -n1 "$work/sim-out.log")
[[ $port == pts/* ]] || fail "unexpected port name '$port'"

mkdir -p "$work/bin" "$work/run"
chmod 700 "$work/run"
cp "$karu" "$work/bin/karu"
cat >"$work/bin/karu.ini" <<INI
[CommPort]
PortNo=$port
Baud=$baud
[Panel_Setting]
V-Mode=2
INI
XDG_RUNTIME_DIR="$work/run" "$work/bin/karu" >"$work/karu.log" 2>&1 &
karu_pid=$!
pids+=("$karu_pid")

wait_for xdotool search --onlyvisible --name 'KARU Ver' || {
  xdotool search --name '^Karu$' >/dev/null 2>&1 && fail "a port report box came up"
  fail "no main window"
}
win=$(xdotool search --onlyvisible --name 'KARU Ver' | head -n1)

# The scope screen: 312 x 251 pixels at (4 + 7, 4 + 7) in the window's client area, times the scale.
scaled() { awk -v n="$1" -v s="$scale" 'BEGIN { printf "%d", n * s + 0.5 }'; }
size=$(scaled 312)x$(scaled 251)
crop=$size+$(scaled 11)+$(scaled 11)
screen_pixels() {
  import -window "$win" "$work/shot.png" &&
    convert "$work/shot.png" -crop "$crop" +repage -alpha off -depth 8 "$work/screen.png" &&
    convert "$work/screen.png" txt:- >"$work/screen.txt"
}
count_colour() { grep -c "#$1\b" "$work/screen.txt" || true; }
both_traces() {
  screen_pixels || return 1
  [ "$(count_colour FFFF00)" -gt 0 ] && [ "$(count_colour 00FFFF)" -gt 0 ]
}
wait_for both_traces ||
  fail "the screen lacks a trace: $(count_colour FFFF00) CH1 (yellow) and $(count_colour 00FFFF) CH2 (cyan) pixels"
echo "traces on the screen: $(count_colour FFFF00) CH1 and $(count_colour 00FFFF) CH2 pixels"

# Whole factors: the screen and the lamp have windows of their own, and every picture pixel is a
# square block (shrinking by sampling and growing back gives the same picture). Other factors:
# Qt paints them in the main window.
children=$(xwininfo -children -id "$win" | awk '/child(ren)?:/ {print $1}')
if [[ $scale =~ ^[0-9]+$ ]]; then
  [ "${children:-0}" -eq 2 ] || fail "at scale $scale the screen and the lamp lack their windows"
  if [ "$scale" -gt 1 ]; then
    convert "$work/screen.png" -sample '312x251!' -sample "$size!" "$work/blocks.png"
    blurred=$(compare -metric AE "$work/screen.png" "$work/blocks.png" null: 2>&1 || true)
    [ "$blurred" = 0 ] || fail "at scale $scale $blurred screen pixels are not in whole blocks"
  fi
else
  [ "${children:-0}" -eq 0 ] || fail "at scale $scale the screen has a window of its own"
fi

kill -TERM "$karu_pid"
status=0
wait_exit "$karu_pid" || status=$?
[ "$status" -eq 0 ] || fail "karu ended with status $status after SIGTERM (124: it did not end)"

ini=$work/bin/karu.ini
grep -qx "PortNo=$port" "$ini" || fail "karu.ini lost the port: $(cat "$ini")"
grep -qx "Baud=$baud" "$ini" || fail "karu.ini lost the speed: $(cat "$ini")"
grep -qx "V-Mode=2" "$ini" || fail "karu.ini lost the channel selection: $(cat "$ini")"

kill -TERM "$sim_pid"
status=0
wait_exit "$sim_pid" || status=$?
[ "$status" -eq 0 ] || fail "karu-sim ended with status $status after SIGTERM"
echo "karu closed on SIGTERM and kept $port at $baud baud"
