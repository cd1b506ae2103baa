#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A real window under Xvfb, with Snap ticked in the settings file unless said otherwise.
# Without a window manager:
# - moved by another program (xdotool windowmove) to 19 pixels from an edge, the window ends flush
#   against it; moved to 20 pixels from an edge, it stays.
# With a window manager:
# - a stored position off the screen centres the whole window, the window manager's frame
#   included, and that place is saved (Snap not ticked);
# - placed at (10, 10) by the settings file, the window stays there as the window manager maps it
#   (a placement is not a move the user ends), and (10, 10) is saved at close;
# - dragged near the left and top edges, it ends flush against them when the drag ends, and not
#   while it goes on;
# - moved near the left edge with the window manager's keyboard move, it ends flush against it.
# Usage: snap_under_x11.sh path/to/karu
set -euo pipefail
karu=$1
# shellcheck source=SCRIPTDIR/../support/x11_session.sh
source "$(dirname "$0")/../support/x11_session.sh"

start_xvfb
unset QT_QPA_PLATFORM
# Xvfb resets whenever its last client leaves, and a client that connects meanwhile fails: one
# client stays connected throughout (xprop prints the property as soon as it is connected).
xprop -root -spy _XKB_RULES_NAMES >"$work/held" 2>&1 &
pids+=($!)
wait_for test -s "$work/held" || fail "no connection to Xvfb"

mkdir -p "$work/bin" "$work/run"
chmod 700 "$work/run"
cp "$karu" "$work/bin/karu"
ini=$work/bin/karu.ini

# Whether a child has ended (it stays a zombie until it is waited for).
ended() {
  local state
  state=$(ps -o stat= -p "$1") || return 0
  [[ $state == Z* ]]
}

# Whether window $1 has the keyboard focus.
has_focus() { [ "$(xdotool getwindowfocus)" = "$1" ]; }

# Starts KARU and sets $karu_pid and $win; the start-up report of the port that did not open comes
# first, and is dismissed.
start_karu() {
  XDG_RUNTIME_DIR="$work/run" "$work/bin/karu" >/dev/null 2>"$work/karu.log" &
  karu_pid=$!
  pids+=("$karu_pid")
  wait_for xdotool search --onlyvisible --name '^Karu$' || fail "no port report box"
  local box
  box=$(xdotool search --onlyvisible --name "^Karu$" | head -n1)
  # Without a window manager the box takes the focus itself.
  xdotool windowactivate "$box" 2>/dev/null || true
  wait_for has_focus "$box" || fail "the port report box has no focus"
  xdotool key Return
  wait_for xdotool search --onlyvisible --name 'KARU Ver' || fail "no main window"
  win=$(xdotool search --onlyvisible --name 'KARU Ver' | head -n1)
}

# Closes KARU as the session does at log-out; it saves its settings.
stop_karu() {
  kill -TERM "$karu_pid"
  wait_for ended "$karu_pid" || fail "KARU did not end"
  wait "$karu_pid" || fail "KARU ended with status $?"
}

# Frame origin of the window: client position minus its offset inside the frame.
frame_origin() {
  local info abs_x abs_y rel_x rel_y
  info=$(xwininfo -id "$win")
  abs_x=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
  abs_y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
  rel_x=$(awk '/Relative upper-left X/ {print $4}' <<<"$info")
  rel_y=$(awk '/Relative upper-left Y/ {print $4}' <<<"$info")
  echo "$((abs_x - rel_x)) $((abs_y - rel_y))"
}
# Where the window stands on the screen, with no window manager to frame it.
origin() { xwininfo -id "$win" | awk '/Absolute upper-left [XY]/ {printf "%s ", $4}'; }
framed() { [ "$(xwininfo -id "$win" | awk '/Relative upper-left Y/ {print $4}')" -gt 0 ]; }

# Drags the window by its title bar so that its frame ends at ($1, $2), and holds the button down.
drag_to() {
  local to_x=$1 to_y=$2 fx fy client_y grab_x grab_y
  read -r fx fy < <(frame_origin)
  client_y=$(xwininfo -id "$win" | awk '/Absolute upper-left Y/ {print $4}')
  grab_x=$((fx + 200))
  grab_y=$(((fy + client_y) / 2))
  [ "$grab_y" -lt "$client_y" ] || fail "no title bar to grab"
  xdotool mousemove "$grab_x" "$grab_y" mousedown 1
  for step in 1 2 3 4 5 6 7 8 9 10; do
    xdotool mousemove $((grab_x + (to_x - fx) * step / 10)) $((grab_y + (to_y - fy) * step / 10))
    sleep 0.05
  done
}

# 1. No window manager: moves by another program, 19 pixels from an edge and 20. The left and the
# right edge are tested before the top and the bottom, so when the top or the bottom snaps, the
# test of the left or the right edge has already left the window where it stands.
cat >"$ini" <<INI
[Position]
Left=300
Top=200
Snap=1
INI
start_karu
read -r width height < <(xwininfo -id "$win" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {
  print w, h }')
placed_at() { [ "$(origin)" = "$1 " ]; }
wait_for placed_at "300 200" || fail "not placed at (300, 200): $(origin)"
right_19=$((1024 - width - 19))
bottom_19=$((768 - height - 19))
# Moved to, then expected.
while read -r to_x to_y x y; do
  xdotool windowmove "$win" "$to_x" "$to_y"
  wait_for placed_at "$x $y" || fail "moved to ($to_x, $to_y), expected at ($x, $y): $(origin)"
done <<CASES
19 20 0 20
20 19 20 0
$right_19 $((bottom_19 - 1)) $((1024 - width)) $((bottom_19 - 1))
$((right_19 - 1)) $bottom_19 $((right_19 - 1)) $((768 - height))
CASES
stop_karu
echo "without a window manager: 19 pixels from each edge snaps, 20 stays"

# The window manager, with a key for its keyboard move, and with no resistance of its own at the
# screen's edges, so that only KARU brings a window flush against one.
sed -e 's|<strength>[0-9]*</strength>|<strength>0</strength>|' \
  -e 's|<screen_edge_strength>[0-9]*<|<screen_edge_strength>0<|' \
  -e 's|</keyboard>|<keybind key="A-F7"><action name="Move"/></keybind></keyboard>|' \
  /etc/xdg/openbox/rc.xml >"$work/rc.xml"
grep -q 'key="A-F7"' "$work/rc.xml" || fail "no keyboard move key in the window manager's settings"
openbox --sm-disable --config-file "$work/rc.xml" >"$work/openbox.log" 2>&1 &
pids+=($!)
# It announces itself before it is ready to manage windows; the client list comes once it is.
wm_ready() { xprop -root _NET_CLIENT_LIST | grep -q WINDOW; }
wait_for wm_ready || fail "window manager did not start"

# 2. A stored position off the screen: centred with the frame, once the window manager tells it.
cat >"$ini" <<INI
[Position]
Left=2000
Top=2000
INI
start_karu
extents() { xprop -id "$win" _NET_FRAME_EXTENTS | sed -n 's/.* = //p' | tr -d ,; }
has_extents() { [ -n "$(extents)" ]; }
wait_for has_extents || fail "the window manager did not frame the window"
read -r left right top bottom < <(extents)
frame_w=$((542 + left + right))
frame_h=$((316 + top + bottom))
centre="$(((1024 - frame_w) / 2)) $(((768 - frame_h) / 2))"
centred() { [ "$(frame_origin)" = "$centre" ]; }
wait_for centred || fail "frame ${frame_w}x$frame_h at $(frame_origin), centred is $centre"
stop_karu
grep -qx "Left=${centre% *}" "$ini" && grep -qx "Top=${centre#* }" "$ini" ||
  fail "centre not saved: $(cat "$ini")"
echo "frame ${frame_w}x$frame_h centred at $centre"

# 3. Placed by the settings file within 20 pixels of two edges: no user move, no snap.
cat >"$ini" <<INI
[Position]
Left=10
Top=10
Snap=1
INI
start_karu
wait_for framed || fail "the window manager did not frame the window"
# Well past the end-of-move wait: the window must still be where the settings file put it.
for _ in $(seq 10); do
  [ "$(frame_origin)" = "10 10" ] || fail "moved without a user move: $(frame_origin)"
  sleep 0.1
done
stop_karu
grep -qx 'Left=10' "$ini" && grep -qx 'Top=10' "$ini" || fail "placement not kept: $(cat "$ini")"
echo "placed at (10, 10) and kept"

# 4. A drag by the user near the left and top edges snaps when it ends.
cat >"$ini" <<INI
[Position]
Left=300
Top=200
Snap=1
INI
start_karu
placed() { [ "$(frame_origin)" = "300 200" ]; }
wait_for placed || fail "not placed at (300, 200): $(frame_origin)"
drag_to 10 10
# Held still with the button down: the move has not ended, nothing snaps.
sleep 0.6
read -r hx hy < <(frame_origin)
[ "$hx" -gt 0 ] && [ "$hy" -gt 0 ] || fail "snapped while the drag went on ($hx, $hy)"
xdotool mouseup 1

snapped() { [ "$(frame_origin)" = "0 0" ]; }
wait_for snapped || fail "not flush with the top-left corner after the drop: $(frame_origin)"
echo "snapped to $(frame_origin)"
stop_karu
grep -qx 'Left=0' "$ini" && grep -qx 'Top=0' "$ini" || fail "snapped place not saved: $(cat "$ini")"

# 5. The window manager's keyboard move: eight pixels a key, from 68 to 12 pixels from the left
# edge, and Return ends it. The keys go out while the move's key is still held, so that the window
# manager, which holds the keyboard from that key's press on, takes them all however late it sees
# the press; and all within the keyboard's repeat delay, so that the held key does not repeat.
cat >"$ini" <<INI
[Position]
Left=68
Top=200
Snap=1
INI
start_karu
placed_68() { [ "$(frame_origin)" = "68 200" ]; }
wait_for placed_68 || fail "not placed at (68, 200): $(frame_origin)"
xdotool keydown alt+F7 key Left Left Left Left Left Left Left Return keyup F7 keyup alt
at_left_edge() { [ "$(frame_origin)" = "0 200" ]; }
wait_for at_left_edge || fail "not flush with the left edge after the keyboard move: $(
  frame_origin)"
echo "keyboard move snapped to $(frame_origin)"
stop_karu
grep -qx 'Left=0' "$ini" && grep -qx 'Top=200' "$ini" ||
  fail "snapped place not saved: $(cat "$ini")"
