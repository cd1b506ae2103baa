#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The scope screen on a display scaled by a factor that is not whole (QT_SCALE_FACTOR in the
# environment, SCALE the factor it gives), as a user sees it: the real karu under Xvfb on
# karu-sim, the whole window read back from the X server. Both traces show, every division line
# of the graticule, across and down, is as wide as every other, and the lines lie evenly: their
# spacings differ by one device pixel at most.
# Usage: graticule_under_x11.sh path/to/karu path/to/karu-sim SCALE
set -euo pipefail
karu=$1
simulator=$2
scale=$3
baud=57600
grid=800000 # the default graticule colour (maroon)
# shellcheck source=SCRIPTDIR/../support/x11_session.sh
source "$(dirname "$0")/../support/x11_session.sh"

start_xvfb
export QT_QPA_PLATFORM=xcb

start_device "$simulator" --baud "$baud"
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
pids+=($!)
wait_for xdotool search --onlyvisible --name 'KARU Ver' || fail "no main window"
win=$(xdotool search --onlyvisible --name 'KARU Ver' | head -n1)

# The screen lies at (4 + 7, 4 + 7) in the client area, 312 x 251 wide; a window pixel belongs
# to it when its centre does, so each edge is its scaled place rounded (halves up).
edge() { awk -v n="$1" -v s="$scale" 'BEGIN { printf "%d", int(n * s + 0.5) }'; }
left=$(edge 11)
top=$(edge 11)
width=$(($(edge 323) - left))
height=$(($(edge 262) - top))
screen_pixels() {
  import -window "$win" "$work/shot.png" &&
    convert "$work/shot.png" -crop "${width}x${height}+$left+$top" +repage -alpha off -depth 8 \
      txt:- >"$work/screen.txt"
}
count_colour() { grep -c "#$1\b" "$work/screen.txt" || true; }
both_traces() {
  screen_pixels || return 1
  [ "$(count_colour FFFF00)" -gt 0 ] && [ "$(count_colour 00FFFF)" -gt 0 ]
}
wait_for both_traces ||
  fail "the screen lacks a trace: $(count_colour FFFF00) CH1 and $(count_colour 00FFFF) CH2 pixels"

# The lines of one direction: the columns (axis 1) or rows (axis 2) of the graticule's colour in
# more than half of what the traces leave uncovered, grouped into runs. Prints the count, the
# narrowest and widest run, and the smallest and largest step from one run to the next.
lines() {
  awk -F'[,: ]+' -v axis="$1" -v colour="#$grid" -v w="$width" -v h="$height" '
    NR == 1 { next }
    { i = axis == 1 ? $1 : $2 }
    $0 ~ colour"( |$)" { n[i]++ }
    / #(FFFF00|00FFFF)( |$)/ { t[i]++ }
    END {
      size = axis == 1 ? w : h; across = axis == 1 ? h : w
      runs = 0; start = -1
      for (i = 0; i <= size; ++i) {
        on = i < size && n[i] > (across - t[i]) / 2
        if (on && start < 0) start = i
        if (!on && start >= 0) { s[runs] = start; len[runs] = i - start; ++runs; start = -1 }
      }
      minw = maxw = len[0]; minstep = 1e9; maxstep = 0
      for (r = 1; r < runs; ++r) {
        if (len[r] < minw) minw = len[r]; if (len[r] > maxw) maxw = len[r]
        step = s[r] - s[r - 1]; if (step < minstep) minstep = step; if (step > maxstep) maxstep = step
      }
      printf "%d %d %d %d %d\n", runs, minw, maxw, minstep, maxstep
    }' "$work/screen.txt"
}
check_lines() {
  local name=$1 axis=$2 expected=$3 runs minw maxw minstep maxstep
  read -r runs minw maxw minstep maxstep < <(lines "$axis")
  echo "$name: $runs lines, $minw to $maxw pixels wide, $minstep to $maxstep pixels apart"
  [ "$runs" -eq "$expected" ] || fail "$runs $name in place of $expected"
  [ "$minw" -eq "$maxw" ] || fail "$name from $minw to $maxw pixels wide at scale $scale"
  [ $((maxstep - minstep)) -le 1 ] || fail "$name from $minstep to $maxstep pixels apart"
}
check_lines "division lines down" 1 11
check_lines "division lines across" 2 9
